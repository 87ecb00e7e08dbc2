// The framework's own message box and the drop-down dialog, run modally with
// scripted input.
#include "gui/dialogs/CDropDownDialog.h"
#include "gui/windows/MessageBox.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LightTestWidgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

std::u16string WindowText(HWND window)
{
    WCHAR buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

// The box or dialog that runs: the window that holds the focus, or its
// top-level ancestor.
HWND RunningDialog()
{
    HWND focus = GetFocus();
    while (focus && (GetWindowLongPtrW(focus, GWL_STYLE) & WS_CHILD))
        focus = GetParent(focus);
    return focus;
}

void Then(std::function<void()> step, const char* what = "step")
{
    StandIn::AddModalStep(std::move(step), what);
}

void ClickButton(int id)
{
    Then([id] { SendMessageW(GetDlgItem(RunningDialog(), id), BM_CLICK, 0, 0); }, "click");
}

class MessageBoxTest : public Velk::Test::GuiTest
{
protected:
    CMessageBoxDescription Describe(int labels)
    {
        CMessageBoxDescription description;
        description.text = "Load failed";
        description.caption = "Velk";
        for (int i = 0; i < labels; ++i)
            description.labels[i] = kLabels[i];
        description.labelCount = labels;
        return description;
    }

    static constexpr const char* kLabels[4] = {"Retry", "Skip\nthis", "Skip all", "Stop"};
};

TEST_F(MessageBoxTest, LabelsAnswerTheirIndex)
{
    for (int i = 0; i < 4; ++i) {
        Then([i] {
            const HWND box = RunningDialog();
            ASSERT_TRUE(box);
            EXPECT_EQ(WindowText(GetDlgItem(box, 24)), u"Skip this") << "a line break in a label shows as a space";
            EXPECT_EQ(WindowText(box), u"Velk");
            SendMessageW(GetDlgItem(box, 23 + i), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(ShowMessageBox(Describe(4)), i);
        EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
    }

    // A fifth label is not shown; without labels the box has OK.
    CMessageBoxDescription five = Describe(4);
    five.labelCount = 5;
    Then([] {
        EXPECT_FALSE(GetDlgItem(RunningDialog(), 27));
        EXPECT_TRUE(GetDlgItem(RunningDialog(), 26));
        SendMessageW(GetDlgItem(RunningDialog(), 26), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(ShowMessageBox(five), 3);
    ClickButton(IDOK);
    EXPECT_EQ(ShowMessageBox(Describe(0)), 0);
}

TEST_F(MessageBoxTest, EscapeAnswersByButtonSet)
{
    struct Case
    {
        uint32_t style;
        bool labels;
        int answer;
    } cases[] = {{0, false, IDOK}, {1, false, IDCANCEL}, {2, false, -1}, {3, false, IDCANCEL},
                 {4, false, -1},   {0, true, -1}};
    for (const Case& c : cases) {
        CMessageBoxParameters parameters;
        parameters.customButtons = c.labels ? "A\nB" : nullptr;
        Then([] { StandIn::PressKey(VK_ESCAPE); }, "Escape");
        EXPECT_EQ(RunMessageBox(nullptr, "Text", "Caption", c.style | kMessageBoxNoSound, &parameters), c.answer)
            << "set " << c.style << (c.labels ? " with labels" : "");
    }
    // Through the front-end, Escape on labels is no label.
    Then([] { StandIn::PressKey(VK_ESCAPE); }, "Escape");
    EXPECT_EQ(ShowMessageBox(Describe(2)), -1);
}

TEST_F(MessageBoxTest, TimeOutAnswersMinusOne)
{
    CMessageBoxDescription description = Describe(2);
    description.timeoutSeconds = 3;
    description.severity = 2;
    const uint64_t start = StandIn::GetTime();
    EXPECT_EQ(ShowMessageBox(description), -1);
    EXPECT_EQ(StandIn::GetTime() - start, 3000u) << "the box waits its time-out on the clock";
}

TEST_F(MessageBoxTest, CountDownPressesTheDefaultButton)
{
    CMessageBoxParameters parameters;
    parameters.countdownSeconds = 2;
    Then([] {
        // The second button is the default one and counts down.
        StandIn::AdvanceTime(1000);
        StandIn::PumpMessages();
        EXPECT_EQ(WindowText(GetDlgItem(RunningDialog(), IDNO)), u"&No = 2");
    });
    const int answer = RunMessageBox(nullptr, "Save?", "Velk", 4 | 0x100 | kMessageBoxNoSound, &parameters);
    EXPECT_EQ(unsigned(answer), unsigned(IDNO) | 0x80000000u);
}

TEST_F(MessageBoxTest, HelpAndReportKeepTheBoxOpen)
{
    StandIn::ClearWinHelpCalls();
    std::string reported;
    CMessageBoxParameters parameters;
    parameters.helpContext = 42;
    parameters.report = [](const char* text, void* data) { *static_cast<std::string*>(data) = text; };
    parameters.reportData = &reported;
    Then([] {
        SendMessageW(GetDlgItem(RunningDialog(), kMessageBoxHelpId), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(RunningDialog(), kMessageBoxReportId), BM_CLICK, 0, 0);
        EXPECT_TRUE(RunningDialog()) << "help and report leave the box open";
        SendMessageW(GetDlgItem(RunningDialog(), IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(RunMessageBox(nullptr, "Crashed", "Velk", kMessageBoxHelp | kMessageBoxNoSound, &parameters), IDOK);
    EXPECT_EQ(reported, "Crashed");
    const std::vector<std::string> calls = StandIn::GetWinHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(".hlp|1|42"), std::string::npos) << calls[0];
}

TEST_F(MessageBoxTest, CheckBoxAddsItsBitToTheAnswer)
{
    Then([] {
        SendMessageW(GetDlgItem(RunningDialog(), kMessageBoxCheckBoxId), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(RunningDialog(), IDYES), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(RunMessageBox(nullptr, "Go on?", "Velk", 4 | kMessageBoxDontAskAgain | kMessageBoxNoSound, nullptr),
              IDYES | int(kMessageBoxDontAskAgain));
}

TEST_F(MessageBoxTest, CtrlCCopiesCaptionTextAndButtonsAsBytesAndUtf16)
{
    Velk::Platform::ResetClipboard();
    Then([] {
        StandIn::KeyDown(VK_CONTROL);
        StandIn::PressKey('C');
        StandIn::KeyUp(VK_CONTROL);
    }, "Ctrl+C");
    Then([] { StandIn::PressKey('X'); }, "another key");
    ClickButton(24);
    CMessageBoxDescription description = Describe(2);
    description.text = "Caf\xC3\xA9 failed";
    EXPECT_EQ(ShowMessageBox(description), 1);

    const std::string dashes = "---------------------------\r\n";
    const std::string expected =
        dashes + "Velk\r\n" + dashes + "Caf\xC3\xA9 failed\r\n" + dashes + "Retry   Skip this   \r\n" + dashes;
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(narrow);
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), expected);
    GlobalUnlock(narrow);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))),
              u"---------------------------\r\nVelk\r\n---------------------------\r\nCaf\u00e9 failed\r\n"
              u"---------------------------\r\nRetry   Skip this   \r\n---------------------------\r\n");
    GlobalUnlock(wide);
    CloseClipboard();
    Velk::Platform::ResetClipboard();
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndStaysForTheOuterLoop)
{
    CFrameWindow owner;
    ASSERT_TRUE(owner.Create(nullptr));
    CMessageBoxDescription description = Describe(2);
    description.parent = owner.GetHandle();
    Then([&] {
        EXPECT_FALSE(IsWindowEnabled(owner.GetHandle())) << "the parent is disabled while the box runs";
        PostQuitMessage(7);
    }, "quit");
    EXPECT_EQ(ShowMessageBox(description), -1);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    owner.DestroySystemObject();
}

TEST_F(MessageBoxTest, TheDefaultLookFollowsTheFocusedButton)
{
    // OK and Cancel, OK the default: the border goes with the focus among
    // push buttons and back to OK when no button has it.
    constexpr COLORREF kDefaultBorder = RGB(0, 120, 215);
    auto isDefault = [](HWND button) { return (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };
    auto border = [](HWND button, int dpi) {
        RECT r{};
        GetClientRect(button, &r);
        const uint32_t p = StandIn::GetWindowPixel(button, MulDiv(1, dpi, 96), r.bottom / 2);
        return p == (0xFF000000u | uint32_t(GetRValue(kDefaultBorder)) << 16 | uint32_t(GetGValue(kDefaultBorder)) << 8 |
                     GetBValue(kDefaultBorder));
    };
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, UINT(dpi)};
        StandIn::SetMonitors(&monitor, 1);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        const std::string prefix = std::to_string(dpi);
        Then([&] {
            const HWND box = RunningDialog();
            const HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
            ASSERT_TRUE(ok && cancel);
            EXPECT_EQ(GetFocus(), ok);
            EXPECT_TRUE(isDefault(ok));
            EXPECT_TRUE(border(ok, dpi));
            EXPECT_FALSE(border(cancel, dpi));
            StandIn::PressKey(VK_TAB);
        });
        Then([&] {
            const HWND box = RunningDialog();
            const HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
            EXPECT_EQ(GetFocus(), cancel);
            EXPECT_TRUE(isDefault(cancel));
            EXPECT_FALSE(isDefault(ok));
            EXPECT_TRUE(StandIn::CaptureWindow(box, OutputPath(prefix + "-cancel.png").c_str()));
            EXPECT_TRUE(border(cancel, dpi)) << "the focused Cancel looks like the default button";
            EXPECT_FALSE(border(ok, dpi)) << "OK does not any more";
            EXPECT_EQ(LOWORD(uintptr_t(SendMessageW(box, DM_GETDEFID, 0, 0))), IDOK) << "the default is still OK";
            // Focus off the buttons: OK looks like the default again.
            SetFocus(nullptr);
            EXPECT_TRUE(isDefault(ok));
            EXPECT_FALSE(isDefault(cancel));
            EXPECT_TRUE(border(ok, dpi));
            SetFocus(cancel);
            EXPECT_TRUE(border(cancel, dpi));
            SetFocus(ok);
            EXPECT_TRUE(border(ok, dpi));
            EXPECT_FALSE(border(cancel, dpi));
            EXPECT_TRUE(StandIn::CaptureWindow(box, OutputPath(prefix + "-ok.png").c_str()));
            SendMessageW(cancel, BM_CLICK, 0, 0);
        });
        EXPECT_EQ(RunMessageBox(nullptr, "Save the preset?", "Velk", 1 | kMessageBoxNoSound, nullptr), 2);
        EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::ResetMonitors();
    }
}

TEST_F(MessageBoxTest, SystemModalErrorUsesThePlainSystemBox)
{
    std::u16string seen;
    auto previous = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string&, UINT) {
        seen = text;
        return IDOK;
    });
    EXPECT_EQ(RunMessageBox(nullptr, "Disk full", "Velk", 0x1010 | kMessageBoxNoSound, nullptr), IDOK);
    EXPECT_EQ(seen, u"Disk full");
    StandIn::SetMessageBoxResponder(previous);
}

class DropDownDialogTest : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        LightGuiTest::SetUp();
        ASSERT_TRUE(owner.Create(nullptr));
        dialog.SetMessage("Choose a plug-in");
        dialog.AddChoice("Delay");
        dialog.AddChoice("Reverb");
        dialog.AddChoice("Chorus");
        dialog.SetTitle("Plug-ins");
    }

    void TearDown() override
    {
        dialog.DestroySystemObject();
        owner.DestroySystemObject();
        GuiTest::TearDown();
    }

    bool RunWith(std::function<void()> step, int& index)
    {
        EXPECT_TRUE(dialog.Create(owner.GetHandle()));
        Then(std::move(step));
        return dialog.Run(index);
    }

    CFrameWindow owner;
    Dialogs::CDropDownDialog dialog;
};

TEST_F(DropDownDialogTest, OkWithoutTouchingTheListGivesTheFirstChoice)
{
    int index = -5;
    EXPECT_TRUE(RunWith(
        [&] {
            EXPECT_FALSE(IsWindowEnabled(owner.GetHandle()));
            EXPECT_EQ(StandIn::GetComboItems(dialog.GetChoiceList().GetHandle()),
                      (std::vector<std::u16string>{u"Delay", u"Reverb", u"Chorus"}));
            EXPECT_TRUE(dialog.GetChoiceList().HasFocus());
            EXPECT_TRUE(dialog.GetOkButton().IsDefault());
            EXPECT_TRUE(StandIn::CaptureWindow(dialog.GetHandle(), OutputPath("dialog.png").c_str()));
            StandIn::Click(dialog.GetOkButton().GetHandle(), 5, 5);
        },
        index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
}

TEST_F(DropDownDialogTest, ReturnClicksTheDefaultOk)
{
    int index = -5;
    EXPECT_TRUE(RunWith(
        [&] {
            StandIn::ChooseComboItem(dialog.GetChoiceList().GetHandle(), 1);
            StandIn::PressKey(VK_RETURN);
        },
        index));
    EXPECT_EQ(index, 1);
}

TEST_F(DropDownDialogTest, EscapeCancelsWithoutIndex)
{
    int index = -5;
    EXPECT_FALSE(RunWith([] { StandIn::PressKey(VK_ESCAPE); }, index));
    EXPECT_EQ(index, -1);
}

TEST_F(DropDownDialogTest, QuitEndsTheDialogAndStaysForTheOuterLoop)
{
    int index = -5;
    EXPECT_FALSE(RunWith([] { PostQuitMessage(3); }, index));
    EXPECT_EQ(index, -1);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
}

TEST_F(DropDownDialogTest, CancelKeepsTheChangedIndex)
{
    int index = -5;
    EXPECT_FALSE(RunWith(
        [&] {
            StandIn::ChooseComboItem(dialog.GetChoiceList().GetHandle(), 2);
            StandIn::Click(dialog.GetCancelButton().GetHandle(), 5, 5);
        },
        index));
    EXPECT_EQ(index, 2);

    // The dialog runs again with its list filled afresh.
    EXPECT_TRUE(RunWith(
        [&] {
            EXPECT_EQ(StandIn::GetComboItems(dialog.GetChoiceList().GetHandle()).size(), 3u);
            StandIn::Click(dialog.GetOkButton().GetHandle(), 5, 5);
        },
        index));
    EXPECT_EQ(index, 0);
}

TEST_F(DropDownDialogTest, LayoutPutsTheListOverTheButtonRow)
{
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    const C2DPoint list = dialog.GetChoiceList().GetPosition();
    const C2DPoint ok = dialog.GetOkButton().GetPosition();
    const C2DPoint cancel = dialog.GetCancelButton().GetPosition();
    const C2DPoint message = dialog.GetMessageWidget().GetPosition();
    C2DSize listSize, client = dialog.GetClientSize();
    dialog.GetChoiceList().GetSize(listSize);
    EXPECT_EQ(list.x, 20);
    EXPECT_EQ(listSize.width, client.width - 40) << "the list spans the inner width";
    EXPECT_EQ(message.y, 10);
    C2DSize messageSize;
    dialog.GetMessageWidget().GetSize(messageSize);
    EXPECT_GT(messageSize.width, 60);
    EXPECT_GT(messageSize.height, 8);
    EXPECT_EQ(message.x, (client.width - messageSize.width) / 2) << "the message is centred";
    EXPECT_EQ(list.y, 10 + messageSize.height + 5);
    EXPECT_EQ(ok.y, list.y + listSize.height + 10) << "the empty group adds one more spacing";
    EXPECT_EQ(cancel.x, ok.x + 75 + 10);
    EXPECT_EQ(cancel.x + 75, client.width - 20) << "the buttons are right-aligned";
    EXPECT_EQ(client.height, ok.y + 23 + 10);
}

TEST_F(DropDownDialogTest, EmptyListConfirmsWithoutIndex)
{
    Dialogs::CDropDownDialog empty;
    ASSERT_TRUE(empty.Create(owner.GetHandle()));
    Then([&] { StandIn::Click(empty.GetOkButton().GetHandle(), 5, 5); });
    int index = -5;
    EXPECT_TRUE(empty.Run(index));
    EXPECT_EQ(index, -1);

    // Without a window Run returns at once.
    EXPECT_FALSE(empty.Run(index));
    EXPECT_EQ(index, -1);
}

} // namespace
