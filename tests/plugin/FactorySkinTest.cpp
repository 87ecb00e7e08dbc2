// The product's factory skins load beside the product core with a clean load
// report, bound to what the core publishes, and draw their pictures.
#include "appengine/model/CSkinModel.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/publishing/PluginConstants.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinMenus.h"
#include "appengine/factory/ModelLookups.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/StandInPixels.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
using Velk::DataModel::Objects::CAction;

namespace {

// The period of the window's preset refresh timer, in milliseconds.
constexpr uint32_t kPresetRefreshTick = 50;

// What the plug-in window's controller offers a skin, as stand-ins: actions that
// count their runs and the preset and zoom values.
struct SWindowVocabulary
{
    std::vector<std::unique_ptr<CAction>> actions;
    std::vector<SkinActionBinding> bindings;

    SWindowVocabulary()
    {
        for (const char* id :
             {"OpenMenu", "OpenPresetsMenu", "PreviousPreset", "NextPreset", "Undo", "Redo", "OpenPresetSettings",
              "DisplayAbout", "Show_dsp.input1_ControlSetup", "Show_dsp.input2_ControlSetup",
              "Show_dsp.input3_ControlSetup", "Show_dsp.input4_ControlSetup", "CloseWindow"}) {
            actions.push_back(std::make_unique<CAction>());
            bindings.emplace_back(id, actions.back().get());
        }
    }
    void AddValues(AE::ISkinModel& model, const AE::ISkinModelExposure* used)
    {
        auto* zoom = new Velk::DataModel::Objects::CCaptureParam();
        zoom->GetWritableInfo().SetMin(70.0);
        zoom->GetWritableInfo().SetMax(200.0);
        zoom->GetWritableInfo().SetDefault(100.0);
        zoom->SetValue(100.0);
        model.AddCaptureParam("gui.zoom", zoom, used, true);
        auto* modified = new Velk::DataModel::Objects::CCaptureParam();
        modified->GetWritableInfo().SetMax(1.0);
        model.AddCaptureParam("current_preset.modified", modified, used, true);
        model.AddString("current_preset.name", new Velk::DataModel::Objects::CCaptureString("Default"), used, true);
    }
};

// Whether the script module is in the process (without opening it).
bool ScriptModuleLoaded()
{
    void* handle = dlopen("libvelk-script.so", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class FactorySkin : public VelkPluginTest::PluginCoreFixture
{
protected:
    // Loads `file` of the factory data into a skin widget in a stand-in
    // window beside the core; the load report goes to `report`.
    bool Load(const char* file, std::string& report, const std::vector<std::pair<std::string, std::string>>& defines)
    {
        return LoadPath(std::string(core->GetDataPath().GetDataFolder()) + file, report, defines);
    }
    bool LoadPath(const std::string& path, std::string& report,
                  const std::vector<std::pair<std::string, std::string>>& defines = {})
    {
        if (!frame.Create(nullptr) || !widget.Create(frame.GetHandle()))
            return false;
        widget.GetSkinHost().SetShowMessages(false);
        DefinePluginConstants(core->GetConnections(), widget.GetLoader().GetModelFactory().GetDefines());
        for (const auto& [name, value] : defines)
            widget.GetLoader().GetModelFactory().GetDefines().SetValue(name.c_str(), value.c_str());
        const AE::ISkinModelExposure* used = widget.PreParseSkin(path.c_str());
        if (!used)
            return false;
        AE::ISkinModel& model = widget.GetSkinData().GetModel();
        vocabulary.AddValues(model, used);
        std::vector<AE::ISkinModel*> subModels;
        if (core->GetPluginModel()->GetModel())
            subModels.push_back(core->GetPluginModel()->GetModel());
        SetUpSkinModel(model, core->GetConnections(), used, subModels, nullptr,
                       vocabulary.bindings, nullptr, nullptr, nullptr, nullptr, false);
        const bool loaded = widget.LoadSkin(path.c_str(), 1.0);
        for (const auto& [type, text] : widget.GetLastLoadMessages())
            report += std::to_string(type) + " " + text + "\n";
        StandIn::PumpMessages();
        return loaded;
    }

    // The window at the skin's size, written as a PNG (to VELK_SKIN_PICTURES when set).
    Velk::Core::C2DSize Capture(const char* name)
    {
        Velk::Core::C2DSize size;
        widget.GetSize(size);
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        const char* folder = std::getenv("VELK_SKIN_PICTURES");
        const std::string path = (std::filesystem::path(folder ? folder : temp.Path()) / name).string();
        EXPECT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), path.c_str()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        return size;
    }

    void TearDown() override
    {
        widget.UnloadSkin();
        frame.DestroySystemObject();
        StandIn::PumpMessages();
    }

    // Before the core, which must not open it either.
    const bool scriptsOpenedBefore = ScriptModuleLoaded();
    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core = MakeCore();
    SWindowVocabulary vocabulary;
    Velk::GUI::CFrameWindow frame;
    AE::CGUISkinWidget widget;
};

} // namespace

TEST_F(FactorySkin, ASkinWithoutScriptsLeavesTheScriptModuleClosed)
{
    // In a process of its own: another test of this one may have opened the
    // module already. Exit codes: 0 closed, 1 opened, 2 the model or skin failed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string report;
            if (scriptsOpenedBefore || !core->LoadPluginModel(&coreTimers, &coreInvoker) ||
                !Load("Skins/Default.xml", report, {}))
                std::_Exit(2);
            std::_Exit(ScriptModuleLoaded() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FactorySkin, ASkinWithAScriptOpensTheScriptModuleAndRunsIt)
{
    const std::filesystem::path skin = std::filesystem::path(temp.Path()) / "Scripted.xml";
    std::ofstream(skin) << "<SKIN><PARAM id=\"x\" max=\"10\"/><SCRIPT script=\"int twice(int v) { return 2 * v; }\"/>"
                           "<ACTION type=\"Script\" id=\"run\" script=\"x = twice(3);\"/>"
                           "<EXPOSED_OBJECTS object_ids=\"run;x\"/>"
                           "<TEXT width=\"40\" height=\"20\" value=\"s\"/></SKIN>\n";
    std::string report;
    ASSERT_TRUE(LoadPath(skin.string(), report)) << report;
    EXPECT_TRUE(ScriptModuleLoaded());
    const AE::IAppObjectsDictionary& objects = widget.GetSkinData().GetModel().GetObjectsDictionary();
    auto* run = AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(objects, "run", false);
    const auto* x = AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(objects, "x", false);
    ASSERT_NE(run, nullptr) << report;
    ASSERT_NE(x, nullptr) << report;
    run->Execute();
    EXPECT_EQ(x->GetValue(), 6.0) << report;
}

TEST_F(FactorySkin, TheWindowShowsTheDefaultSkinCleanlyWithTheMetersMoving)
{
    ASSERT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
    auto& gui = dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Vantrel"));
    StandIn::PumpMessages();
    std::string report;
    for (const auto& [type, text] : gui.GetSkinWidget().GetLastLoadMessages())
        report += std::to_string(type) + " " + text + "\n";
    EXPECT_EQ(report.find("0 "), std::string::npos) << report;
    EXPECT_EQ(report.find("1 "), std::string::npos) << report;
    EXPECT_STREQ(gui.GetSkinWidget().GetName(), "Default");
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(600, 400));

    // A new instance is the "Default" preset: named, and modified by an edit.
    {
        const auto& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
        const auto* name = AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstString>(objects, "current_preset.name", false);
        const auto* modified =
            AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(objects, "current_preset.modified", false);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(modified, nullptr);
        EXPECT_STREQ(name->GetValue(), "Default");
        EXPECT_EQ(modified->GetValue(), 0.0);
    }

    // A preset chosen in the presets menu: its name shows, unmodified.
    std::string chosen;
    auto previous = StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT) {
        WCHAR label[128] = {};
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = label;
        info.cch = 127;
        GetMenuItemInfoW(menu, 1, TRUE, &info);
        for (const WCHAR* c = label; *c; ++c)
            chosen += char(*c);
        return std::vector<int> {1};
    });
    gui.GetAction(CAudioPluginSkinGUI::kOpenPresetsMenu).Execute();
    StandIn::PumpMessages();
    StandIn::SetMenuResponder(previous);
    // Preset refreshes are bundled per tick of the window's refresh timer.
    StandIn::AdvanceTime(kPresetRefreshTick);
    StandIn::PumpMessages();
    EXPECT_NE(chosen.find("Send -12 dB, Rcv +6 dB"), std::string::npos) << chosen;
    const auto& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    const auto* name = AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstString>(objects, "current_preset.name", false);
    const auto* modified =
        AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(objects, "current_preset.modified", false);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(modified, nullptr);
    EXPECT_STREQ(name->GetValue(), "Send -12 dB, Rcv +6 dB");
    EXPECT_EQ(modified->GetValue(), 0.0);
    EXPECT_EQ(core->GetInputParam(1).GetValue(), -12.0);

    // The switches latch; each knob's right click has its control set-up.
    const auto* link = AE::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(objects, "vantrel.link_gains", false);
    ASSERT_NE(link, nullptr);
    StandIn::Click(host.GetHandle(), 46, 309);
    StandIn::PumpMessages();
    EXPECT_EQ(link->GetValue(), 1.0);
    StandIn::Click(host.GetHandle(), 436, 309);
    StandIn::PumpMessages();
    EXPECT_EQ(core->GetInputParam(0).GetValue(), 0.0);
    StandIn::Click(host.GetHandle(), 436, 309);
    StandIn::PumpMessages();
    EXPECT_EQ(core->GetInputParam(0).GetValue(), 100.0);
    for (const char* id : {"Show_dsp.input1_ControlSetup", "Show_dsp.input2_ControlSetup",
                           "Show_dsp.input3_ControlSetup", "Show_dsp.input4_ControlSetup"})
        EXPECT_NE((AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(objects, id, false)), nullptr) << id;

    // A quiet tone through the core moves the meters before the picture.
    for (int i = 0; i < 20; ++i)
        RunBlock(*core, nullptr, 0, 0.1f);
    core->Idle();
    for (int i = 0; i < 5; ++i) {
        StandIn::AdvanceTime(60);
        StandIn::PumpMessages();
    }
    const char* folder = std::getenv("VELK_SKIN_PICTURES");
    const std::string path = (std::filesystem::path(folder ? folder : temp.Path()) / "default.png").string();
    EXPECT_TRUE(StandIn::CaptureWindow(host.GetHandle(), path.c_str()));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // Two zoom changes before the GUI thread runs: one reload, at 1.5 times the size.
    const int loads = gui.GetSkinLoadCount();
    for (double percent : {120.0, 150.0}) {
        auto* zoom = AE::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
            gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), "gui.zoom", false);
        ASSERT_NE(zoom, nullptr);
        zoom->SetValue(percent);
    }
    for (int i = 0; i < 5; ++i) {
        StandIn::AdvanceTime(60);
        StandIn::PumpMessages();
    }
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(900, 600));
    EXPECT_EQ(host.GetViewSize(), Velk::Core::C2DSize(900, 600));

    // The about box is the data folder's about skin, closed by its button.
    std::string title;
    StandIn::AddModalStep(
        [&] {
            HWND box = GetActiveWindow();
            WCHAR text[128] = {};
            GetWindowTextW(box, text, 127);
            for (const WCHAR* c = text; *c; ++c)
                title += char(*c);
            const std::string shot = (std::filesystem::path(folder ? folder : temp.Path()) / "about-box.png").string();
            EXPECT_TRUE(StandIn::CaptureWindow(box, shot.c_str()));
            PostMessageW(box, WM_CLOSE, 0, 0);
        },
        "close the about box");
    gui.DisplayAbout();
    EXPECT_EQ(title, "About Corvanel's Vantrel");
    EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
    host.Close();
}

// The largest step of the green channel between two neighbouring pixels of
// a square (in 100 % units) drawn at `zoom`.
int SharpestEdge(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int size, int zoom)
{
    int sharpest = 0;
    for (int y = y0 * zoom; y < (y0 + size) * zoom; ++y)
        for (int x = x0 * zoom; x + 1 < (x0 + size) * zoom; ++x) {
            const int a = int((pixels[size_t(y) * size_t(width) + size_t(x)] >> 8) & 0xFF);
            const int b = int((pixels[size_t(y) * size_t(width) + size_t(x) + 1] >> 8) & 0xFF);
            sharpest = std::max(sharpest, std::abs(a - b));
        }
    return sharpest;
}

// At 200 % the pictures come from the art drawn at twice the density, so
// their edges are as sharp as at 100 % (an upscale would halve the steps),
// and the 150 % window takes the same denser art.
TEST_F(FactorySkin, PicturesStaySharpWhenTheWindowIsZoomed)
{
    ASSERT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
    auto& gui = dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Vantrel"));
    StandIn::PumpMessages();
    const char* folder = std::getenv("VELK_SKIN_PICTURES");
    // The Send knob's picture, the previous-preset button and a meter.
    struct SArea
    {
        const char* what;
        int x, y, size;
    };
    const SArea areas[] = {{"knob", 24, 104, 84}, {"button", 8, 11, 26}, {"meter", 146, 104, 10}};
    int sharp100[3] = {};
    for (int zoom : {1, 2, 3}) {
        if (zoom > 1) {
            auto* percent = AE::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
                gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), "gui.zoom", false);
            ASSERT_NE(percent, nullptr);
            percent->SetValue(zoom == 2 ? 200.0 : 150.0);
            for (int i = 0; i < 5; ++i) {
                StandIn::AdvanceTime(60);
                StandIn::PumpMessages();
            }
        }
        const std::string name = zoom == 1 ? "zoom-100.png" : zoom == 2 ? "zoom-200.png" : "zoom-150.png";
        EXPECT_TRUE(StandIn::CaptureWindow(host.GetHandle(),
                                           (std::filesystem::path(folder ? folder : temp.Path()) / name).c_str()));
        if (zoom == 3)
            break;
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = VelkTest::ClientPixels(host.GetHandle(), width, height);
        ASSERT_EQ(width, 600 * zoom);
        ASSERT_EQ(height, 400 * zoom);
        for (size_t a = 0; a < std::size(areas); ++a) {
            const int sharpest = SharpestEdge(pixels, width, areas[a].x, areas[a].y, areas[a].size, zoom);
            if (zoom == 1)
                sharp100[a] = sharpest;
            else
                EXPECT_GE(sharpest * 10, sharp100[a] * 8)
                    << areas[a].what << ": sharpest step " << sharpest << " at 200 %, " << sharp100[a] << " at 100 %";
        }
    }
    host.Close();
}

TEST_F(FactorySkin, AboutSkinShowsTheProductAndTheSkin)
{
    std::string report;
    ASSERT_TRUE(Load("Skins/About/About.xml", report,
                     {{"SOFTWARE_NAME", "Corvanel's Vantrel"},
                      {"SOFTWARE_VERSION", "1.4"},
                      {"SOFTWARE_COPYRIGHT", "Copyright 2026 Corvanel Audio"},
                      {"SOFTWARE_COMMENT", "Send and receive gains"},
                      {"SKIN_NAME", "Default"},
                      {"SKIN_AUTHOR", "Corvanel Audio"},
                      {"SKIN_ENGINE_VERSION", "1.0"}}))
        << report;
    EXPECT_EQ(report.find("0 "), std::string::npos) << report;
    Capture("about.png");
}

TEST_F(FactorySkin, PicturesAreTheSameBytesEveryBuildAndTheDocumentsExist)
{
    // The build draws the pictures into the data folder; a second run of the
    // picture program into a fresh folder gives the same bytes.
    const std::filesystem::path data = core->GetDataPath().GetDataFolder();
    const std::filesystem::path pictures = data / "Skins" / "Default";
    const std::string program = VELK_BINARY_DIR "/tools/vantrel-art/vantrel-art";
    ASSERT_EQ(std::system(("\"" + program + "\" \"" + temp.Path() + "\"").c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        if (entry.path().extension() != ".png")
            continue;
        std::ifstream a(entry.path(), std::ios::binary), b(pictures / entry.path().filename(), std::ios::binary);
        const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second) << entry.path().filename();
        ++compared;
    }
    EXPECT_GE(compared, 20);
    for (const char* file : {"Documentation/CV Vantrel Manual.html", "Legal/README.txt", "Skins/About/About.xml"})
        EXPECT_TRUE(std::filesystem::is_regular_file(data / file)) << file;
}
