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
#include "core/containers/CCharString.h"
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace W = Velk::DataModel::GUIWidgets;
namespace fs = std::filesystem;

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

// Clicks the middle of a native control. A click that ends the dialog is
// left to its modal loop (pumped here, it would leave that loop waiting).
void ClickControl(Velk::GUI::CWidget& control, bool pump = true)
{
    RECT rect;
    GetClientRect(control.GetHandle(), &rect);
    StandIn::Click(control.GetHandle(), rect.right / 2, rect.bottom / 2);
    if (pump)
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
    int loadsWhileOpen = -1;
    std::vector<std::string> tabs;
    const int loads = gui->GetSkinLoadCount();
    InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
        title = TitleOf(dialog.GetHandle());
        tabs = Tabs(dialog);
        RECT d, h;
        GetWindowRect(dialog.GetHandle(), &d);
        GetWindowRect(host->GetHandle(), &h);
        centred = std::abs((d.left + d.right) - (h.left + h.right)) <= 2 &&
                  std::abs((d.top + d.bottom) - (h.top + h.bottom)) <= 2;
        EXPECT_FALSE(IsWindowEnabled(host->GetHandle())) << "the plug-in window waits";
        EditInputPage(dialog);
        // Every row fits: the page shows no scroll bar.
        const LONG style = GetWindowLongW(dialog.GetInputPage().GetHandle(), GWL_STYLE);
        EXPECT_FALSE(style & WS_VSCROLL);
        EXPECT_FALSE(style & WS_HSCROLL);
        EXPECT_TRUE(StandIn::CaptureWindow(dialog.GetHandle(), (temp / "input.png").c_str()));
        // A skin reload asked for meanwhile waits for the dialog.
        loadsWhileOpen = gui->GetSkinLoadCount();
        gui->ReloadSkin();
        StandIn::PumpMessages();
        loadsWhileOpen = gui->GetSkinLoadCount() - loadsWhileOpen;
        ClickControl(dialog.GetOkButton());
    });
    gui->OpenPresetSettings();
    EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
    EXPECT_EQ(loadsWhileOpen, 0);
    StandIn::PumpMessages();
    EXPECT_EQ(gui->GetSkinLoadCount(), loads + 1) << "the waiting reload ran once the dialog ended";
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

namespace {

// A core with five input parameters but three input settings, and two
// output parameters with their settings: what the output pages need.
struct STestCore
{
    STestCore() : midi({{0, 1}, {-60, 60}, {0, 10}}, {{0, 1}, {-1, 1}})
    {
        for (int i = 0; i < 5; ++i) {
            auto* param = new Velk::DataModel::Objects::CCaptureParam();
            param->GetWritableInfo().SetName(("In " + std::to_string(i)).c_str());
            param->GetWritableInfo().SetMax(10);
            if (i == 1)
                param->GetWritableInfo().SetUnit("dB");
            inputs.Add(param);
        }
        for (int i = 0; i < 2; ++i) {
            auto* param = new Velk::DataModel::Objects::CCaptureParam();
            param->GetWritableInfo().SetName(("Out " + std::to_string(i)).c_str());
            param->GetWritableInfo().SetMax(1);
            outputs.Add(param);
        }
        useGlobalInput.SetValue(false);
        useGlobalOutput.SetValue(false);
        connections.m_MIDIController = &midi;
        connections.m_InputParams = &inputs;
        connections.m_OutputParams = &outputs;
        connections.m_UseGlobalInputCCSettings = &useGlobalInput;
        connections.m_UseGlobalOutputCCSettings = &useGlobalOutput;
        connections.m_Options.SkinsEnabled = false;
    }

    CMIDIController midi;
    TSettingsVector<IParamObject, Velk::DataModel::Objects::CCaptureParam> inputs;
    TSettingsVector<IConstParamObject, Velk::DataModel::Objects::CCaptureParam> outputs;
    Flag useGlobalInput, useGlobalOutput;
    CGUIConnections connections;
};

// A dialog over copies, made as the controller makes it, its window created.
struct SDialogOverCopies
{
    explicit SDialogOverCopies(int inputs = 3, bool useGlobal = false, bool refresh = false)
    {
        for (int i = 0; i < 5; ++i) {
            params.push_back(std::make_unique<Velk::DataModel::Objects::CCaptureParam>());
            params.back()->GetWritableInfo().SetMax(1);
            views.push_back(params.back().get());
        }
        input.items.resize(size_t(inputs));
        output.items.resize(2);
        output.items[0].SetCurve(0);
        output.items[1].SetCurve(6);
        if (inputs > 0)
            input.items[0].SetCurve(0);
        useGlobalFlag.SetValue(useGlobal);
        feedback.SetValue(false);
        rate.SetValue(20);
        dialog = std::make_unique<CPluginSettingsDialog>(&message, &skin, &views, &input, &views, &output,
                                                         refresh ? &rate : nullptr, nullptr, &useGlobalFlag,
                                                         &useGlobalFlag, &feedback);
        dialog->SetSkinSettingsShown(false);
        EXPECT_TRUE(dialog->Create(nullptr));
    }
    CMIDIController midi {{}, {}};
    CMIDILastMessage message;
    Velk::DataModel::CCaptureText skin;
    std::vector<std::unique_ptr<Velk::DataModel::Objects::CCaptureParam>> params;
    std::vector<const IConstParamCapture*> views;
    CMIDICCSettingsCopy input, output;
    Flag useGlobalFlag, feedback;
    Velk::Core::TValue<double, Velk::Core::CEventProvider> rate;
    std::unique_ptr<CPluginSettingsDialog> dialog;
};

std::string Selected(Velk::GUI::CWidget& list)
{
    const int index = int(SendMessageW(list.GetHandle(), CB_GETCURSEL, 0, 0));
    const auto items = StandIn::GetComboItems(list.GetHandle());
    return index >= 0 && size_t(index) < items.size() ? Narrow(items[size_t(index)]) : "";
}

} // namespace

TEST(SettingsDialogPages, TabsExistOnlyForWhatIsHandedInAndSelectTabCountsAllThree)
{
    const HCURSOR cross = LoadCursorW(nullptr, reinterpret_cast<const WCHAR*>(IDC_CROSS));
    SetCursor(cross);
    SDialogOverCopies copies;
    EXPECT_EQ(GetCursor(), cross) << "the cursor shown before the content was built is back";
    CPluginSettingsDialog& dialog = *copies.dialog;
    EXPECT_EQ(Tabs(dialog), (std::vector<std::string> {"Control Input", "Control Output"}));
    dialog.SelectTab(2);
    EXPECT_EQ(dialog.GetTabs().GetSelection(), 1) << "without General, 2 is the second tab";
    dialog.SelectTab(1);
    EXPECT_EQ(dialog.GetTabs().GetSelection(), 0);
    dialog.SelectTab(-1);
    EXPECT_EQ(dialog.GetTabs().GetSelection(), 0);
    Velk::Core::C2DSize size;
    dialog.GetTabs().GetSize(size);
    EXPECT_EQ(size, Velk::Core::C2DSize(710, 540));
    dialog.GetInputPage().GetSize(size);
    EXPECT_EQ(size, Velk::Core::C2DSize(695, 510));
    EXPECT_EQ(dialog.GetInputPage().GetPosition(), Velk::Core::C2DPoint(5, 24));

    // The remembered state: "v" 0 and the tab.
    Velk::Serialization::CMemDataObject state;
    dialog.SelectTab(2);
    EXPECT_TRUE(dialog.SerializeTo(state));
    int v = -1, tab = -1;
    EXPECT_TRUE(state.ReadInt("v", v) && state.ReadInt("tab", tab));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(tab, 1);

    SDialogOverCopies none(0, false, true);
    EXPECT_EQ(Tabs(*none.dialog), (std::vector<std::string> {"General", "Control Output"}))
        << "a refresh rate copy gives General; no input settings, no input tab";
    EXPECT_TRUE(none.dialog->DeSerializeFrom(state));
    EXPECT_EQ(none.dialog->GetTabs().GetSelection(), 1);
}

TEST(SettingsDialogPages, InputAndOutputPagesDifferInColumnsChannelsAndResponses)
{
    SDialogOverCopies copies;
    CPluginSettingsDialog& dialog = *copies.dialog;
    ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 1));
    ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 0));
    StandIn::PumpMessages();
    struct SCase
    {
        CMIDICCSettingsPane* page;
        size_t headers;
        const char* channel;
        const char* firstResponse;
        int rows;
    } cases[] = {{&dialog.GetInputPage(), 11, "Channel/(0-16)", "Fast 5", 3},
                 {&dialog.GetOutputPage(), 12, "Channel/(1-16)", "Slow 5", 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(c.page->GetHeaderTexts().size(), c.headers);
        EXPECT_NE(std::find(c.page->GetHeaderTexts().begin(), c.page->GetHeaderTexts().end(), c.channel),
                  c.page->GetHeaderTexts().end());
        EXPECT_EQ(c.page->GetRowCount(), c.rows) << "rows = min(settings, parameters)";
        // Find the response lists: the first is the master, at "Linear".
        std::vector<Velk::GUI::CWidget*> lists;
        for (const auto& control : c.page->GetControls())
            if (dynamic_cast<W::CGUISysParamDropDownList*>(control.get()))
                lists.push_back(control.get());
        ASSERT_EQ(lists.size(), size_t(c.rows + 1));
        const auto items = StandIn::GetComboItems(lists[0]->GetHandle());
        ASSERT_EQ(items.size(), 13u);
        EXPECT_EQ(Narrow(items[0]), c.firstResponse);
        EXPECT_EQ(Narrow(items[6]), "Linear");
        EXPECT_EQ(Selected(*lists[0]), "Linear");
        EXPECT_EQ(Selected(*lists[1]), c.firstResponse) << "curve 0";
        if (c.rows > 1) {
            EXPECT_EQ(Selected(*lists[2]), "Linear") << "curve 6";
        }
    }
    // An output channel cannot go below 1; an input one takes 0.
    EXPECT_EQ(copies.output.items[0].GetChannel(), 0) << "building writes nothing";
}

TEST(SettingsDialogPages, MastersWriteEveryRowAndTypedNumbersParseCompletelyAndClamp)
{
    SDialogOverCopies copies;
    CPluginSettingsDialog& dialog = *copies.dialog;
    ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 0));
    StandIn::PumpMessages();
    const auto& controls = dialog.GetInputPage().GetControls();
    // use-global, feedback, master MIDI, master channel, master response, then rows.
    auto* masterChannel = dynamic_cast<W::CGUISysParamTextEditBox*>(controls[3].get());
    ASSERT_NE(masterChannel, nullptr);
    auto* rowChannel = dynamic_cast<W::CGUISysParamTextEditBox*>(controls[6].get());
    ASSERT_NE(rowChannel, nullptr);
    struct SCase
    {
        const char* typed;
        int channel;
    } cases[] = {{"5", 5}, {"20", 16}, {"abc", 16}, {"7x", 16}, {"-3", 0}, {"", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        masterChannel->GetControl().SetValue(c.typed);
        for (const CMIDICCSetting& setting : copies.input.items)
            EXPECT_EQ(setting.GetChannel(), c.channel);
    }
    rowChannel->GetControl().SetValue("9");
    EXPECT_EQ(copies.input.items[0].GetChannel(), 9);
    EXPECT_EQ(copies.input.items[1].GetChannel(), 0) << "a row writes only its setting";
    auto* masterMIDI = dynamic_cast<W::CGUISysParamCheckBox*>(controls[2].get());
    ASSERT_NE(masterMIDI, nullptr);
    ClickControl(*masterMIDI);
    for (const CMIDICCSetting& setting : copies.input.items)
        EXPECT_TRUE(setting.IsMIDIEnabled());
}

TEST(SettingsDialogPages, UseGlobalDisablesTheRestOfThePageFromTheStart)
{
    SDialogOverCopies copies(3, true);
    CPluginSettingsDialog& dialog = *copies.dialog;
    ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 0));
    StandIn::PumpMessages();
    const auto& controls = dialog.GetInputPage().GetControls();
    EXPECT_TRUE(IsWindowEnabled(controls[0]->GetHandle())) << "the switch itself";
    for (size_t i = 1; i < controls.size(); ++i)
        EXPECT_FALSE(IsWindowEnabled(controls[i]->GetHandle())) << i;
    ClickControl(*controls[0]);
    EXPECT_FALSE(copies.useGlobalFlag.GetValue());
    for (size_t i = 1; i < controls.size(); ++i)
        EXPECT_TRUE(IsWindowEnabled(controls[i]->GetHandle())) << i;
}

TEST(SettingsDialogPages, LearnFollowsTheLastMessageInOneRowAtATime)
{
    SDialogOverCopies copies;
    CPluginSettingsDialog& dialog = *copies.dialog;
    ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 0));
    StandIn::PumpMessages();
    std::vector<W::CGUISysParamCheckBox*> learn;
    for (const auto& control : dialog.GetInputPage().GetControls())
        if (auto* box = dynamic_cast<W::CGUISysParamCheckBox*>(control.get()); box && box->IsPushLike())
            learn.push_back(box);
    ASSERT_EQ(learn.size(), 3u);
    copies.message.Write(3, 20, 64);
    copies.message.Deliver();
    ClickControl(*learn[0]);
    EXPECT_EQ(copies.input.items[0].GetChannel(), 3) << "takes the last message at once";
    EXPECT_EQ(copies.input.items[0].GetNumber(), 20);
    ClickControl(*learn[1]);
    EXPECT_FALSE(learn[0]->IsChecked()) << "one row learns at a time";
    copies.message.Write(4, 21, 64);
    copies.message.Deliver();
    EXPECT_EQ(copies.input.items[1].GetNumber(), 21);
    EXPECT_EQ(copies.input.items[0].GetNumber(), 20) << "the released row keeps what it learned";
    // The window goes while a row learns: no message reaches the copy.
    dialog.DestroySystemObject();
    EXPECT_EQ(dialog.GetInputPage().GetLearnLinkCount(), 0u);
    copies.message.Write(5, 22, 64);
    copies.message.Deliver();
    EXPECT_EQ(copies.input.items[1].GetNumber(), 21);
}

TEST(SettingsDialogPages, GeneralPageRefreshRateParsesCompletelyAndClamps)
{
    SDialogOverCopies copies(3, false, true);
    CPluginSettingsDialog& dialog = *copies.dialog;
    W::CGUISysParamTextEditBox* edit = dialog.GetGeneralPage().GetRefreshRateEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(dialog.GetGeneralPage().GetUseGlobalCheckBox(), nullptr);
    struct SCase
    {
        const char* typed;
        double rate;
    } cases[] = {{"35", 35}, {"0", 1}, {"1000", 500}, {"abc", 500}, {"12abc", 500}, {"7.6", 7.6}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->GetControl().SetValue(c.typed);
        EXPECT_DOUBLE_EQ(copies.rate.GetValue(), c.rate);
    }
    EXPECT_STREQ(edit->GetText(), "8") << "shown as a whole number";
}

TEST(SettingsDialogPages, UseGlobalSkinDisablesThePathAndBrowse)
{
    Velk::DataModel::CCaptureText skin("/nowhere/skin.xml");
    Flag useGlobal;
    useGlobal.SetValue(true);
    CGeneralSettingsPane pane(&skin, &useGlobal, nullptr);
    Velk::GUI::CFrameWindow frame;
    frame.SetSize(Velk::Core::C2DSize(720, 540));
    pane.SetSize(Velk::Core::C2DSize(695, 510));
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(pane.CreateInWindow(&frame));
    StandIn::PumpMessages();
    ASSERT_NE(pane.GetUseGlobalCheckBox(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(pane.GetSkinPathEdit().GetHandle()));
    EXPECT_FALSE(IsWindowEnabled(pane.GetBrowseButton().GetHandle()));
    ClickControl(*pane.GetUseGlobalCheckBox());
    EXPECT_FALSE(useGlobal.GetValue());
    EXPECT_TRUE(IsWindowEnabled(pane.GetSkinPathEdit().GetHandle()));
    EXPECT_TRUE(IsWindowEnabled(pane.GetBrowseButton().GetHandle()));

    // "Browse...": skin files only, no initial file for a path that does not
    // exist; a cancel keeps the path, a choice replaces it.
    std::vector<StandIn::FileDialogRequest> requests;
    std::vector<std::string> answers = {"", "/skins/Other.xml"};
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        requests.push_back(request);
        StandIn::FileDialogAnswer answer;
        const std::string path = answers[requests.size() - 1];
        if (!path.empty()) {
            answer.kind = StandIn::FileDialogAnswer::EKind::Choose;
            answer.path = std::u16string(path.begin(), path.end());
        }
        return answer;
    });
    ClickControl(pane.GetBrowseButton());
    EXPECT_STREQ(skin.GetValue(), "/nowhere/skin.xml");
    StandIn::AdvanceTime(1000); // not a double click
    ClickControl(pane.GetBrowseButton());
    EXPECT_STREQ(skin.GetValue(), "/skins/Other.xml");
    StandIn::SetFileDialogResponder(previous);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Narrow(requests[0].file), "");
    ASSERT_GE(requests[0].filter.size(), 2u);
    EXPECT_EQ(Narrow(requests[0].filter[0]), "Skin Files (*.xml)");
    EXPECT_EQ(Narrow(requests[0].filter[1]), "*.xml");
    pane.DestroySystemObject();
    frame.DestroySystemObject();
}

TEST(SettingsDialogTestCore, OutputPageCommitsAndTheTabArgumentOverridesTheRememberedOne)
{
    STestCore core;
    CAudioPluginSkinGUI gui;
    gui.SetConnections(&core.connections);
    std::vector<std::string> tabs;
    std::string title;
    int selected = -1;
    InDialog(gui, [&](CPluginSettingsDialog& dialog) {
        tabs = Tabs(dialog);
        title = TitleOf(dialog.GetHandle());
        selected = dialog.GetTabs().GetSelection();
        const auto& controls = dialog.GetOutputPage().GetControls();
        // use-global, master automation, master MIDI, master channel, master response.
        ASSERT_GE(controls.size(), 5u);
        ClickControl(*controls[1]);
        ClickControl(*controls[2]);
        TypeInto(*controls[3], u"3");
        ClickControl(dialog.GetOkButton(), false);
    });
    gui.OpenPresetSettings(2);
    EXPECT_EQ(title, "Current Preset Settings");
    EXPECT_EQ(tabs, (std::vector<std::string> {"Control Input", "Control Output"}));
    EXPECT_EQ(selected, 1);
    auto& outputs = core.midi.GetOutputCCSettings();
    for (int i = 0; i < outputs.GetCount(); ++i) {
        EXPECT_TRUE(outputs.GetAt(i)->IsMIDIEnabled());
        EXPECT_EQ(outputs.GetAt(i)->GetChannel(), 3);
    }
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded()) << "no history: the step is skipped, the flag is not";

    // Reopened without a tab: the one it was closed on.
    InDialog(gui, [&](CPluginSettingsDialog& dialog) {
        selected = dialog.GetTabs().GetSelection();
        PostMessageW(dialog.GetHandle(), WM_CLOSE, 0, 0);
    });
    gui.OpenPresetSettings();
    EXPECT_EQ(selected, 1);
    InDialog(gui, [&](CPluginSettingsDialog& dialog) {
        selected = dialog.GetTabs().GetSelection();
        PostMessageW(dialog.GetHandle(), WM_CLOSE, 0, 0);
    });
    gui.OpenPresetSettings(1);
    EXPECT_EQ(selected, 0);
    gui.SetConnections(nullptr);
}

TEST(SettingsDialogTestCore, DisconnectingWhileTheDialogRunsEndsItAsCancel)
{
    // The core disconnects and then goes, inside the dialog's loop, with a
    // row learning its last message (ASan: nothing freed is touched).
    for (bool destroyCore : {false, true}) {
        SCOPED_TRACE(destroyCore ? "core destroyed" : "core disconnected");
        auto core = std::make_unique<STestCore>();
        auto gui = std::make_unique<CAudioPluginSkinGUI>();
        gui->SetConnections(&core->connections);
        std::vector<CMIDICCSetting> before;
        FillMIDICCSettings(before, core->midi.GetInputCCSettings());
        bool ran = false;
        InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
            ran = true;
            ASSERT_TRUE(StandIn::ClickTab(dialog.GetTabs().GetHandle(), 0));
            StandIn::PumpMessages();
            const auto& controls = dialog.GetInputPage().GetControls();
            ClickControl(*controls[2]);
            for (const auto& control : controls)
                if (auto* box = dynamic_cast<W::CGUISysParamCheckBox*>(control.get()); box && box->IsPushLike()) {
                    ClickControl(*box);
                    break;
                }
            gui->SetConnections(nullptr);
            if (destroyCore) {
                FillMIDICCSettings(before, core->midi.GetInputCCSettings());
                core.reset();
            }
        });
        gui->OpenPresetSettings();
        EXPECT_TRUE(ran);
        EXPECT_EQ(gui->GetRunningSettingsDialog(), nullptr);
        if (core) {
            std::vector<CMIDICCSetting> after;
            FillMIDICCSettings(after, core->midi.GetInputCCSettings());
            EXPECT_EQ(after, before);
        }
        EXPECT_FALSE(gui->IsChangedSincePresetLoaded());
        gui.reset();
    }
}

TEST_F(SettingsDialogProduct, TheHostClosingTheWindowEndsTheDialogAsCancel)
{
    core->GetConnections().GetUseGlobalInputCCSettings()->SetValue(true);
    const SSnapshot before = Take();
    InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
        EditInputPage(dialog);
        host->Close();
    });
    gui->OpenPresetSettings();
    EXPECT_EQ(gui->GetRunningSettingsDialog(), nullptr);
    const SSnapshot after = Take();
    EXPECT_EQ(after.inputs, before.inputs);
    EXPECT_EQ(after.steps, before.steps);
}

TEST_F(SettingsDialogProduct, VelkHostPlaysTheStepsAfterAnActionInsideTheModalDialog)
{
    const std::string page = temp / "page.png";
    std::ofstream(temp / "ok.txt") << "action OpenPresetSettings\nclick 120,15\nclick 190,155\nshot " << page
                                   << "\nclick 601,560\nprint current_preset.modified\n";
    const auto ok = VelkTest::RunHost({"gui", temp / "ok-out.png", "--script", temp / "ok.txt"});
    EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find("action: OpenPresetSettings"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("current_preset.modified = 1"), std::string::npos) << "Ok commits\n" << ok.out;
    EXPECT_GT(fs::file_size(page), 1000u);

    std::ofstream(temp / "escape.txt") << "action OpenPresetSettings\nclick 120,15\nclick 190,155\nkey escape\n"
                                          "print current_preset.modified\naction NoSuchAction\n";
    const auto escaped = VelkTest::RunHost({"gui", temp / "escape-out.png", "--script", temp / "escape.txt"});
    EXPECT_EQ(escaped.exitCode, 1) << "an unknown action\n" << escaped.out << escaped.err;
    EXPECT_NE(escaped.out.find("current_preset.modified = 0"), std::string::npos) << "Escape cancels\n" << escaped.out;
    EXPECT_NE(escaped.out.find("error: NoSuchAction: Unknown action identifier"), std::string::npos) << escaped.out;
}

TEST_F(SettingsDialogProduct, OkWithTheGlobalSettingsInUseTakesThemAndTheGlobalCommitSavesThem)
{
    IAudioPluginDefaultSettings& global = *core->GetConnections().GetDefaultSettings();
    std::vector<CMIDICCSetting> globalInputs;
    FillMIDICCSettings(globalInputs, global.GetInputCCSettings());
    ASSERT_FALSE(globalInputs.empty());
    globalInputs[0].SetNumber(33);
    CMIDICCSettingsCopy copy;
    copy.items = globalInputs;
    global.SetInputCCSettings(copy);
    global.SetMIDIFeedbackEnabled(true);
    core->GetConnections().GetUseGlobalInputCCSettings()->SetValue(true);
    Midi().SetMIDIFeedbackEnabled(false);
    const SSnapshot before = Take();

    // "Ok" without an edit: the global settings, a step, the preset changed.
    InDialog(*gui, [](CPluginSettingsDialog& dialog) { ClickControl(dialog.GetOkButton(), false); });
    gui->OpenPresetSettings();
    const SSnapshot after = Take();
    EXPECT_EQ(after.inputs[0].GetNumber(), 33);
    EXPECT_TRUE(after.feedback) << "the global feedback flag";
    EXPECT_EQ(after.steps, before.steps + 1);
    EXPECT_TRUE(gui->IsChangedSincePresetLoaded());

    // The global dialog: the refresh rate clamped, the file saved, the same
    // skin not reloaded.
    const int loads = gui->GetSkinLoadCount();
    const fs::path file = core->GetDataPath().GetGlobalSettingsPath();
    fs::remove(file);
    std::string title;
    InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
        title = TitleOf(dialog.GetHandle());
        ASSERT_NE(dialog.GetGeneralPage().GetRefreshRateEdit(), nullptr);
        dialog.GetGeneralPage().GetRefreshRateEdit()->GetControl().SetValue("1000");
        ClickControl(dialog.GetOkButton(), false);
    });
    gui->OpenGlobalSettings();
    EXPECT_EQ(title, "Corvanel's Vantrel Global Settings");
    EXPECT_DOUBLE_EQ(global.GetOutputRefreshRate(), 500.0);
    EXPECT_TRUE(fs::exists(file));
    StandIn::PumpMessages();
    EXPECT_EQ(gui->GetSkinLoadCount(), loads);
}

TEST_F(SettingsDialogProduct, TheGlobalCommitReloadsTheSkinOnlyWhenThePresetUsesTheGlobalSkin)
{
    const std::string skin = gui->GetSkinFilePath();
    // The same skin named another way: a new path as far as the settings go.
    const std::string other = (fs::path(skin).parent_path() / "." / fs::path(skin).filename()).string();
    for (bool presetUsesGlobal : {false, true}) {
        SCOPED_TRACE(presetUsesGlobal ? "preset uses the global skin" : "preset has its own skin");
        if (!presetUsesGlobal) {
            // Ticking off "Use global skin" in the preset settings.
            InDialog(*gui, [](CPluginSettingsDialog& dialog) {
                ClickControl(*dialog.GetGeneralPage().GetUseGlobalCheckBox());
                ClickControl(dialog.GetOkButton(), false);
            });
            gui->OpenPresetSettings();
            ASSERT_FALSE(gui->GetUseGlobalSkin());
        }
        gui->SetChangedSincePresetLoaded(false, false);
        StandIn::PumpMessages();
        const int loads = gui->GetSkinLoadCount();
        const int steps = core->GetHistoryManager().GetSnapshotCount();
        InDialog(*gui, [&](CPluginSettingsDialog& dialog) {
            dialog.GetGeneralPage().GetSkinPathEdit().GetTextValue()->SetValue(other.c_str());
            ClickControl(dialog.GetOkButton(), false);
        });
        gui->OpenGlobalSettings();
        StandIn::PumpMessages();
        EXPECT_EQ(gui->GetSkinLoadCount(), loads + (presetUsesGlobal ? 1 : 0));
        // The preset holds that it takes the global skin, which it still does.
        EXPECT_FALSE(gui->IsChangedSincePresetLoaded());
        if (!presetUsesGlobal) {
            EXPECT_EQ(core->GetHistoryManager().GetSnapshotCount(), steps);
        }
        Velk::Core::CCharString saved;
        core->GetConnections().GetDefaultSettings()->GetSkinFile(saved);
        EXPECT_EQ(std::string(saved.GetString()), other) << "the global settings take the path either way";
        if (!presetUsesGlobal) {
            // Back to the global skin, as it was, for the second round.
            core->GetConnections().GetDefaultSettings()->SetSkinFile(skin.c_str());
            InDialog(*gui, [](CPluginSettingsDialog& dialog) {
                ClickControl(*dialog.GetGeneralPage().GetUseGlobalCheckBox());
                ClickControl(dialog.GetOkButton(), false);
            });
            gui->OpenPresetSettings();
            StandIn::PumpMessages();
            ASSERT_TRUE(gui->GetUseGlobalSkin());
            ASSERT_EQ(gui->GetSkinFilePath(), skin);
        }
    }
}

TEST(SettingsDialogTestCore, UseGlobalWithoutGlobalSettingsKeepsThePresetsOwn)
{
    STestCore core;
    core.useGlobalInput.SetValue(true);
    core.midi.GetInputCCSettings().GetAt(0)->SetNumber(44);
    CAudioPluginSkinGUI gui;
    gui.SetConnections(&core.connections);
    InDialog(gui, [](CPluginSettingsDialog& dialog) { ClickControl(dialog.GetOkButton(), false); });
    gui.OpenPresetSettings();
    EXPECT_EQ(core.midi.GetInputCCSettings().GetAt(0)->GetNumber(), 44) << "no global copy without global settings";
    EXPECT_TRUE(core.useGlobalInput.GetValue());
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded());
    gui.SetConnections(nullptr);
}
