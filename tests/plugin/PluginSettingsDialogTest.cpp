// The plug-in settings dialog: its pages over working copies, and opening it
// from the plug-in window with the commit on "Ok" and nothing on "Cancel",
// Escape or the close box.
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/core/CMIDIController.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDICCSettingsCopy.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "core/containers/IVector.h"
#include "core/system/CMutexThreadInvoker.h"
#include "core/serialization/CIncrementalHistoryManager.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/TValue.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "widgets/native/CGUISysControls.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace W = Velk::DataModel::GUIWidgets;

namespace {

using Flag = Velk::Core::TValue<bool, Velk::Core::CEventProvider>;

std::string Narrow(const std::u16string& wide)
{
    std::string text;
    for (char16_t c : wide)
        text += char(c);
    return text;
}

std::string TitleOf(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 255);
    return Narrow(text);
}

std::vector<std::string> Tabs(CPluginSettingsDialog& dialog)
{
    std::vector<std::string> tabs;
    for (const auto& item : StandIn::GetTabItems(dialog.GetTabs().GetHandle()))
        tabs.push_back(Narrow(item));
    return tabs;
}

// Clicks the middle of a native control.
void ClickControl(Velk::GUI::CWidget& control)
{
    RECT rect;
    GetClientRect(control.GetHandle(), &rect);
    StandIn::Click(control.GetHandle(), rect.right / 2, rect.bottom / 2);
    StandIn::PumpMessages();
}

void TypeInto(Velk::GUI::CWidget& edit, const std::u16string& text)
{
    ClickControl(edit);
    SendMessageW(edit.GetHandle(), EM_SETSEL, 0, -1);
    StandIn::TypeText(text);
    StandIn::PumpMessages();
}

// A step run inside the dialog's modal loop, with the dialog.
void InDialog(CAudioPluginSkinGUI& gui, std::function<void(CPluginSettingsDialog&)> step)
{
    StandIn::AddModalStep(
        [&gui, step] {
            CPluginSettingsDialog* dialog = gui.GetRunningSettingsDialog();
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
        },
        "act in the settings dialog");
}

struct SSnapshot
{
    std::vector<CMIDICCSetting> inputs;
    bool useGlobal;
    bool feedback;
    int steps;
};

class SettingsDialogProduct : public VelkPluginTest::PluginCoreFixture
{
protected:
    SettingsDialogProduct()
    {
        EXPECT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        host = std::make_unique<CPluginHostFrame>(*gui);
        EXPECT_TRUE(host->Open("Vantrel"));
        StandIn::PumpMessages();
    }
    ~SettingsDialogProduct() override
    {
        StandIn::ClearModalScript();
        host->Close();
        StandIn::PumpMessages();
    }

    IMIDIController& Midi() { return *core->GetConnections().GetMIDIController(); }
    SSnapshot Take()
    {
        SSnapshot s;
        FillMIDICCSettings(s.inputs, Midi().GetInputCCSettings());
        s.useGlobal = core->GetConnections().GetUseGlobalInputCCSettings()->GetValue();
        s.feedback = Midi().IsMIDIFeedbackEnabled();
        s.steps = core->GetHistoryManager().GetSnapshotCount();
        return s;
    }
    // On "Control Input": untick "Use global setting", tick "MIDI" of "All
    // Parameters" and type 5 into its channel.
    static void EditInputPage(CPluginSettingsDialog& dialog)
    {
        ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 1));
        StandIn::PumpMessages();
        const auto& controls = dialog.GetInputPage().GetControls();
        ASSERT_GE(controls.size(), 5u);
        EXPECT_FALSE(IsWindowEnabled(controls[2]->GetHandle())) << "disabled while the global settings are used";
        ClickControl(*controls[0]);
        EXPECT_TRUE(IsWindowEnabled(controls[2]->GetHandle()));
        ClickControl(*controls[2]);
        TypeInto(*controls[3], u"5");
    }

    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core = MakeCore();
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
};

} // namespace

TEST_F(SettingsDialogProduct, OkWritesEveryInputSettingAndRecordsOneStep)
{
    core->GetConnections().GetUseGlobalInputCCSettings()->SetValue(true);
    SetWindowPos(host->GetHandle(), nullptr, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const SSnapshot before = Take();
    ASSERT_GT(before.inputs.size(), 1u);
    std::string title;
    bool centred = false;
    std::vector<std::string> tabs;
    InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
        title = TitleOf(dialog.GetHandle());
        tabs = Tabs(dialog);
        RECT d, h;
        GetWindowRect(dialog.GetHandle(), &d);
        GetWindowRect(host->GetHandle(), &h);
        centred = std::abs((d.left + d.right) - (h.left + h.right)) <= 2 &&
                  std::abs((d.top + d.bottom) - (h.top + h.bottom)) <= 2;
        EXPECT_FALSE(IsWindowEnabled(host->GetHandle())) << "the plug-in window waits";
        if (const char* shots = std::getenv("VELK_SETTINGS_SHOTS"))
            StandIn::CaptureWindow(dialog.GetHandle(), (std::string(shots) + "/general.png").c_str(), false);
        EditInputPage(dialog);
        if (std::getenv("VELK_SETTINGS_WAIT")) { StandIn::AdvanceTime(200); StandIn::PumpMessages(); }
        if (const char* shots = std::getenv("VELK_SETTINGS_SHOTS"))
            StandIn::CaptureWindow(dialog.GetHandle(), (std::string(shots) + "/input.png").c_str(), true);
        ClickControl(dialog.GetOkButton());
    });
    gui->OpenPresetSettings();
    EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
    EXPECT_EQ(title, "Corvanel's Vantrel Current Preset Settings");
    EXPECT_TRUE(centred);
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], "General");
    EXPECT_EQ(tabs[1], "Control Input");
    EXPECT_TRUE(IsWindowEnabled(host->GetHandle()));

    const SSnapshot after = Take();
    for (size_t i = 0; i < after.inputs.size(); ++i) {
        EXPECT_TRUE(after.inputs[i].IsMIDIEnabled()) << i;
        EXPECT_EQ(after.inputs[i].GetChannel(), 5) << i;
    }
    EXPECT_FALSE(after.useGlobal);
    EXPECT_EQ(after.steps, before.steps + 1);
    EXPECT_TRUE(gui->IsChangedSincePresetLoaded());
}

TEST_F(SettingsDialogProduct, CancelEscapeAndTheCloseBoxChangeNothing)
{
    core->GetConnections().GetUseGlobalInputCCSettings()->SetValue(true);
    const SSnapshot before = Take();
    const std::pair<const char*, std::function<void(CPluginSettingsDialog&)>> endings[] = {
        {"Cancel", [](CPluginSettingsDialog& d) { ClickControl(d.GetCancelButton()); }},
        {"Escape",
         [](CPluginSettingsDialog& d) {
             SetFocus(d.GetOkButton().GetHandle());
             StandIn::PressKey(VK_ESCAPE);
             StandIn::PumpMessages();
         }},
        {"close box", [](CPluginSettingsDialog& d) { PostMessageW(d.GetHandle(), WM_CLOSE, 0, 0); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        bool ran = false;
        InDialog(*gui, [&, end = end](CPluginSettingsDialog& dialog) {
            ran = true;
            EditInputPage(dialog);
            end(dialog);
        });
        gui->OpenPresetSettings();
        EXPECT_TRUE(ran);
        EXPECT_EQ(gui->GetRunningSettingsDialog(), nullptr);
        const SSnapshot after = Take();
        EXPECT_EQ(after.inputs, before.inputs);
        EXPECT_TRUE(after.useGlobal);
        EXPECT_EQ(after.steps, before.steps);
        EXPECT_FALSE(gui->IsChangedSincePresetLoaded());
    }
}
