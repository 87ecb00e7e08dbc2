// The controls' context menus, MIDI learn through the audio path and the
// set-up dialogs, on the product's window.
#include "appengine/factory/ModelLookups.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CPresetsManager.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/PluginGUIControlMenus.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/containers/IVector.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/actions/CAction.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinControls.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
using MenuCommand = CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand;
using TriggerMenuCommand = CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand;

namespace {

// One item of a popup menu as the user sees it.
struct SItem
{
    std::string label;
    bool checked = false;
    bool disabled = false;
    bool separator = false;
};

std::string Narrow(const WCHAR* text)
{
    std::string narrow;
    for (const WCHAR* c = text; *c; ++c)
        narrow += *c < 0x80 ? char(*c) : '?';
    return narrow;
}

std::string WindowText(HWND window)
{
    WCHAR buffer[256] = {};
    GetWindowTextW(window, buffer, 255);
    return Narrow(buffer);
}

// Answers the next popup menus with the given positions (-1: dismissed) and
// keeps the items of the last one.
class CMenuAnswers
{
public:
    CMenuAnswers()
    {
        m_previous = StandIn::SetMenuResponder([this](HMENU menu, HWND, POINT) {
            items.clear();
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                WCHAR label[128] = {};
                MENUITEMINFOW info {};
                info.cbSize = sizeof info;
                info.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
                info.dwTypeData = label;
                info.cch = 127;
                GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
                items.push_back({Narrow(label), (info.fState & MFS_CHECKED) != 0,
                                 (info.fState & MFS_DISABLED) != 0, (info.fType & MFT_SEPARATOR) != 0});
            }
            const int answer = answers.empty() ? -1 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer < 0 ? std::vector<int>() : std::vector<int> {answer};
        });
    }
    ~CMenuAnswers() { StandIn::SetMenuResponder(m_previous); }

    std::vector<int> answers;
    std::vector<SItem> items;

private:
    StandIn::MenuResponder m_previous;
};

class ControlSetup : public VelkPluginTest::PluginCoreFixture
{
protected:
    void SetUp() override
    {
        core = MakeCore();
        ASSERT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        host = std::make_unique<CPluginHostFrame>(*gui);
        ASSERT_TRUE(host->Open("Vantrel"));
        Settle();
    }
    void TearDown() override
    {
        host.reset();
        core.reset();
        StandIn::PumpMessages();
    }

    static void Settle()
    {
        for (int i = 0; i < 6; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }
    // A control change on a channel (1-16) through the core's MIDI input,
    // then the GUI's timers.
    void SendCC(int channel, int number, int value)
    {
        const Velk::Audio::MIDI::CMIDIEvent event(uint8_t(0xB0 | (channel - 1)), uint8_t(number), uint8_t(value), 0);
        RunBlock(*core, &event, 1, 0.0f);
        Settle();
    }
    IMIDICCSetting& Input(int i) { return *core->GetMIDIController().GetInputCCSettings().GetAt(i); }
    MenuCommand& InputMenu(int i)
    {
        const std::string id = "Show_dsp.input" + std::to_string(i) + "_ControlSetup";
        auto* command = dynamic_cast<MenuCommand*>(gui->GetControlSetupCommand(id.c_str()));
        EXPECT_NE(command, nullptr) << id;
        return *command;
    }
    static Velk::DataModel::ModelFaces::IParam* Param(CGUISetupDialogBase& dialog, const char* id)
    {
        return AE::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
            dialog.GetSkinModel().GetObjectsDictionary(), id, false);
    }
    // The text of a built control by its table order.
    static std::string ControlText(CGUISetupDialogBase& dialog, size_t index)
    {
        return index < dialog.GetBuiltControls().size() ? WindowText(dialog.GetBuiltControls()[index]->GetHandle())
                                                        : std::string("(none)");
    }

    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core;
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
};

} // namespace

TEST_F(ControlSetup, RightClickLearnFollowsTheLastControllerThroughTheAudioPathAndTheNextMessageMovesTheKnob)
{
    CMenuAnswers menus;
    IMIDICCSetting& send = Input(1);
    ASSERT_FALSE(send.IsMIDIEnabled());
    core->GetUseGlobalInputCCSettings().SetValue(true);
    menus.answers = {MenuCommand::kLearn};
    // A right click on Send Gain's value, under its knob.
    StandIn::Click(host->GetHandle(), 66, 200, StandIn::EMouseButton::Right);
    Settle();
    ASSERT_EQ(menus.items.size(), 5u) << "the right click shows Send Gain's menu";
    EXPECT_TRUE(InputMenu(1).IsLearning());
    EXPECT_TRUE(send.IsMIDIEnabled());
    EXPECT_FALSE(core->GetUseGlobalInputCCSettings().GetValue()) << "learning takes the preset off the global settings";

    SendCC(1, 20, 10);
    EXPECT_EQ(send.GetNumber(), 20);
    SendCC(3, 21, 10);
    EXPECT_EQ(send.GetType(), 0);
    EXPECT_EQ(send.GetNumber(), 21);
    EXPECT_EQ(send.GetChannel(), 3);
    const double max = core->GetInputParam(1).GetInfo().GetMax();
    SendCC(3, 21, 127);
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), max) << "the next CC 21 moves the knob";

    // "MIDI Learn" again stops learning and keeps MIDI on; "MIDI Unlearn" clears it.
    menus.answers = {MenuCommand::kLearn};
    InputMenu(1).Execute();
    EXPECT_TRUE(menus.items[MenuCommand::kLearn].checked) << "checked while learning";
    EXPECT_FALSE(InputMenu(1).IsLearning());
    EXPECT_TRUE(send.IsMIDIEnabled());
    SendCC(3, 30, 0);
    EXPECT_EQ(send.GetNumber(), 21);
    core->GetUseGlobalInputCCSettings().SetValue(true);
    menus.answers = {MenuCommand::kUnlearn};
    InputMenu(1).Execute();
    EXPECT_FALSE(menus.items[MenuCommand::kLearn].checked);
    EXPECT_FALSE(send.IsMIDIEnabled());
    EXPECT_TRUE(core->GetUseGlobalInputCCSettings().GetValue()) << "unlearning leaves the flag alone";
}

TEST_F(ControlSetup, MenusOfInputsOutputsTransportAndTriggers)
{
    CMenuAnswers menus;
    Velk::Core::TValue<bool, Velk::Core::CEventProvider> useGlobal;
    Velk::Core::CCapture capture;
    Velk::DataModel::Objects::CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, -1, 1, 0, "Level");
    Velk::Core::TCommand<CMIDICCSetting> noCommand;
    struct SCase
    {
        const char* what;
        bool output;
        bool automationShown;
        bool allControls;
        std::vector<std::string> labels;
    };
    const SCase cases[] = {
        {"input", false, true, true,
         {"MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings...", "All Controls Settings..."}},
        {"output", true, true, true,
         {"MIDI Learn", "MIDI Unlearn", "Enable Automation Output", "Control Output Settings...",
          "All Controls Output Settings..."}},
        {"play", false, false, false, {"MIDI Learn", "MIDI Unlearn", "", "Control Settings..."}},
    };
    for (const SCase& c : cases) {
        CMIDICCSetting setting(true);
        MenuCommand command(&gui->GetSkinWidget(), &setting, gui->GetLastMIDIMessageProxy(), &info, &capture, nullptr,
                            c.automationShown ? &useGlobal : nullptr, c.output, c.allControls ? &noCommand : nullptr,
                            c.automationShown);
        useGlobal.SetValue(true);
        menus.answers = {MenuCommand::kAutomation};
        command.Execute();
        ASSERT_EQ(menus.items.size(), c.labels.size()) << c.what;
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(menus.items[i].label, c.labels[i]) << c.what << " " << i;
        EXPECT_EQ(menus.items[2].separator, !c.automationShown) << c.what;
        if (c.automationShown) {
            EXPECT_TRUE(menus.items[2].checked) << c.what << ": the automation state shows";
            EXPECT_EQ(menus.items[2].disabled, !c.output) << c.what;
        }
        // Only an output's automation item acts (the stand-in's menu would
        // not offer a disabled item; the command refuses it as well).
        EXPECT_EQ(setting.IsAutomationEnabled(), !c.output) << c.what;
        EXPECT_EQ(useGlobal.GetValue(), !c.output) << c.what;
        EXPECT_FALSE(capture.IsCaptured()) << c.what << ": the menu is one closed gesture";
    }

    CMIDIActionTriggerSetting trigger;
    trigger.SetType(2);
    TriggerMenuCommand triggerMenu(&gui->GetSkinWidget(), &trigger, gui->GetLastMIDIMessageProxy(), "Tap Tempo",
                                   &capture, nullptr);
    menus.answers = {TriggerMenuCommand::kLearn};
    triggerMenu.Execute();
    ASSERT_EQ(menus.items.size(), 3u);
    EXPECT_EQ(menus.items[2].label, "Control Settings...");
    EXPECT_TRUE(trigger.IsMIDIEnabled());
    SendCC(2, 64, 1);
    EXPECT_EQ(trigger.GetType(), 0) << "a learnt Note trigger becomes CC";
    EXPECT_EQ(trigger.GetNumber(), 64);
    menus.answers = {TriggerMenuCommand::kSettings};
    triggerMenu.Execute();
    ASSERT_NE(triggerMenu.GetDialog(), nullptr);
    EXPECT_EQ(WindowText(triggerMenu.GetDialog()->GetHandle()), "\"Tap Tempo\" - MIDI Control Settings");
}

TEST_F(ControlSetup, TheSendGainDialogEditsTheSettingInPlaceAndFollowsIt)
{
    CMenuAnswers menus;
    IMIDICCSetting& send = Input(1);
    menus.answers = {MenuCommand::kSettings};
    InputMenu(1).Execute();
    Settle();
    CGUIControlSetupDialog* dialog = InputMenu(1).GetDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(WindowText(dialog->GetHandle()), "\"Send Gain\" - MIDI & Automation Input Settings");
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Enable", "MIDI"}, {"Channel", "(0-16)"}, {"CC", "(0-127)"}, {"", ""}, {"", ""}, {"", ""},
        {"Control", "Response"}, {"Control", "Min"}, {"Control", "Max"}};
    EXPECT_EQ(dialog->GetHeaderTexts(), headers);
    ASSERT_EQ(dialog->GetBuiltControls().size(), 5u) << "MIDI box, channel, number, Learn, response";

    // Defaults of the model parameters: what a reset gives.
    const auto& range = core->GetInputParam(1).GetInfo();
    const struct
    {
        const char* id;
        double min, max, value;
    } defaults[] = {{"midiEnabled", 0, 1, 0}, {"channel", 0, 16, 0},   {"number", 0, 127, 65},
                    {"curve", 0, 12, 6},      {"learn", 0, 1, 0},      {"min", range.GetMin(), range.GetMax(), range.GetMin()},
                    {"max", range.GetMin(), range.GetMax(), range.GetMax()}};
    for (const auto& d : defaults) {
        auto* param = Param(*dialog, d.id);
        ASSERT_NE(param, nullptr) << d.id;
        EXPECT_EQ(param->GetInfo().GetMin(), d.min) << d.id;
        EXPECT_EQ(param->GetInfo().GetMax(), d.max) << d.id;
        EXPECT_EQ(param->GetInfo().GetDefault(), d.value) << d.id;
    }
    EXPECT_EQ(Param(*dialog, "automationEnabled"), nullptr) << "inputs have no automation box";
    EXPECT_STREQ(CGUIControlSetupDialog::GetResponseLabel(0, false), "Fast 5");
    EXPECT_STREQ(CGUIControlSetupDialog::GetResponseLabel(0, true), "Slow 5");
    EXPECT_STREQ(CGUIControlSetupDialog::GetResponseLabel(6, true), "Linear");

    // A change made elsewhere shows at once.
    send.SetNumber(42);
    send.SetChannel(7);
    EXPECT_EQ(ControlText(*dialog, 2), "42");
    EXPECT_EQ(ControlText(*dialog, 1), "7");

    // Typed numbers parse completely or change nothing, and are clamped.
    auto* number = Param(*dialog, "number");
    for (const char* text : {"12abc", "", "x", "1e", "--3"}) {
        number->SetValueFromText(text);
        EXPECT_EQ(send.GetNumber(), 42) << "'" << text << "'";
    }
    number->SetValueFromText("300");
    EXPECT_EQ(send.GetNumber(), 127);
    number->SetValue(-5);
    EXPECT_EQ(send.GetNumber(), 0) << "a write past the range is clamped too";
    Param(*dialog, "channel")->SetValueFromText("99");
    EXPECT_EQ(send.GetChannel(), 16);
    // The range ends take the parameter's own texts, whole or not at all.
    auto* min = Param(*dialog, "min");
    const double before = send.GetMin();
    for (const char* text : {"-12abc", "-12 dBx", "dB", "nan", "inf", "- 3"}) {
        min->SetValueFromText(text);
        EXPECT_EQ(send.GetMin(), before) << "'" << text << "'";
    }
    const struct
    {
        const char* text;
        double value;
    } typed[] = {{"-12 dB", -12}, {" -6 ", -6}, {"-1e1", -10}, {"-500", range.GetMin()}};
    for (const auto& t : typed) {
        min->SetValueFromText(t.text);
        EXPECT_DOUBLE_EQ(send.GetMin(), t.value) << "'" << t.text << "'";
    }

    // A gesture in the dialog takes the preset off the global settings.
    core->GetUseGlobalInputCCSettings().SetValue(true);
    const bool midi = send.IsMIDIEnabled();
    StandIn::Click(dialog->GetBuiltControls()[0]->GetHandle(), 4, 4);
    Settle();
    EXPECT_EQ(send.IsMIDIEnabled(), !midi);
    EXPECT_FALSE(core->GetUseGlobalInputCCSettings().GetValue());

    // "Learn" follows the controllers until Escape; reopened, it is up.
    StandIn::Click(dialog->GetBuiltControls()[3]->GetHandle(), 4, 4);
    Settle();
    EXPECT_TRUE(dialog->GetMIDILearner().IsEnabled());
    SendCC(5, 33, 1);
    SendCC(6, 34, 1);
    EXPECT_EQ(ControlText(*dialog, 2), "34");
    EXPECT_EQ(ControlText(*dialog, 1), "6");
    StandIn::Click(dialog->GetBuiltControls()[0]->GetHandle(), 4, 4);
    StandIn::PressKey(VK_ESCAPE);
    Settle();
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_FALSE(dialog->GetMIDILearner().IsEnabled());
    menus.answers = {MenuCommand::kSettings};
    InputMenu(1).Execute();
    Settle();
    EXPECT_EQ(InputMenu(1).GetDialog(), dialog) << "the same dialog shows again";
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(Param(*dialog, "learn")->GetValue(), 0.0);
    EXPECT_EQ(ControlText(*dialog, 2), "34");
}

TEST_F(ControlSetup, NavigationTriggerDialogsOpenFromThePresetsMenuCentred)
{
    CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand* command =
        gui->GetMIDINavigationCommand(CAudioPluginSkinGUI::kNextPresetMIDI);
    ASSERT_NE(command, nullptr);
    gui->GetMIDINavigationAction(CAudioPluginSkinGUI::kNextPresetMIDI)->Execute();
    Settle();
    CGUIActionTriggerSetupDialog* dialog = command->GetDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(WindowText(dialog->GetHandle()), "\"Next Preset\" - MIDI Control Settings");
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Enable", "MIDI"}, {"Channel", "(0-16)"}, {"CC", "(0-127)"}, {"", ""}};
    EXPECT_EQ(dialog->GetHeaderTexts(), headers);
    EXPECT_EQ(dialog->GetBuiltControls().size(), 4u);
    EXPECT_EQ(Param(*dialog, "number")->GetInfo().GetDefault(), 65);
    EXPECT_EQ(Param(*dialog, "channel")->GetInfo().GetMin(), 0);
    EXPECT_EQ(Param(*dialog, "channel")->GetInfo().GetDefault(), 0);
}

// The dialogs edit live settings: a preset load shows in them, a skin
// reload or a disconnection closes them, and nothing outlives the settings.
TEST_F(ControlSetup, OpenDialogsFollowPresetLoadsAndCloseWithTheSkinAndTheConnection)
{
    CMenuAnswers menus;
    menus.answers = {MenuCommand::kSettings};
    InputMenu(1).Execute();
    gui->GetMIDINavigationAction(CAudioPluginSkinGUI::kPreviousBankMIDI)->Execute();
    Settle();
    CGUIControlSetupDialog* dialog = InputMenu(1).GetDialog();
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetHandle();
    ASSERT_TRUE(IsWindow(window));

    CPresetsManager& presets = core->GetPresetsManager();
    const auto& list = presets.GetFactoryPresets();
    ASSERT_GT(list.GetCount(), 0);
    Input(1).SetNumber(99);
    ASSERT_TRUE(gui->LoadPresetFile(list.GetAt(0)->GetFilePath(), "Preset"));
    Settle();
    EXPECT_TRUE(IsWindow(window)) << "a preset load keeps the dialog";
    EXPECT_EQ(ControlText(*dialog, 2), std::to_string(Input(1).GetNumber())) << "and it shows the loaded setting";
    // A setting changed on another thread (a host loading a state) reaches
    // the controls on their own thread.
    const std::string shown = ControlText(*dialog, 2);
    std::thread([this] { Input(1).SetNumber(77); }).join();
    EXPECT_EQ(ControlText(*dialog, 2), shown) << "not touched from the other thread";
    Settle();
    EXPECT_EQ(ControlText(*dialog, 2), "77");

    gui->GetAction(CAudioPluginSkinGUI::kReloadSkin).Execute();
    Settle();
    EXPECT_FALSE(IsWindow(window)) << "a skin reload closes the dialogs of the old skin";
    menus.answers = {MenuCommand::kSettings};
    InputMenu(1).Execute();
    Settle();
    ASSERT_NE(InputMenu(1).GetDialog(), nullptr);
    window = InputMenu(1).GetDialog()->GetHandle();
    HWND navigation = gui->GetMIDINavigationCommand(CAudioPluginSkinGUI::kPreviousBankMIDI)->GetDialog()->GetHandle();
    ASSERT_TRUE(IsWindow(window));
    ASSERT_TRUE(IsWindow(navigation));

    gui->SetConnections(nullptr);
    Settle();
    EXPECT_FALSE(IsWindow(window)) << "disconnecting closes every set-up dialog";
    EXPECT_FALSE(IsWindow(navigation));
    // Settings, window and core go after this; ASan watches the rest.
}

namespace {

// The text of a drop-down list's item.
std::string ListItem(HWND list, int index)
{
    WCHAR buffer[64] = {};
    SendMessageW(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    return Narrow(buffer);
}

} // namespace

TEST_F(ControlSetup, OutputAndInputFormsDifferInColumnsChannelRangeAndResponseLabels)
{
    Velk::Core::CCapture capture;
    Velk::DataModel::Objects::CParamInfo level(Velk::DataModel::Objects::kParamTypeContinuous, 0, 10, 5,
                                               "Level \"A\"");
    struct SCase
    {
        bool output;
        const char* title;
        size_t columns;
        const char* hint;
        double lowestChannel;
        const char* curve0;
        size_t controls;
    };
    const SCase cases[] = {
        {false, "\"Level \"A\"\" - MIDI & Automation Input Settings", 9, "(0-16)", 0, "Fast 5", 5},
        {true, "\"Level \"A\"\" - MIDI & Automation Output Settings", 10, "(1-16)", 1, "Slow 5", 6},
    };
    for (const SCase& c : cases) {
        CMIDICCSetting setting(false);
        setting.SetCurve(0);
        CGUIControlSetupDialog dialog(&setting, gui->GetLastMIDIMessageProxy(), &level, &capture, c.output);
        dialog.Show(false);
        ASSERT_TRUE(dialog.Create(host->GetHandle()));
        EXPECT_EQ(WindowText(dialog.GetHandle()), c.title) << "quotes in the name stand as they are";
        ASSERT_EQ(dialog.GetHeaderTexts().size(), c.columns);
        EXPECT_EQ(dialog.GetHeaderTexts()[c.output ? 2 : 1].second, c.hint);
        if (c.output) {
            EXPECT_EQ(dialog.GetHeaderTexts()[0], std::make_pair(std::string("Enable"), std::string("Autom.")));
        }
        EXPECT_EQ(Param(dialog, "automationEnabled") != nullptr, c.output);
        EXPECT_EQ(Param(dialog, "channel")->GetInfo().GetMin(), c.lowestChannel);
        EXPECT_EQ(Param(dialog, "channel")->GetInfo().GetDefault(), c.lowestChannel);
        ASSERT_EQ(dialog.GetBuiltControls().size(), c.controls);
        HWND list = dialog.GetBuiltControls().back()->GetHandle();
        EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 13);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(ListItem(list, 0), c.curve0);
        EXPECT_EQ(ListItem(list, 6), "Linear");
        // The range is the parameter's own: values past it are clamped.
        Param(dialog, "max")->SetValue(50);
        EXPECT_EQ(setting.GetMax(), 10);
        EXPECT_EQ(Param(dialog, "min")->GetInfo().GetDefault(), 0);
        EXPECT_EQ(Param(dialog, "max")->GetInfo().GetDefault(), 10);
        // Client area: the table plus a 10-pixel border on each side.
        RECT client {};
        GetClientRect(dialog.GetHandle(), &client);
        EXPECT_GT(client.right, 300) << c.title;
        EXPECT_GT(client.bottom, 40) << c.title;
    }
}

TEST_F(ControlSetup, TriggerDialogLearnsUntilEscapeAndReopensWithLearnUp)
{
    CMIDIActionTriggerSetting trigger;
    Velk::Core::CCapture capture;
    {
        CGUIActionTriggerSetupDialog dialog(&trigger, gui->GetLastMIDIMessageProxy(), "Rewind", &capture);
        dialog.Show(false);
        ASSERT_TRUE(dialog.Create(host->GetHandle()));
        dialog.SetTopMost();
        dialog.Show(true);
        Settle();
        ASSERT_EQ(dialog.GetBuiltControls().size(), 4u);
        StandIn::Click(dialog.GetBuiltControls()[3]->GetHandle(), 4, 4);
        Settle();
        EXPECT_TRUE(dialog.GetTriggerLearner().IsEnabled());
        EXPECT_FALSE(capture.IsCaptured()) << "the click was one closed gesture";
        SendCC(9, 70, 1);
        SendCC(10, 71, 1);
        EXPECT_EQ(ControlText(dialog, 1), "10");
        EXPECT_EQ(ControlText(dialog, 2), "71");
        EXPECT_EQ(trigger.GetNumber(), 71);
        Param(dialog, "number")->SetValueFromText(" 64 ");
        EXPECT_EQ(trigger.GetNumber(), 64) << "blanks around a whole number are fine";
        SetFocus(dialog.GetHandle());
        StandIn::PressKey(VK_ESCAPE);
        Settle();
        EXPECT_FALSE(dialog.IsCreated());
        EXPECT_FALSE(dialog.GetTriggerLearner().IsEnabled());
        SendCC(11, 72, 1);
        EXPECT_EQ(trigger.GetNumber(), 64) << "learning ended with the window";
        dialog.Show(false);
        ASSERT_TRUE(dialog.Create(host->GetHandle()));
        EXPECT_EQ(Param(dialog, "learn")->GetValue(), 0.0);
        EXPECT_EQ(ControlText(dialog, 2), "64");
    }
    EXPECT_EQ(trigger.GetNumber(), 64);
}

// velk-host gui: control changes into the plug-in's MIDI input and the
// set-up dialog's picture, as run.sh plays them.
TEST_F(ControlSetup, HostScriptsLearnThroughTheAudioPathAndPictureTheDialog)
{
    const std::string folder = temp.Path();
    const std::string picture = folder + "/setup.png";
    const std::string script = folder + "/learn.txt";
    std::ofstream(script) << "menu MIDI Learn\nrclick 66,200\ncc 1 20 10\ncc 1 21 10\ncc 1 21 127\nprint dsp.input1\n"
                             "menu Control Settings...\nrclick 66,200\ndialog shot "
                          << picture << "\ndialog key escape\ndialog close\n";
    const auto played = VelkTest::RunHost({"gui", folder + "/out.png", "--script", script});
    EXPECT_EQ(played.exitCode, 1) << "no dialog is left to close\n" << played.out << played.err;
    EXPECT_NE(played.out.find("dsp.input1 = 60"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("dialog \"\"Send Gain\" - MIDI & Automation Input Settings\" written to"),
              std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("error: dialog close: no dialog is open"), std::string::npos) << played.out;
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);

    for (const char* line : {"cc 0 1 2", "cc 1 128 0", "cc 1 2 3x", "dialog shot"}) {
        std::ofstream(script) << line << "\n";
        const auto bad = VelkTest::RunHost({"gui", folder + "/bad.png", "--script", script});
        EXPECT_EQ(bad.exitCode, 2) << line << "\n" << bad.err;
    }
}
