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

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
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

// What a capture of the box shows, in client pixels.
struct CBoxPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
    std::vector<RECT> controls;   // the children, client pixels
    RECT ok{}, text{}, icon{};

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool InControl(int x, int y) const
    {
        for (const RECT& r : controls)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    }
    // The box of pixels in the area that differ from the colour, or empty.
    RECT Ink(const RECT& area, uint32_t background) const
    {
        RECT ink{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (At(x, y) != background)
                    ink = RECT{std::min(ink.left, LONG(x)), std::min(ink.top, LONG(y)),
                               std::max(ink.right, LONG(x + 1)), std::max(ink.bottom, LONG(y + 1))};
        return ink;
    }
};

CBoxPicture CaptureBox(HWND box, const std::string& path)
{
    CBoxPicture picture;
    // Physical pixels, as the capture has them.
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        picture.controls.push_back(r);
        if (GetDlgCtrlID(child) == IDOK)
            picture.ok = r;
        else if (GetDlgCtrlID(child) == kMessageBoxTextId)
            picture.text = r;
        else if (GetDlgCtrlID(child) == kMessageBoxIconId)
            picture.icon = r;
    }
    SetThreadDpiAwarenessContext(previous);
    EXPECT_TRUE(StandIn::CaptureWindow(box, path.c_str()));
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        picture.width = cairo_image_surface_get_width(image);
        picture.height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x]);
    }
    cairo_surface_destroy(image);
    return picture;
}

TEST_F(MessageBoxTest, TheBoxLaysOutAtTheMonitorDpi)
{
    // The modern box: the message area in the window colour over the button
    // face, an icon, the text and OK/Cancel; at 144 and 192 DPI everything
    // about 1.5 and 2 times its 96-DPI size, and the two colours covering
    // the whole client area around the controls.
    auto argb = [](int index) {
        const COLORREF c = GetSysColor(index);
        return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    const uint32_t window = argb(COLOR_WINDOW), face = argb(COLOR_BTNFACE);
    auto width = [](const RECT& r) { return int(r.right - r.left); };
    auto height = [](const RECT& r) { return int(r.bottom - r.top); };
    CBoxPicture at96;
    RECT textInk96{}, iconInk96{};
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, UINT(dpi)};
        StandIn::SetMonitors(&monitor, 1);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        CBoxPicture picture;
        Then([&] {
            picture = CaptureBox(RunningDialog(), OutputPath(std::to_string(dpi) + ".png"));
            SendMessageW(GetDlgItem(RunningDialog(), IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(RunMessageBox(nullptr, "Save the preset\nbefore loading another?", "Velk",
                                1 | 0x10 | kMessageBoxNoSound, nullptr),
                  IDOK);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::ResetMonitors();
        ASSERT_GT(picture.width, 0);
        ASSERT_EQ(picture.controls.size(), 4u) << "icon, text, OK and Cancel";

        // No band: every row around the controls is one colour, the window
        // colour down to the message area's end and the button face below.
        int areaEnd = -1;
        for (int y = 0; y < picture.height && areaEnd < 0; ++y)
            if (picture.At(0, y) != window)
                areaEnd = y;
        ASSERT_GT(areaEnd, 0);
        EXPECT_GT(areaEnd, picture.text.top) << "the message area holds the text";
        EXPECT_LT(areaEnd, picture.ok.top) << "and ends above the buttons";
        int stray = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (!picture.InControl(x, y) && picture.At(x, y) != (y < areaEnd ? window : face) && stray++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y);
        EXPECT_EQ(stray, 0) << "pixels around the controls in neither background";

        // The content scales: box, button, margins, text and icon.
        const RECT textInk = picture.Ink(picture.text, window);
        const RECT iconInk = picture.Ink(picture.icon, window);
        ASSERT_GT(width(textInk), 0) << "the text shows";
        ASSERT_GT(width(iconInk), 0) << "the icon shows";
        if (dpi == 96) {
            at96 = picture;
            textInk96 = textInk;
            iconInk96 = iconInk;
            continue;
        }
        const double f = dpi / 96.0;
        auto near = [f](int value, int value96, int slack) {
            return std::abs(value - int(std::lround(value96 * f))) <= slack;
        };
        EXPECT_PRED3(near, picture.width, at96.width, 3) << "the box's width";
        EXPECT_PRED3(near, picture.height, at96.height, 3) << "the box's height";
        EXPECT_PRED3(near, width(picture.ok), width(at96.ok), 2) << "the button's width";
        EXPECT_PRED3(near, height(picture.ok), height(at96.ok), 2) << "the button's height";
        EXPECT_PRED3(near, picture.ok.left, at96.ok.left, 2) << "the buttons' margin";
        EXPECT_PRED3(near, picture.text.left, at96.text.left, 2) << "the text's margin";
        EXPECT_PRED3(near, areaEnd, at96.ok.top - 7, 3) << "the message area";
        EXPECT_PRED3(near, height(textInk), height(textInk96), int(2 * f)) << "the text's two lines";
        EXPECT_PRED3(near, width(textInk), width(textInk96), int(4 * f)) << "the text's width";
        EXPECT_PRED3(near, width(iconInk), width(iconInk96), 2) << "the icon";
        EXPECT_PRED3(near, height(iconInk), height(iconInk96), 2) << "the icon";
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
