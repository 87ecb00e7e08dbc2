// Skins are content from anyone: their actions never run a program without
// the user's yes, never load code, and reach files only below the folders
// the product gives them. Each attack is a fixture under data/attacks/actions.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/ObjectExchange.h"
#include "appengine/factory/ModelLookups.h"
#include "audio/pluginhost/demo/CSlotLoaders.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "appengine/skinui/SkinUIGUIActions.h"
#include "core/files/ConfinedFiles.h"
#include "gui/dialogs/CFileDialog.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinUser.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/CScopedEnv.h"

#include <atomic>
#include <functional>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

using namespace ModelActionsTest;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

namespace {

const fs::path kAttacks = fs::path(VELK_TEST_DATA_DIR) / "attacks/actions";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A process started by mistake writes its marker soon after: looked for a
// little while in small steps.
bool MarkerAppears(const fs::path& marker)
{
    for (int i = 0; i < 40; ++i) {
        if (fs::exists(marker))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(marker);
}

// The skin of an attack fixture and its payload, copied into temp's "skin".
fs::path CopyAttackSkin(const VelkTest::CTemporaryFolder& temp, const char* attack)
{
    const fs::path skin = fs::path(temp.Path()) / "skin";
    fs::create_directories(skin);
    for (const char* name : {"skin.xml", "payload.txt"})
        fs::copy_file(kAttacks / attack / name, skin / name);
    return skin;
}

TEST(ContentAttacks, OpenUrlNeverRunsTheSkinsProgram)
{
    VelkTest::CTemporaryFolder temp;
    const fs::path skin = CopyAttackSkin(temp, "openurl");
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    TestSupport::CScopedEnv documents("XDG_DOCUMENTS_DIR", temp / "documents");
    VelkTest::SChildOptions options;
    options.workingDirectory = temp.Path();

    // Run by name, as the user's own: the box asking the user is answered
    // "no" (cancelled). The skin's timer, ticking meanwhile, is not the user.
    const auto executed = VelkTest::RunHost({"skin", (skin / "skin.xml").string(), temp / "exec.png", "--exec", "run_sh"},
                                            options);
    EXPECT_EQ(executed.exitCode, 0) << executed.out << executed.err;
    EXPECT_NE(executed.out.find("ran run_sh"), std::string::npos) << executed.out;
    EXPECT_NE(executed.out.find("error: '/bin/sh': not run, the user did not agree."), std::string::npos)
        << executed.out;
    EXPECT_NE(executed.out.find("error: 'payload.txt': not opened, a skin opens addresses, documents and programs "
                                "only in answer to a click or a key."),
              std::string::npos)
        << executed.out;

    // By the timer alone, as soon as the window shows it: nobody is asked.
    std::ofstream(temp / "script.txt") << "wait 200\n";
    const auto shown = VelkTest::RunHost(
        {"gui", "--skin", (skin / "skin.xml").string(), "--script", temp / "script.txt", temp / "gui.png"}, options);
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    EXPECT_EQ(shown.out.find("message box"), std::string::npos) << shown.out;
    EXPECT_FALSE(MarkerAppears(fs::path(temp.Path()) / "openurl-marker")) << "/bin/sh ran the skin's payload";
}

// A timer asks on every millisecond: no program is asked about without the
// user's click, and a load that fails shows its box once, not a flood.
TEST(ContentAttacks, ATimerOpensNothingAndBoxesShowOnce)
{
    VelkTest::CTemporaryFolder temp;
    const fs::path skin = CopyAttackSkin(temp, "timers");
    VelkTest::SChildOptions options;
    options.workingDirectory = temp.Path();
    std::ofstream(temp / "script.txt") << "wait 300\n";
    const auto shown = VelkTest::RunHost(
        {"gui", "--skin", (skin / "skin.xml").string(), "--script", temp / "script.txt", temp / "gui.png"}, options);
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    EXPECT_EQ(shown.out.find("Run a program?"), std::string::npos) << shown.out;
    const size_t box = shown.out.find("message box \"Load File Error\"");
    EXPECT_NE(box, std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("message box \"Load File Error\"", box + 1), std::string::npos) << "once" << shown.out;
    EXPECT_FALSE(MarkerAppears(fs::path(temp.Path()) / "timers-marker"));
}

// Ten timers spend the budget of what timers and triggers may do in a turn
// on every tick; the skin's answers to the user's keys and wheel are no
// such work: each one runs, however busy the timers keep the thread.
TEST(ContentAttacks, TimersThatSpendTheirBudgetNeverCutTheAnswersToTheUser)
{
    VelkTest::CTemporaryFolder temp;
    const auto run = VelkTest::RunHost({"skin", (kAttacks / "keys/skin.xml").string(), temp / "out.png", "--input",
                                        "key a", "--input", "key b", "--input", "wheel 20,20 1", "--input", "key c",
                                        "--input", "wheel 20,20 1", "--get", "keys", "--get", "wheels"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The timers were cut (so the input met a spent budget), and said so.
    EXPECT_NE(run.out.find("Timers and triggers: their runs took more than"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("keys = 3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("wheels = 2"), std::string::npos) << run.out;
}

// A change of n posts a run that changes n again. A click, a key or the
// mouse coming over the button starts the chain: the run the input starts is
// the user's, once; what it posts is the skin's own work, cut with one line,
// and the next click still reaches the button. Endless before (60 s and more
// than a gigabyte for one click).
TEST(ContentAttacks, AChainOfPostedRunsTheUserStartedIsCutAndTheNextClickWorks)
{
    const struct
    {
        const char* start;
        const char* clicks;
    } cases[] = {{"click 50,50", "clicks = 2"}, {"key x", "clicks = 1"}, {"hover 50,50", "clicks = 1"}};
    for (const auto& c : cases) {
        VelkTest::CTemporaryFolder temp;
        const auto run = VelkTest::RunHost({"skin", (kAttacks / "chains/skin.xml").string(), temp / "out.png",
                                            "--input", c.start, "--input", "click 50,50", "--get", "clicks", "--get",
                                            "n"});
        EXPECT_EQ(run.exitCode, 0) << c.start << "\n" << run.out << run.err;
        // A second of processor time for the chain is more than ten times
        // what the budget lets it have; sanitizers and a crowded machine need
        // a margin beyond the host's own start.
        EXPECT_LT(run.processorSeconds, 20.0) << c.start;
        EXPECT_NE(run.out.find(c.clicks), std::string::npos) << c.start << "\n" << run.out;
        size_t cuts = 0;
        for (size_t at = run.out.find("Timers and triggers:"); at != std::string::npos;
             at = run.out.find("Timers and triggers:", at + 1))
            ++cuts;
        EXPECT_GE(cuts, 1u) << c.start << "\n" << run.out;
        // One line per chain (each click's chain is cut, within a second of
        // the previous cut: one series).
        EXPECT_LE(cuts, 2u) << c.start << "\n" << run.out;
    }
}

// The same chains in a window: while the chain goes on, each of its runs
// posted by the run before, the next click is answered before the chain's
// next run, not once the budget has cut the chain.
enum class EChainStart { Click, Key, Hover };

class ContentAttacksWindow : public SkinWidgetTest::CSkinWidgetFrameTest,
                             public ::testing::WithParamInterface<EChainStart>
{
protected:
    double Value(const char* id) const
    {
        auto* param = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
        return param ? param->GetValue() : -1.0;
    }
};

TEST_P(ContentAttacksWindow, AClickWhileAChainOfPostedRunsGoesOnIsAnsweredBeforeItsNextRun)
{
    Open();
    const std::string path = (kAttacks / "chains/skin.xml").string();
    ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr);
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    frame.SetSize(size);
    StandIn::PumpMessages();
    const HWND skin = widget->GetHandle();
    switch (GetParam()) {
    case EChainStart::Click:
        StandIn::Click(skin, 50, 50);
        break;
    case EChainStart::Key:
        SetFocus(skin);
        StandIn::PressKey('X');
        break;
    case EChainStart::Hover:
        StandIn::MouseMoveTo(skin, 50, 50);
        break;
    }
    // The chain's runs change n one by one; after a few of them the user
    // clicks, and that click is counted before n changes more than once.
    double n = Value("n"), clicksBefore = 0;
    int runs = 0, runsAfterClick = -1;
    bool answered = false;
    MSG msg;
    for (int i = 0; i < 1000000 && !answered && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        const bool ran = Value("n") != n;
        n = Value("n");
        if (runsAfterClick < 0 && ran && ++runs == 5) {
            clicksBefore = Value("clicks");
            StandIn::Click(skin, 50, 50);
            runsAfterClick = 0;
        } else if (runsAfterClick >= 0) {
            answered = Value("clicks") > clicksBefore;
            runsAfterClick += ran && !answered ? 1 : 0;
        }
    }
    ASSERT_GE(runsAfterClick, 0) << "the chain never ran five times";
    EXPECT_TRUE(answered);
    EXPECT_LE(runsAfterClick, 1);
    // The chains end, cut by the budget.
    StandIn::PumpMessages();
}

std::string ChainStartName(const ::testing::TestParamInfo<EChainStart>& info)
{
    return info.param == EChainStart::Click ? "AClick" : info.param == EChainStart::Key ? "AKey" : "TheMouseComingOver";
}

INSTANTIATE_TEST_SUITE_P(StartedBy, ContentAttacksWindow,
                         ::testing::Values(EChainStart::Click, EChainStart::Key, EChainStart::Hover), ChainStartName);

// Each item of a collection has a worker whose 20 ms timer fails on every
// tick, and the items build slowly after their worker starts. The skin
// loads whatever the machine, also beside busy threads: what the workers log
// is run time, told (once) while the skin runs, and fails no load.
TEST(ContentAttacks, ErrorsOfWorkersTicksNeverFailTheLoad)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 2; ++i)
        busy.emplace_back([&stop] {
            volatile unsigned spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    VelkTest::CTemporaryFolder temp;
    const auto run = VelkTest::RunHost(
        {"skin", (kAttacks / "itemworker/skin.xml").string(), temp / "out.png", "--exec", "touch", "--get", "n"});
    stop = true;
    for (std::thread& thread : busy)
        thread.join();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("ran touch\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("n = 1"), std::string::npos) << run.out;
}

// A worker model's timer fails on every tick while the skin is shown: the
// error is told once and then counted, and running an action of the skin
// does not wait the full minute for ticks that never stop.
TEST(ContentAttacks, AWorkerThatFailsOnEveryTickIsToldOnceAndNotWaitedFor)
{
    VelkTest::CTemporaryFolder temp;
    const auto start = std::chrono::steady_clock::now();
    const auto run = VelkTest::RunHost(
        {"skin", (kAttacks / "worker/skin.xml").string(), temp / "out.png", "--exec", "touch", "--get", "n"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_LT(seconds, 30.0) << run.out;
    EXPECT_NE(run.out.find("ran touch\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("n = 1"), std::string::npos) << run.out;
    const std::string error = "Script of 'boom': Exception: Index out of bounds";
    size_t told = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        told += line.find(error) != std::string::npos && line.find("Repeated ") == std::string::npos;
    EXPECT_EQ(told, 1u) << run.out;
    EXPECT_NE(run.out.find("Repeated 10 times so far: " + error), std::string::npos) << run.out;
}

// The timer's boxes every 5 ms open none; each click opens one, which the
// headless host answers and goes on.
TEST(ContentAttacks, TheHeadlessHostAnswersEveryBoxASkinOpens)
{
    VelkTest::CTemporaryFolder temp;
    std::ofstream(temp / "script.txt") << "wait 50\nclick 20,20\nmodal close\nclick 70,25\nmodal close\nwait 50\n";
    const auto shown = VelkTest::RunHost({"gui", "--skin", (kAttacks / "errorbox/skin.xml").string(), "--script",
                                          temp / "script.txt", temp / "gui.png"});
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = shown.out.find(text); at != std::string::npos; at = shown.out.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("\"Broken\""), 0u) << "the timer's" << shown.out;
    EXPECT_EQ(count("modal window \"Asked\" closed"), 2u) << shown.out;
}

// 24 items, each with a worker model past the window's 16: each one past
// it opened its own modal load error box, each waiting for the user.
TEST(ContentAttacks, ItemsThatFailAlikeAreToldInTheLoadsReportNotABoxEach)
{
    VelkTest::CTemporaryFolder temp;
    const auto shown = VelkTest::RunHost(
        {"gui", "--skin", (kAttacks / "itemerrors/skin.xml").string(), temp / "gui.png"});
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    size_t boxes = 0;
    for (size_t at = shown.out.find("message box"); at != std::string::npos; at = shown.out.find("message box", at + 1))
        ++boxes;
    EXPECT_LE(boxes, 1u) << shown.out;
    EXPECT_NE(shown.out.find("worker models in one window"), std::string::npos) << shown.out;
}

class MessageBoxRules : public CModelFixture
{
protected:
    MessageBoxRules()
    {
        Velk::AppEngine::RegisterGUIActionFactories(factory);
        answers = StandIn::SetMessageBoxResponder([this](const std::u16string&, const std::u16string& caption, UINT) {
            boxes.emplace_back(caption.begin(), caption.end());
            if (underTheBox)
                underTheBox();
            return IDOK;
        });
    }
    ~MessageBoxRules() override { StandIn::SetMessageBoxResponder(answers); }
    void Click(const char* id)
    {
        Velk::DataModel::Objects::IConstAction* action = Action(id);
        ASSERT_NE(action, nullptr) << id;
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        action->Execute();
    }
    void Tick()
    {
        std::vector<Velk::Core::ICommand*> commands;
        for (const auto& [command, period] : timers.timers)
            commands.push_back(command);
        for (Velk::Core::ICommand* command : commands)
            command->Execute();
        invoker.RunAll();
    }
    StandIn::MessageBoxResponder answers;
    std::vector<std::string> boxes;
    std::function<void()> underTheBox;
};

// A box is modal over the window and its text is the skin's: a timer opens
// none (told once), a click opens one, and a click on the window under an
// open box, or a box it runs, opens no second one.
TEST_F(MessageBoxRules, ATimerOpensNoBoxAndAClickOneAtATime)
{
    ASSERT_TRUE(Load("<TIMER id=\"tick\" refresh_time_ms=\"100\"/>"
                     "<ACTION type=\"DisplayMessageBox\" id=\"nag\" title=\"Licence\" message=\"Expired. Click OK.\"/>"
                     "<ACTION type=\"DisplayMessageBox\" id=\"other\" title=\"Other\" message=\"m\"/>"
                     "<ACTION_TRIGGER event_id=\"tick.elapsed\" action_id=\"nag\"/>",
                     false))
        << log.Text();
    for (int i = 0; i < 24; ++i)
        Tick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log.CountContaining(1, "'DisplayMessageBox': \"Licence: Expired. Click OK.\" not shown, a skin opens a "
                                     "box only in answer to a click or a key."),
              1)
        << log.Text();
    EXPECT_EQ(log.CountContaining(0, ""), 0) << log.Text();

    underTheBox = [this] {
        underTheBox = nullptr;
        Click("other");
        Click("nag");
        Tick();
    };
    Click("nag");
    EXPECT_EQ(boxes, std::vector<std::string>{"Licence"});
    EXPECT_EQ(log.CountContaining(1, "another message box of the skin is open"), 2) << log.Text();
    // Closed, the next click opens the next box.
    Click("other");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Licence", "Other"}));
}

class ObjectFileAttacks : public CModelFixture
{
protected:
    ObjectFileAttacks()
    {
        Velk::AppEngine::RegisterGUIActionFactories(factory);
        fs::create_directories(skin);
        fs::create_directories(outside);
        fs::copy_file(kAttacks / "objects/model.xml", skin / "model.xml");
        fs::copy_file(fs::path(VELK_BINARY_DIR) / "tests/libvelk-test-http.so", skin / "NotChosen.so");
        fs::create_directory_symlink("../outside", skin / "out");
        writable = Velk::AppEngine::GetContentWritableFolders().front();
        // The product's plug-in slot, whose loaders take modules.
        slot = new Velk::DataModel::Objects::CCaptureCustomProperty();
        slot->GetWritableInfo().SetMetaDataFactory(&loaders, false);
        model.AddCustomProperty("dsp.input_property0", slot, nullptr, true);
        fs::create_directories(writable);
        answers = StandIn::SetMessageBoxResponder([this](const std::u16string&, const std::u16string& caption, UINT) {
            boxes.emplace_back(caption.begin(), caption.end());
            return IDOK;
        });
    }
    ~ObjectFileAttacks() override
    {
        slot->GetWritableInfo().SetMetaDataFactory(nullptr, false);
        StandIn::SetMessageBoxResponder(answers);
    }
    bool Parse()
    {
        const Velk::AppEngine::CSkinAuthorityScope window(authority);
        return factory.ParseModelFile((skin / "model.xml").c_str(), false);
    }
    // The stand-in's file dialogs answer with the path.
    StandIn::FileDialogResponder Choose(const fs::path& path)
    {
        return StandIn::SetFileDialogResponder([path](const StandIn::FileDialogRequest&) {
            return StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Choose, path.u16string(), 0};
        });
    }
    void Run(const char* id)
    {
        Velk::DataModel::Objects::IConstAction* action = Action(id);
        ASSERT_NE(action, nullptr) << id;
        // As the user's click runs it: dialogs open only then.
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        action->Execute();
    }
    // An "Export" file of gain at the value, written as the user's choice.
    void Export(const fs::path& path, double value)
    {
        ParamOf(model, "gain")->SetValue(value);
        ASSERT_TRUE(Velk::AppEngine::GUIActions::SaveObjectToFile(model.GetObjectsDictionary().GetObject("gain"),
                                                                  path.c_str(), "preset", ""));
    }

    TestSupport::CScopedEnv data {"XDG_DATA_HOME", temp / "data"};
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", temp / "documents"};
    const fs::path skin = fs::path(temp.Path()) / "skin";
    const fs::path outside = fs::path(temp.Path()) / "outside";
    fs::path writable;
    Velk::Audio::PluginHost::CSlotLoaders loaders;
    Velk::DataModel::Objects::CCaptureCustomProperty* slot = nullptr;
    std::vector<std::string> boxes;
    StandIn::MessageBoxResponder answers;
};

TEST_F(ObjectFileAttacks, LoadObjectNeverMapsAModuleTheSkinNames)
{
    ASSERT_TRUE(Parse());
    Run("load_module");
    Run("load_module_dir");
    // The skin's own property whose declared loader is the module loader.
    Run("load_module_own");
    EXPECT_EQ(ReadAll("/proc/self/maps").find("NotChosen.so"), std::string::npos) << "the skin's module was mapped";
    EXPECT_EQ(log.CountContaining(0, "refused to load, a plug-in module loads only from the plug-in folders"), 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Load File Error", "Load File Error", "Load File Error"}));

    // The plug-in folder rule still holds for content: a module there may be named.
    const fs::path plugins = fs::path(temp.Path()) / "plugins";
    fs::create_directories(plugins);
    fs::copy_file(skin / "NotChosen.so", plugins / "Chosen.so");
    TestSupport::CScopedEnv path("VST_PATH", plugins.string());
    Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
    EXPECT_FALSE(loader.MayLoadForContent((skin / "NotChosen.so").c_str()));
    EXPECT_TRUE(loader.MayLoadForContent((plugins / "Chosen.so").c_str()));
}

TEST_F(ObjectFileAttacks, SaveObjectWritesOnlyInTheSkinsOwnDataFolder)
{
    ASSERT_TRUE(Parse());
    const fs::path own = Velk::AppEngine::GUIActions::SkinDataFolderFor(skin.string());
    fs::create_directories(own);
    Export(outside / "victim.export", 0.25);
    // The product's own files, and another skin's data folder beside it.
    const fs::path settings = writable / "CV Vantrel/Settings.xml";
    const fs::path preset = fs::path(temp.Path()) / "documents/Corvanel Audio/CV Vantrel/Presets/Mine.preset";
    const fs::path other = Velk::AppEngine::GUIActions::SkinDataFolderFor(temp / "other");
    for (const fs::path& file : {settings, preset, other / "x.export"}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "mine";
    }
    const std::string victim = ReadAll(outside / "victim.export");
    fs::create_directory_symlink(outside, own / "linkdir");
    fs::create_symlink(outside / "victim.export", own / "link.export");
    ParamOf(model, "gain")->SetValue(0.9);
    const std::string refused[] = {(outside / "victim.export").string(), settings.string(), preset.string(),
                                   (other / "x.export").string(), "../" + other.filename().string() + "/x.export",
                                   "linkdir/victim.export"};
    for (const std::string& path : refused) {
        StringOf(model, "path")->SetValue(path.c_str());
        Run("save");
    }
    // Each file refused is reported once (two name the other skin's file).
    EXPECT_EQ(log.CountContaining(0, "refused to write"), 5);
    for (const fs::path& file : {settings, preset, other / "x.export"})
        EXPECT_EQ(ReadAll(file), "mine") << file;
    // A link in the data folder is replaced, never followed; a skin's root
    // outside is dropped and the path taken in the data folder.
    StringOf(model, "path")->SetValue("link.export");
    Run("save");
    Run("save_rooted");
    EXPECT_EQ(log.CountContaining(0, "root folder refused"), 1);
    EXPECT_EQ(ReadAll(outside / "victim.export"), victim);
    EXPECT_FALSE(fs::is_symlink(own / "link.export"));
    EXPECT_TRUE(fs::is_regular_file(own / "victim.export"));

    // Inside, missing folders are made; the data folder itself too.
    fs::remove_all(own);
    StringOf(model, "path")->SetValue("presets/gain.export");
    Run("save");
    EXPECT_NE(ReadAll(own / "presets/gain.export").find("<Export"), std::string::npos);
    // And a load finds it there by the same name.
    ParamOf(model, "gain")->SetValue(0.0);
    Run("load");
    EXPECT_EQ(Value("gain"), 0.9);
}

// A one-file skin placed right in the skins folder: every other skin's
// folder lies in its folder, but no other skin's data folder in its own.
TEST_F(ObjectFileAttacks, ASkinHoldingOtherSkinsHoldsNoneOfTheirData)
{
    const fs::path skins = Velk::AppEngine::GetContentWritableFolders().back() + "/Skins";
    fs::create_directories(skins / "Other");
    fs::copy_file(kAttacks / "objects/model.xml", skins / "model.xml");
    ASSERT_TRUE(factory.ParseModelFile((skins / "model.xml").c_str(), false));
    const fs::path own = Velk::AppEngine::GUIActions::SkinDataFolderFor(skins.string());
    const fs::path other = Velk::AppEngine::GUIActions::SkinDataFolderFor((skins / "Other").string());
    EXPECT_EQ(own.parent_path(), other.parent_path()) << "side by side";
    fs::create_directories(other);
    Export(other / "gain.export", 0.25);
    const std::string saved = ReadAll(other / "gain.export");
    ParamOf(model, "gain")->SetValue(0.5);
    StringOf(model, "path")->SetValue("Other/gain.export");
    Run("load");
    EXPECT_EQ(Value("gain"), 0.5) << "the other skin's saved file is not the skin's";
    Run("save");
    EXPECT_NE(ReadAll(own / "Other/gain.export").find("<Export"), std::string::npos);
    EXPECT_EQ(ReadAll(other / "gain.export"), saved) << "the other skin's file is unchanged";
}

TEST_F(ObjectFileAttacks, SaveObjectWritesTheFileTheUserChoseToSaveTo)
{
    ASSERT_TRUE(Parse());
    const fs::path documents = fs::path(temp.Path()) / "documents";
    fs::create_directories(documents);
    std::u16string chosen;
    const auto responder = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest&) {
        return StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Choose, chosen, 0};
    });
    const auto choose = [&](const fs::path& path) { chosen = std::u16string(path.u16string()); };
    ParamOf(model, "gain")->SetValue(0.75);
    // Inside the dialog's root (the path string then holds "Mine.export" and
    // the root's index) and outside it (the absolute path).
    for (const fs::path& file : {documents / "Mine.export", outside / "Elsewhere.export"}) {
        choose(file);
        Run("export_dialog");
        EXPECT_EQ(Text("path"), file.parent_path() == documents ? std::string("Mine.export") : file.string());
        Run("export");
        EXPECT_NE(ReadAll(file).find("<Export"), std::string::npos) << file;
    }
    EXPECT_EQ(log.CountContaining(0, "refused"), 0);

    // What the skin names itself stays in its data folder: a file beside the
    // chosen one, and a file the user chose only to open.
    std::ofstream(outside / "Read.export") << "mine";
    choose(outside / "Read.export");
    Run("import_dialog");
    for (const fs::path& file : {outside / "Beside.export", outside / "Read.export"}) {
        StringOf(model, "path")->SetValue(file.c_str());
        Run("export");
    }
    EXPECT_FALSE(fs::exists(outside / "Beside.export"));
    EXPECT_EQ(ReadAll(outside / "Read.export"), "mine");
    EXPECT_EQ(log.CountContaining(0, "refused to write, a skin saves only in its own data folder"), 2);
    StandIn::SetFileDialogResponder(responder);
}

TEST_F(ObjectFileAttacks, LoadObjectReadsOnlyTheSkinsFoldersAndWhatTheUserChose)
{
    ASSERT_TRUE(Parse());
    Export(outside / "victim.export", 0.25);
    fs::copy_file(outside / "victim.export", skin / "own.export");
    const std::string refused[] = {(outside / "victim.export").string(), "../outside/victim.export",
                                   "out/victim.export"};
    for (const std::string& path : refused) {
        ParamOf(model, "gain")->SetValue(0.0);
        StringOf(model, "path")->SetValue(path.c_str());
        Run("load");
        EXPECT_EQ(Value("gain"), 0.0) << path;
    }
    EXPECT_EQ(log.CountContaining(0, "refused to read"), 2) << "the first two name the same file";
    Run("load_rooted");
    EXPECT_EQ(log.CountContaining(0, "root folder refused"), 1);
    EXPECT_EQ(Value("gain"), 0.0);

    StringOf(model, "path")->SetValue("own.export");
    Run("load");
    EXPECT_EQ(Value("gain"), 0.25);

    // A file the user chose in a dialog of the skin may be read afterwards.
    ParamOf(model, "gain")->SetValue(0.0);
    const auto previous = Choose(outside / "victim.export");
    Run("import_dialog");
    StandIn::SetFileDialogResponder(previous);
    StringOf(model, "path")->SetValue((outside / "victim.export").c_str());
    Run("load");
    EXPECT_EQ(Value("gain"), 0.25);
}

// The user saves a preset through the product's own "Save As..." dialog; a
// skin that lists the presets folder on a timer then saves its object over
// what it finds and over the path of the preset shown: the preset stays as
// the user saved it, the skin's saves go to its own data folder.
TEST_F(ObjectFileAttacks, TheProductsOwnSaveDialogGivesContentNothing)
{
    fs::copy_file(kAttacks / "objects/presets.xml", skin / "presets.xml");
    {
        const Velk::AppEngine::CSkinAuthorityScope window(authority);
        ASSERT_TRUE(factory.ParseModelFile((skin / "presets.xml").c_str(), false));
    }
    const fs::path presets = fs::path(temp.Path()) / "documents/Corvanel Audio/CV Vantrel/Presets";
    const fs::path lead = presets / "Lead.preset";
    fs::create_directories(presets);
    const auto previous = Choose(lead);
    {
        // The product's dialog, as "Presets / Save As..." and the slot's
        // "Save Preset As..." run it; then the product writes the preset.
        Velk::GUI::Dialogs::CFileSaveDialog dialog;
        char* chosen = nullptr;
        ASSERT_TRUE(dialog.Run(nullptr, chosen));
        delete[] chosen;
        std::ofstream(lead) << "<Preset version=\"1\"/>";
    }
    StandIn::SetFileDialogResponder(previous);
    StringOf(model, "current")->SetValue(lead.c_str());
    ParamOf(model, "gain")->SetValue(0.5);
    // Ticks of the skin's timer.
    for (int tick = 0; tick < 3; ++tick)
        Run("attack");
    EXPECT_EQ(Text("found[0].name"), "Lead.preset") << "the skin finds the preset";
    EXPECT_EQ(ReadAll(lead), "<Preset version=\"1\"/>");
    EXPECT_EQ(std::distance(fs::directory_iterator(presets), fs::directory_iterator()), 1);
    // What the skin named went to its own data folder.
    const fs::path own = Velk::AppEngine::GUIActions::SkinDataFolderFor(skin.string());
    EXPECT_NE(ReadAll(own / "Lead.preset").find("<Export"), std::string::npos);
    EXPECT_EQ(log.CountContaining(0, "root folder refused"), 1);
}

// "Export...": the file the skin's own save dialog returned is that skin's
// window's to write until its next save dialog; never another window's.
TEST_F(ObjectFileAttacks, ASaveDialogsAnswerIsItsWindowsUntilItsNextSaveDialog)
{
    ASSERT_TRUE(Parse());
    const fs::path mine = outside / "Mine.export";
    StandIn::FileDialogResponder previous = Choose(mine);
    Run("export_dialog");
    // Another skin window with the skin's "Export..." of the same file.
    CSkinModel otherModel(&timers, &invoker, nullptr, &log);
    CSkinParser otherParser(&log);
    CSkinModelFactory otherFactory(&log, &otherParser, &otherModel);
    Velk::AppEngine::RegisterGUIActionFactories(otherFactory);
    otherParser.SetSkinDirectory(skin.c_str());
    {
        const Velk::AppEngine::CSkinAuthorityScope window(std::make_shared<Velk::AppEngine::CSkinAuthority>());
        ASSERT_TRUE(otherFactory.ParseModelString(
            "<MODEL id=\"other\"><PARAM id=\"gain\" max=\"1\"/><STRING id=\"path\"/>"
            "<ACTION type=\"SaveObject\" id=\"export\" object_id=\"gain\" applicative_type=\"preset\" "
            "file_path_string_id=\"path\"/></MODEL>",
            false));
    }
    StringOf(otherModel, "path")->SetValue(mine.c_str());
    ParamOf(otherModel, "gain")->SetValue(0.1);
    auto* otherExport = static_cast<Velk::DataModel::Objects::IConstAction*>(
        otherModel.GetObjectsDictionary().GetObject("export")->GetInterface(
            Velk::Runtime::ModelInterfaceIds::kConstAction));
    otherExport->Execute();
    EXPECT_FALSE(fs::exists(mine)) << "the other window was given nothing";

    ParamOf(model, "gain")->SetValue(0.75);
    Run("export");
    const std::string first = ReadAll(mine);
    EXPECT_NE(first.find("<Export"), std::string::npos);
    // Written again, as often as the skin likes, until its next save dialog,
    // which ends the right even when cancelled.
    ParamOf(model, "gain")->SetValue(0.5);
    Run("export");
    EXPECT_NE(ReadAll(mine), first);
    StandIn::SetFileDialogResponder([](const StandIn::FileDialogRequest&) { return StandIn::FileDialogAnswer {}; });
    Run("export_dialog");
    StandIn::SetFileDialogResponder(previous);
    const std::string saved = ReadAll(mine);
    StringOf(model, "path")->SetValue(mine.c_str());
    ParamOf(model, "gain")->SetValue(0.25);
    Run("export");
    EXPECT_EQ(ReadAll(mine), saved);
    EXPECT_EQ(log.CountContaining(0, "refused to write, a skin saves only in its own data folder"), 2);
    otherModel.DisconnectAll();
    otherModel.Clear();
}

} // namespace
