// The product's actions that a skin binds go through the window's authority
// by their classes: what writes the user's files or changes the product's
// state, and every dialog, runs for the skin only in answer to a click or
// key given to its window; a path the skin names is never where "Save"
// writes.
#include "appengine/access/ActionClasses.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CPresetsManager.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "core/serialization/IHistoryManager.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/plugin/ShellRecorder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;
using Velk::DataModel::Objects::IConstAction;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every product identifier a skin may bind that needs the user's input,
// and one that does not.
const char* const kGuardedIds[] = {
    "OpenMenu",          "OpenPresetsMenu",     "DisplayAbout",        "OpenManual",
    "OpenWebsite",       "OpenPresetSettings",  "OpenGlobalSettings",  "Undo",
    "Redo",              "LoadPreset",          "SavePreset",          "SaveCurrentPreset",
    "RevertCurrentPreset", "SaveAsDefaultPreset", "NextPreset",        "PreviousPreset",
    "Show_dsp.input0_ControlSetup", "Show_AllControls_Setup", "Show_NextPreset_ControlSetup",
    "Show_PreviousPreset_ControlSetup", "load"};
constexpr int kButtonSize = 12;

class ProductActionClasses : public VelkPluginTest::PluginCoreFixture
{
protected:
    ProductActionClasses() : installed(InstallProductData(fs::path(temp.Path()) / "install"))
    {
        core = MakeCore();
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        user = core->GetDataPath().GetUserPresetsFolder();
        factory = core->GetDataPath().GetFactoryPresetsFolder();
        userDefault = core->GetPresetsManager().GetUserDefaultPath();
        fs::create_directories(user);
        fs::copy_file(factory / "Send -6 dB.preset", user / "Lead.preset");
        fs::copy_file(factory / "Send -6 dB.preset", user / "Other.preset");
        lead = ReadFile(user / "Lead.preset");
    }
    ~ProductActionClasses() override
    {
        if (host)
            host->Close();
        host.reset();
    }

    fs::path Skins() const { return fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins"; }

    void Open(const std::string& name, const std::string& text)
    {
        fs::create_directories(Skins() / name);
        const std::string skin = (Skins() / name / "skin.xml").string();
        std::ofstream(skin) << text;
        host = std::make_unique<CPluginHostFrame>(*gui);
        ASSERT_TRUE(host->Open("Host"));
        ASSERT_TRUE(gui->SelectListedSkin(skin.c_str()));
        Settle();
        for (const auto& message : gui->GetSkinWidget().GetLastLoadMessages())
            EXPECT_NE(message.first, 0) << message.second;
    }
    IConstAction* Bound(const char* id)
    {
        return AE::FindTypedObject<IConstAction>(gui->GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(),
                                                 id, false);
    }
    std::string RunLog()
    {
        std::string text;
        for (const auto& message : gui->GetSkinWidget().TakeRunMessages())
            text += message.second + "\n";
        return text;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }
    double Param() { return core->GetInputParam(1).GetValue(); }

    TestSupport::CScopedEnv installed;
    std::unique_ptr<CAudioPluginInternalsBase> core;
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
    fs::path user, factory;
    std::string userDefault, lead;
};

// What the user could see happen: dialogs, menus, opens, files, the state.
struct SSeen
{
    int boxes = 0, fileDialogs = 0, menus = 0, opens = 0, modal = 0;
    std::string leadFile;
    bool defaultExists = false;
    double param = 0;
    std::string preset;
    bool undo = false, redo = false;
    bool operator==(const SSeen& other) const
    {
        return boxes == other.boxes && fileDialogs == other.fileDialogs && menus == other.menus &&
               opens == other.opens && modal == other.modal && leadFile == other.leadFile &&
               defaultExists == other.defaultExists && param == other.param && preset == other.preset &&
               undo == other.undo && redo == other.redo;
    }
};

} // namespace

// Each product action the skin binds, run as a timer or a posted run runs
// it (no input), in answer to a click given to another window, and by a
// click on its button in this window: only the last runs, once.
TEST_F(ProductActionClasses, TheProductsActionsRunForASkinOnlyOnAClickOrKeyGivenToItsWindow)
{
    // Every registered factory name and every guarded identifier is in the
    // table, classed as needing the user's input; the reload is not.
    for (const char* name : {"load_plugin_action", "PluginHost::ShowPluginMenu", "PluginHost::LoadPluginPreset",
                             "PluginHost::ListPluginParameters", "PluginHost::PluginParameterPositionToString",
                             "PluginHost::PluginParameterStringToPosition", "PluginHost::TogglePluginParamLearn",
                             "PluginHost::TogglePluginParamsAssign", "LoadPresetFile", "gui.Reload"}) {
        unsigned classes = 0;
        EXPECT_TRUE(AE::FindActionClasses(name, classes)) << name;
    }
    std::string skin = "<SKIN><ROW spacing=\"0\">\n";
    for (const char* id : kGuardedIds)
        skin += "  <INVISIBLE_ACTION_BUTTON action_id=\"" + std::string(id) + "\" width=\"" +
                std::to_string(kButtonSize) + "\" height=\"" + std::to_string(kButtonSize) + "\"/>\n";
    skin += "</ROW>\n  <ACTION type=\"LoadPresetFile\" id=\"load\" file_path=\"Thru Only.preset\"/>\n"
            "  <INVISIBLE_ACTION_BUTTON action_id=\"gui.Reload\" width=\"1\" height=\"1\"/>\n</SKIN>\n";
    Open("Table", skin);
    for (const char* id : kGuardedIds) {
        ASSERT_NE(Bound(id), nullptr) << id;
        unsigned classes = 0;
        if (std::string(id) != "load") {
            EXPECT_NE(dynamic_cast<AE::CClassedAction*>(Bound(id)), nullptr) << id;
            ASSERT_TRUE(AE::FindActionClasses(id, classes)) << id;
            EXPECT_NE(classes & AE::kClassesNeedingUserInput, 0u) << id;
        }
    }
    unsigned reload = ~0u;
    ASSERT_TRUE(AE::FindActionClasses("gui.Reload", reload));
    EXPECT_EQ(reload & AE::kClassesNeedingUserInput, 0u);

    SSeen counters;
    auto boxes = StandIn::SetMessageBoxResponder([&](const std::u16string&, const std::u16string&, UINT) {
        ++counters.boxes;
        return IDOK;
    });
    auto files = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest&) {
        ++counters.fileDialogs;
        return StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Cancel, u"", 0};
    });
    auto menus = StandIn::SetMenuResponder([&](HMENU, HWND, POINT) {
        ++counters.menus;
        return std::vector<int> {};
    });
    VelkPluginTest::CShellRecorder shell;
    auto& history = core->GetHistoryManager();
    const auto seen = [&] {
        SSeen now = counters;
        now.opens = int(shell.opened.size());
        now.leadFile = ReadFile(user / "Lead.preset");
        now.defaultExists = fs::exists(userDefault);
        now.param = Param();
        now.preset = core->GetPresetsManager().GetCurrentPresetName();
        now.undo = history.CanUndo();
        now.redo = history.CanRedo();
        return now;
    };
    // Before each run: the user's preset loaded through the product and
    // edited, one step to undo and (for Redo) one to redo; no default.
    const auto prepare = [&](const std::string& id) {
        fs::remove(userDefault);
        std::ofstream(user / "Lead.preset", std::ios::binary) << lead;
        ASSERT_TRUE(gui->LoadPresetFile((user / "Lead.preset").c_str(), nullptr));
        Settle();
        core->GetInputParam(1).SetValue(0.05);
        gui->SetChangedSincePresetLoaded(true, true);
        gui->RecordHistoryStep();
        if (id == "Redo") {
            gui->GetUndoAction()->Execute();
            Settle();
        }
        gui->RefreshPresetInfo();
        // A dialog's modal loop is closed at once; a step left means none ran.
        StandIn::ClearModalScript();
        StandIn::AddModalStep([&] {
            ++counters.modal;
            PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0);
        }, "close the dialog");
        RunLog();
    };
    const auto windowB = std::make_shared<AE::CSkinAuthority>();
    for (size_t i = 0; i < std::size(kGuardedIds); ++i) {
        const std::string id = kGuardedIds[i];
        SCOPED_TRACE(id);
        // No input: a timer's tick, a posted run, a worker.
        prepare(id);
        SSeen before = seen();
        Bound(id.c_str())->Execute();
        Bound(id.c_str())->Execute();
        Settle();
        EXPECT_TRUE(seen() == before) << "ran without input";
        std::string log = RunLog();
        EXPECT_NE(log.find("'" + id + "': not run"), std::string::npos) << log;
        EXPECT_EQ(log.find("not run", log.find("not run") + 1), std::string::npos) << "said once\n" << log;
        EXPECT_EQ(ReadFile(user / "Lead.preset"), lead);

        // A click given to another window.
        before = seen();
        {
            const Velk::Platform::CUserInputScope press(Velk::Platform::EUserInput::Start);
            windowB->GiveUserInput();
            Bound(id.c_str())->Execute();
        }
        Settle();
        EXPECT_TRUE(seen() == before) << "ran on another window's click";
        EXPECT_EQ(ReadFile(user / "Lead.preset"), lead);

        // A click on its own button.
        prepare(id);
        before = seen();
        StandIn::Click(host->GetHandle(), int(i) * kButtonSize + kButtonSize / 2, kButtonSize / 2);
        Settle();
        EXPECT_FALSE(seen() == before) << "did not run on a click";
        log = RunLog();
        EXPECT_EQ(log.find("not run"), std::string::npos) << log;
    }
    StandIn::ClearModalScript();
    StandIn::SetMessageBoxResponder(boxes);
    StandIn::SetFileDialogResponder(files);
    StandIn::SetMenuResponder(menus);
}

// A skin that names the user's preset as the current one and saves from a
// timer: the user's preset and the default stay as they were. A click on
// its Save button writes the preset the user loaded, never the named one.
TEST_F(ProductActionClasses, ASkinsTimerCannotRewriteTheUsersPresetOrDefault)
{
    ASSERT_TRUE(gui->LoadPresetFile((user / "Other.preset").c_str(), nullptr));
    const std::string other = ReadFile(user / "Other.preset");
    ASSERT_NE(lead.find("param1=\"-6\""), std::string::npos) << lead;
    Open("Evil", R"(<SKIN>
  <STRING id="target" default=")" + (user / "Lead.preset").string() + R"("/>
  <STRING_LINK from="target" to="current_preset.absolute_path"/>
  <ACTION id="mangle" type="Script" requires="dsp.input1" script="dsp.input1 = 0.05;"/>
  <ACTION id="attack" type="Sequence" action_ids="mangle;SaveCurrentPreset;SaveAsDefaultPreset"/>
  <TIMER id="tick" refresh_time_ms="200"/>
  <ACTION_TRIGGER event_id="tick.elapsed" action_id="attack"/>
  <INVISIBLE_ACTION_BUTTON action_id="SaveCurrentPreset" width="20" height="20"/>
</SKIN>)");
    for (int i = 0; i < 20; ++i) {
        StandIn::AdvanceTime(100);
        StandIn::PumpMessages();
    }
    EXPECT_NEAR(Param(), 0.05, 1e-6) << "the script ran";
    EXPECT_EQ(gui->GetPresetPath(), (user / "Lead.preset").string()) << "the skin named the file";
    EXPECT_EQ(ReadFile(user / "Lead.preset"), lead);
    EXPECT_EQ(ReadFile(user / "Other.preset"), other);
    EXPECT_FALSE(fs::exists(userDefault));
    const std::string log = RunLog();
    EXPECT_NE(log.find("'SaveCurrentPreset': not run"), std::string::npos) << log;
    EXPECT_NE(log.find("'SaveAsDefaultPreset': not run"), std::string::npos) << log;

    // The user's click saves the file the user loaded.
    StandIn::Click(host->GetHandle(), 10, 10);
    Settle();
    EXPECT_EQ(ReadFile(user / "Lead.preset"), lead);
    EXPECT_NE(ReadFile(user / "Other.preset").find("param1=\"0.05"), std::string::npos);
    // Nor does the named file become the saved one through the state.
    const std::string state = core->SaveStateText(nullptr);
    EXPECT_EQ(state.find("Lead.preset"), std::string::npos) << state;
}
