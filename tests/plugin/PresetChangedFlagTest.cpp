// The preset's changed mark (the "*" beside its name, Revert offered, the
// host told) after the commands that may leave every value as the loaded
// preset's file holds it: the settings dialogs' "Ok" (a click or Return) and
// Presets > Paste; Return in a settings dialog; Presets > Load... of a name
// typed without its extension.
#include "audio/plugin/core/CPresetsManager.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "audio/plugin/gui/dialogs/PresetStateCompare.h"
#include "core/events/IEventProvider.h"
#include "core/system/CMutexThreadInvoker.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "widgets/native/CGUISysControls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

namespace {

// What the state file compare sees, as it would come from a preset's save.
std::unique_ptr<Velk::Serialization::CXmlDataObject> Parsed(const std::string& text)
{
    auto data = std::make_unique<Velk::Serialization::CXmlDataObject>("Preset");
    EXPECT_TRUE(data->Parse(text.data(), text.size())) << text;
    return data;
}

const char* MatchName(EPresetFileMatch match)
{
    switch (match) {
    case EPresetFileMatch::Unknown: return "unknown";
    case EPresetFileMatch::Differs: return "differs";
    case EPresetFileMatch::Partly: return "partly";
    case EPresetFileMatch::Same: return "same";
    }
    return "?";
}

} // namespace

// A value is alike when the file's text and the state's give the same
// number, whatever digits the file was written with; what only one of them
// holds leaves the answer partial; the name, the file, the flag, the zoom and
// the control settings taken from the global ones are no values of the preset.
TEST(PresetFileMatch, ComparesEachValueTheFileHoldsAsANumberOrText)
{
    VelkTest::CTemporaryFolder temp;
    const std::string file = temp / "Mine.preset";
    const auto state = [&](const std::string& root, const std::string& body) {
        return "<Preset version=\"1\" presetName=\"Mine\" presetFile=\"" + file + "\" " + root + ">" + body +
               "</Preset>";
    };
    const std::string gui = "<GUI version=\"1\" useDefault=\"1\" changedSincePresetLoaded=\"0\"/>";
    struct SCase
    {
        const char* name;
        std::string held;  // the file
        std::string shown; // the state
        EPresetFileMatch expected;
    };
    const std::string params = "<params count=\"2\" param0=\"0.25\" param1=\"-6\"/>";
    const std::vector<SCase> cases = {
        {"the same text", state("", params + gui), state("", params + gui), EPresetFileMatch::Same},
        {"digits the file's writer did not give",
         state("", "<params count=\"2\" param0=\"0.250000000000000000\" param1=\"-6.0\"/>" + gui),
         state("", params + gui), EPresetFileMatch::Same},
        {"a last digit of a double written whole", state("", params + gui),
         state("", "<params count=\"2\" param0=\"0.25000000000000005551\" param1=\"-6\"/>" + gui),
         EPresetFileMatch::Same},
        {"a value moved", state("", params + gui),
         state("", "<params count=\"2\" param0=\"0.2501\" param1=\"-6\"/>" + gui), EPresetFileMatch::Differs},
        {"a text", state("", params + "<GUI useDefault=\"0\" skinFile=\"a.xml\"/>"),
         state("", params + "<GUI useDefault=\"0\" skinFile=\"b.xml\"/>"), EPresetFileMatch::Differs},
        {"name, file, flag and zoom aside",
         "<Preset presetName=\"Other\" presetFile=\"\">" + params +
             "<GUI version=\"1\" useDefault=\"1\" changedSincePresetLoaded=\"1\" skinZoom=\"1.5\"/></Preset>",
         state("", params + gui), EPresetFileMatch::Same},
        {"a file without the window's part", state("", params), state("", params + gui), EPresetFileMatch::Partly},
        {"a file without a value the state holds", state("", "<params count=\"2\" param0=\"0.25\"/>" + gui),
         state("", params + gui), EPresetFileMatch::Partly},
        {"control settings both take from the global ones",
         state("useGlobalInputCCSettings=\"1\" midiFeedback=\"0\"",
               params + "<inputCCSettings count=\"1\"><setting0 channel=\"1\"/></inputCCSettings>" + gui),
         state("useGlobalInputCCSettings=\"1\" midiFeedback=\"1\"",
               params + "<inputCCSettings count=\"1\"><setting0 channel=\"9\"/></inputCCSettings>" + gui),
         EPresetFileMatch::Same},
        {"control settings only one takes from the global ones",
         state("useGlobalInputCCSettings=\"0\"",
               params + "<inputCCSettings count=\"1\"><setting0 channel=\"1\"/></inputCCSettings>" + gui),
         state("useGlobalInputCCSettings=\"1\"",
               params + "<inputCCSettings count=\"1\"><setting0 channel=\"1\"/></inputCCSettings>" + gui),
         EPresetFileMatch::Differs},
        {"the rows of a list in their order",
         state("", params + "<inputCCSettings count=\"2\"><setting0 channel=\"1\"/><setting1 channel=\"2\"/>"
                            "</inputCCSettings>" + gui),
         state("", params + "<inputCCSettings count=\"2\"><setting0 channel=\"2\"/><setting1 channel=\"1\"/>"
                            "</inputCCSettings>" + gui),
         EPresetFileMatch::Differs},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc) << c.held;
        const auto shown = Parsed(c.shown);
        EXPECT_STREQ(MatchName(MatchPresetFile(*shown)), MatchName(c.expected));
    }
    // A file that is not there or not a preset, or none named: nothing known.
    for (const std::string& held : {std::string(), std::string("<Other/>"), std::string("not xml")}) {
        fs::remove(file);
        if (!held.empty())
            std::ofstream(file) << held;
        EXPECT_EQ(MatchPresetFile(*Parsed(state("", params + gui))), EPresetFileMatch::Unknown) << held;
    }
    EXPECT_EQ(MatchPresetFile(*Parsed("<Preset presetFile=\"\">" + params + "</Preset>")), EPresetFileMatch::Unknown);
}

namespace {

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// The product's window in a host's frame, with the host's listeners.
class PresetChangedFlag : public VelkPluginTest::PluginCoreFixture
{
protected:
    PresetChangedFlag()
    {
        EXPECT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        host = std::make_unique<CPluginHostFrame>(*gui);
        EXPECT_TRUE(host->Open("Vantrel"));
        StandIn::PumpMessages();
        gui->GetStateChangedEvents()->AddListener(&stateTold);
        gui->GetChangedSincePresetLoadedEvent().AddListener(&flagTold);
    }
    ~PresetChangedFlag() override
    {
        StandIn::ClearModalScript();
        gui->GetStateChangedEvents()->RemoveListener(&stateTold);
        gui->GetChangedSincePresetLoadedEvent().RemoveListener(&flagTold);
        host->Close();
        StandIn::PumpMessages();
    }

    // A step in the running settings dialog's loop.
    void InDialog(std::function<void(CPluginSettingsDialog&)> step)
    {
        StandIn::AddModalStep(
            [this, step] {
                CPluginSettingsDialog* dialog = gui->GetRunningSettingsDialog();
                ASSERT_NE(dialog, nullptr);
                step(*dialog);
            },
            "act in the settings dialog");
    }

    static void Click(Velk::GUI::CWidget& control, bool pump = true)
    {
        RECT rect;
        GetClientRect(control.GetHandle(), &rect);
        StandIn::Click(control.GetHandle(), rect.right / 2, rect.bottom / 2);
        if (pump)
            StandIn::PumpMessages();
    }

    // Return with the focus on `control`; the dialog's loop takes it.
    static void ReturnIn(HWND control)
    {
        SetFocus(control);
        StandIn::PressKey(VK_RETURN);
    }

    // The user's own preset, saved from the state as it is and loaded.
    void LoadUserPreset()
    {
        const fs::path file = temp / "documents/Mine.preset";
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(core->GetPresetsManager().SavePresetFile(file.c_str(), nullptr));
        ASSERT_TRUE(gui->LoadPresetFile(file.c_str(), nullptr));
        StandIn::PumpMessages();
    }

    struct STold
    {
        bool flag;
        bool revert;
        int state;
        int flagChanges;
        int steps;
    };
    STold Now() const
    {
        return {gui->IsChangedSincePresetLoaded(), gui->CanRevert(), stateTold.count, flagTold.count,
                core->GetHistoryManager().GetSnapshotCount()};
    }

    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core = MakeCore();
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
    CCounter stateTold, flagTold;
};

} // namespace

// "Ok" (clicked, or Return wherever the focus is in the dialog) with nothing
// edited, and Paste of the preset as loaded: the preset stays as loaded, the
// host hears nothing, no step is recorded; the factory preset and the user's.
TEST_F(PresetChangedFlag, AnOkOrAPasteThatChangesNoValueLeavesThePresetAsLoaded)
{
    struct SCommand
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<SCommand> commands = {
        {"Preset Settings, Ok clicked",
         [&] {
             InDialog([](CPluginSettingsDialog& d) { Click(d.GetOkButton(), false); });
             gui->OpenPresetSettings();
         }},
        {"Preset Settings, Return on the Control Input page",
         [&] {
             InDialog([](CPluginSettingsDialog& d) {
                 ASSERT_TRUE(StandIn::ClickTab(d.GetTabs().GetHandle(), 1));
                 StandIn::PumpMessages();
                 ASSERT_FALSE(d.GetInputPage().GetControls().empty());
                 ReturnIn(d.GetInputPage().GetControls()[0]->GetHandle());
             });
             gui->OpenPresetSettings();
         }},
        {"Global Settings, Return in the refresh rate",
         [&] {
             InDialog([](CPluginSettingsDialog& d) {
                 ASSERT_NE(d.GetGeneralPage().GetRefreshRateEdit(), nullptr);
                 ReturnIn(d.GetGeneralPage().GetRefreshRateEdit()->GetHandle());
             });
             gui->OpenGlobalSettings();
         }},
        {"Copy, then Paste",
         [&] {
             gui->CopyPreset();
             gui->PastePreset();
         }},
        {"Copy while marked changed, then Paste",
         [&] {
             // The mark, with every value as the file holds it.
             gui->SetChangedSincePresetLoaded(true, false);
             gui->CopyPreset();
             gui->SetChangedSincePresetLoaded(false, false);
             gui->PastePreset();
         }},
    };
    for (bool user : {false, true}) {
        if (user)
            LoadUserPreset();
        for (const SCommand& c : commands) {
            SCOPED_TRACE(std::string(user ? "the user's preset: " : "the factory preset: ") + c.name);
            ASSERT_FALSE(gui->IsChangedSincePresetLoaded());
            const STold before = Now();
            c.run();
            StandIn::PumpMessages();
            EXPECT_EQ(gui->GetRunningSettingsDialog(), nullptr) << "the dialog ended";
            EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
            const STold after = Now();
            EXPECT_FALSE(after.flag) << "marked changed";
            EXPECT_FALSE(after.revert) << "Revert offered";
            EXPECT_EQ(after.flagChanges, before.flagChanges) << "the host heard of a change of the mark";
            // Paste replaces the state, and is a step of the history.
            if (std::string(c.name).find("Paste") == std::string::npos) {
                EXPECT_EQ(after.state, before.state) << "the host heard of a change of the state";
                EXPECT_EQ(after.steps, before.steps) << "a step recorded";
            }
        }
    }
}

// A value an "Ok" or a paste changes marks the preset; the value edited back
// through the dialog leaves the user's preset (whose file holds every value)
// as loaded again.
TEST_F(PresetChangedFlag, AValueThatDiffersFromTheFileMarksThePresetUntilItIsBack)
{
    LoadUserPreset();
    IMIDIController& midi = *core->GetConnections().GetMIDIController();
    Velk::Core::TIValue<bool>& useGlobal = *core->GetConnections().GetUseGlobalInputCCSettings();
    const bool global = useGlobal.GetValue();
    const int channel = midi.GetInputCCSettings().GetAt(0)->GetChannel();
    // "Use global setting" of "Control Input" ticked or unticked, then Return.
    const auto toggleUseGlobal = [&] {
        InDialog([](CPluginSettingsDialog& d) {
            ASSERT_TRUE(StandIn::ClickTab(d.GetTabs().GetHandle(), 1));
            StandIn::PumpMessages();
            const auto& controls = d.GetInputPage().GetControls();
            ASSERT_FALSE(controls.empty());
            Click(*controls[0]);
            ReturnIn(controls[0]->GetHandle());
        });
        gui->OpenPresetSettings();
        StandIn::PumpMessages();
    };
    const STold loaded = Now();
    toggleUseGlobal();
    STold now = Now();
    EXPECT_NE(useGlobal.GetValue(), global) << "Return took the dialog's edit";
    EXPECT_TRUE(now.flag);
    EXPECT_TRUE(now.revert);
    EXPECT_GT(now.state, loaded.state);
    EXPECT_EQ(now.flagChanges, loaded.flagChanges + 1);
    EXPECT_EQ(now.steps, loaded.steps + 1);

    toggleUseGlobal();
    now = Now();
    EXPECT_EQ(useGlobal.GetValue(), global);
    EXPECT_EQ(midi.GetInputCCSettings().GetAt(0)->GetChannel(), channel);
    EXPECT_FALSE(now.flag) << "every value as the file holds it";
    EXPECT_FALSE(now.revert);

    // A copy of a moved value pasted after Revert: the preset differs again.
    core->GetInputParam(1).SetValue(-3.0);
    gui->CopyPreset();
    gui->RevertCurrentPreset();
    StandIn::PumpMessages();
    ASSERT_FALSE(gui->IsChangedSincePresetLoaded());
    gui->PastePreset();
    StandIn::PumpMessages();
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -3.0);
    EXPECT_TRUE(gui->IsChangedSincePresetLoaded());
    EXPECT_TRUE(gui->CanRevert());
}

// Return is "Ok" in the settings dialogs (the value typed last taken), and
// the button with the focus where it is one: "Cancel" then cancels.
TEST_F(PresetChangedFlag, ReturnPressesOkAndAFocusedButtonTakesItItself)
{
    IAudioPluginDefaultSettings& global = *core->GetConnections().GetDefaultSettings();
    const double rate = global.GetOutputRefreshRate();
    const double typed = rate == 25 ? 40 : 25;
    for (bool onCancel : {true, false}) {
        SCOPED_TRACE(onCancel ? "the focus on Cancel" : "the focus in the refresh rate");
        InDialog([&](CPluginSettingsDialog& d) {
            auto* edit = d.GetGeneralPage().GetRefreshRateEdit();
            ASSERT_NE(edit, nullptr);
            Click(*edit);
            SendMessageW(edit->GetHandle(), EM_SETSEL, 0, -1);
            StandIn::TypeText(typed == 25 ? u"25" : u"40");
            StandIn::PumpMessages();
            ReturnIn(onCancel ? d.GetCancelButton().GetHandle() : edit->GetHandle());
        });
        gui->OpenGlobalSettings();
        EXPECT_EQ(gui->GetRunningSettingsDialog(), nullptr);
        EXPECT_DOUBLE_EQ(global.GetOutputRefreshRate(), onCancel ? rate : typed);
    }
}

namespace {

// velk-host gui playing a user: menus through the window's menu button.
class PresetChangedFlagPlayed : public ::testing::Test
{
protected:
    PresetChangedFlagPlayed()
    {
        const fs::path root = fs::path(VELK_TEST_DATA_DIR).parent_path().parent_path();
        factory = root / "audio/plugin/data/Presets/Factory";
        user = m_temp / "documents/Corvanel Audio/CV Vantrel/Presets";
    }

    std::string Play(const std::string& script)
    {
        const std::string file = m_temp / "script.txt";
        std::ofstream(file, std::ios::trunc) << script;
        VelkTest::SChildOptions options;
        options.workingDirectory = m_temp.Path();
        options.timeout = std::chrono::seconds(240);
        const VelkTest::SChildResult run = VelkTest::RunHost({"gui", m_temp / "out.png", "--script", file}, options);
        EXPECT_EQ(run.exitCode, 0) << script << run.out << run.err;
        return run.out;
    }

    void Forget() const
    {
        for (const char* folder : {"data", "config", "documents"})
            fs::remove_all(m_temp / folder);
    }

    VelkTest::CTemporaryFolder m_temp;
    TestSupport::CScopedEnv m_home {"HOME", m_temp.Path()};
    TestSupport::CScopedEnv m_data {"XDG_DATA_HOME", m_temp / "data"};
    TestSupport::CScopedEnv m_config {"XDG_CONFIG_HOME", m_temp / "config"};
    TestSupport::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_temp / "documents"};
    fs::path factory, user;
};

constexpr const char* kOpenMenu = "click 572,24\n";
// The Send knob dragged up: Send Gain leaves 0 dB.
constexpr const char* kDrag = "drag 66,146 0,-40\n";
// "Thru" switched off and on again: marked changed, every value as loaded.
constexpr const char* kThruOffAndOn = "click 435,309\nclick 435,309\n";
std::string Menu(const std::string& labels)
{
    return "menu " + labels + "\n" + kOpenMenu;
}
// The Presets menu's "Revert" as the last menu tree shows it.
std::string RevertShown(const std::string& out)
{
    const size_t at = out.rfind("    Revert");
    return at == std::string::npos ? "(no menu tree)" : out.substr(at + 4, out.find('\n', at) - at - 4);
}

} // namespace

// Through the menus, as a user: the settings dialogs' Ok and Return with
// nothing edited, Paste of what the file holds (also copied while marked
// changed) leave no "*" and no Revert; an edit in the dialog, a pasted
// value that differs do.
TEST_F(PresetChangedFlagPlayed, TheMarkAndRevertFollowWhatDiffersFromThePresetsFile)
{
    // Inside the settings dialog: "Control Input", its first row's "MIDI".
    const std::string edit = "click 120,15\nclick 190,155\n";
    struct SCase
    {
        const char* name;
        std::string steps;
        bool changed;
    };
    const std::vector<SCase> cases = {
        {"Preset Settings, Ok clicked", Menu("Preset Settings...") + "click 601,560\n", false},
        {"Preset Settings, Return", Menu("Preset Settings...") + "key return\n", false},
        {"Global Settings, Return", Menu("Global Settings...") + "key return\n", false},
        {"Copy, Paste", Menu("Presets/Copy") + Menu("Presets/Paste"), false},
        {"Copy while marked, Paste", kThruOffAndOn + Menu("Presets/Copy") + Menu("Presets/Paste"), false},
        {"Preset Settings, an edit, Return", Menu("Preset Settings...") + edit + "key return\n", true},
        {"Copy of a moved value, Revert, Paste",
         kDrag + Menu("Presets/Copy") + Menu("Presets/Revert") + Menu("Presets/Paste"), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        // The menu opened once more shows Revert's state, then is dismissed.
        const std::string out = Play(c.steps + "print current_preset.modified\n" + kOpenMenu);
        EXPECT_NE(out.find(std::string("current_preset.modified = ") + (c.changed ? "1" : "0")), std::string::npos)
            << out;
        EXPECT_EQ(RevertShown(out), c.changed ? "Revert" : "Revert (disabled)") << out;
    }
}

// Load... takes a name typed without its extension as Save As... names it;
// a name that is a file as typed is that file; a name that is neither is
// refused by the dialog.
TEST_F(PresetChangedFlagPlayed, LoadFindsAPresetTypedWithoutItsExtension)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files; // user file, factory preset copied
        const char* typed;
        const char* shown;
    };
    const std::vector<SCase> cases = {
        {"only Mine.preset", {{"Mine.preset", "Send -6 dB.preset"}}, "Mine", "Send Gain = -6.00 dB"},
        {"Mine and Mine.preset",
         {{"Mine.preset", "Send -6 dB.preset"}, {"Mine", "Send -12 dB, Rcv +6 dB.preset"}},
         "Mine",
         "Send Gain = -12.00 dB"},
        {"Mine.preset typed whole", {{"Mine.preset", "Send -6 dB.preset"}}, "Mine.preset", "Send Gain = -6.00 dB"},
        {"neither", {{"Mine.preset", "Send -6 dB.preset"}}, "Nope", "does not exist, cancelled"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        fs::create_directories(user);
        for (const auto& [name, from] : c.files)
            fs::copy_file(factory / from, user / name);
        const std::string out =
            Play("menu Presets/Load...\nfile " + (user / c.typed).string() + "\n" + kOpenMenu +
                 "print current_preset.name\n");
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        if (std::string(c.shown).find("cancelled") == std::string::npos) {
            EXPECT_NE(out.find("current_preset.name = \"Mine\""), std::string::npos) << out;
        }
    }
}
