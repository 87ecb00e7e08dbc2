// Events made from Win32 messages, key filters and the standard input targets.
#include "gui/core/CKeyEventsManager.h"
#include "gui/core/IWidget.h"
#include "gui/core/InputTargets.h"
#include "gui/core/Win32Events.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinOle.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/TestWindowClass.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
namespace StandIn = Velk::Platform::Test;

namespace {

CWin32NativeEvent Message(UINT message, WPARAM wParam, LPARAM lParam = 0, HWND window = nullptr)
{
    return CWin32NativeEvent(window, message, wParam, lParam);
}

TEST(EventsTest, WheelDeltasAreWholeNotchesTowardZero)
{
    const struct
    {
        int delta;
        int notches;
    } cases[] = {{-120, -1}, {60, 0}, {-60, 0}, {240, 2}, {-359, -2}, {120, 1}};
    for (const auto& c : cases) {
        auto native = Message(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta));
        EXPECT_EQ(CWin32MouseWheelEvent(native).GetDelta(), c.notches) << c.delta;
    }
}

TEST(EventsTest, KeyEventsGiveCodesAndUTF8Text)
{
    auto down = Message(WM_KEYDOWN, VK_RETURN, MAKELPARAM(3, 0x1C));
    const CWin32KeyEvent key(down);
    EXPECT_EQ(key.GetKeyCode(), 1);
    EXPECT_EQ(key.GetText(), nullptr);
    EXPECT_EQ(key.GetCharacter(), char(0xFF));
    EXPECT_EQ(key.GetRepeatCount(), 3);

    auto e = Message(WM_CHAR, 0xE9);
    const CWin32KeyEvent accented(e);
    EXPECT_EQ(accented.GetKeyCode(), 0);
    ASSERT_NE(accented.GetText(), nullptr);
    EXPECT_EQ(std::strlen(accented.GetText()), 2u);
    EXPECT_STREQ(accented.GetText(), "\xC3\xA9");
    EXPECT_EQ(accented.GetCharacter(), char(0xE9));
}

TEST(EventsTest, HalvesOfASurrogatePairNeverGiveBrokenText)
{
    HWND window = reinterpret_cast<HWND>(intptr_t(0x1000));
    auto high = Message(WM_CHAR, 0xD83D, 1, window);
    auto low = Message(WM_CHAR, 0xDE00, 1, window);
    EXPECT_STREQ(CWin32KeyEvent(high).GetText(), "") << "waits for the second half";
    EXPECT_STREQ(CWin32KeyEvent(low).GetText(), "\xF0\x9F\x98\x80") << "U+1F600 whole";
    auto plain = Message(WM_CHAR, 'x', 1, window);
    EXPECT_STREQ(CWin32KeyEvent(plain).GetText(), "x");
    EXPECT_STREQ(CWin32KeyEvent(low).GetText(), "") << "a second half alone gives nothing";
    auto other = Message(WM_CHAR, 0xDE00, 1, reinterpret_cast<HWND>(intptr_t(0x2000)));
    EXPECT_STREQ(CWin32KeyEvent(high).GetText(), "");
    EXPECT_STREQ(CWin32KeyEvent(other).GetText(), "") << "halves of different windows do not pair";
}

TEST(EventsTest, MouseButtonsComeFromTheKeyState)
{
    const struct
    {
        WPARAM state;
        bool left, right, middle, extra, any;
    } cases[] = {
        {MK_LBUTTON, true, false, false, false, true},   {MK_RBUTTON, false, true, false, false, true},
        {MK_MBUTTON, false, false, true, false, true},   {MK_XBUTTON1, false, false, false, true, true},
        {MK_XBUTTON2, false, false, false, true, true},  {MK_SHIFT | MK_CONTROL, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto native = Message(WM_MOUSEMOVE, c.state, MAKELPARAM(-3, 7));
        const CWin32MouseEvent e(native);
        EXPECT_EQ(e.IsButtonDown(kButtonLeft), c.left) << c.state;
        EXPECT_EQ(e.IsButtonDown(kButtonRight), c.right) << c.state;
        EXPECT_EQ(e.IsButtonDown(kButtonMiddle), c.middle) << c.state;
        EXPECT_EQ(e.IsButtonDown(kButtonExtra), c.extra) << c.state;
        EXPECT_EQ(e.IsAnyButtonDown(), c.any) << c.state;
        EXPECT_FALSE(e.IsButtonDown(7));
        EXPECT_EQ(e.GetPosition(), C2DPoint(-3, 7)) << "signed words";
    }
}

TEST(EventsTest, OleKeyStateBitTwentyIsAlt)
{
    const CDragDropMouseEvent alt(MK_ALT, C2DPoint(4, 5));
    EXPECT_TRUE(alt.IsModifierDown(kModifierAlt));
    EXPECT_FALSE(alt.IsButtonDown(kButtonExtra));
    EXPECT_FALSE(alt.IsAnyButtonDown());
    const CDragDropMouseEvent buttons(MK_LBUTTON | MK_CONTROL | 0x40, C2DPoint(4, 5));
    EXPECT_TRUE(buttons.IsButtonDown(kButtonLeft));
    EXPECT_TRUE(buttons.IsButtonDown(kButtonExtra));
    EXPECT_TRUE(buttons.IsModifierDown(kModifierCtrl));
    EXPECT_FALSE(buttons.IsModifierDown(kModifierAlt));
    EXPECT_FALSE(buttons.IsModifierDown(kModifierCmd));
    EXPECT_EQ(buttons.GetNativeEvent().GetMessage(), 0u);
    const Private::CTranslatedMouseEvent moved(buttons, C2DPoint(10, -5));
    EXPECT_EQ(moved.GetPosition(), C2DPoint(14, 0));
    EXPECT_TRUE(moved.IsModifierDown(kModifierCtrl));
}

class EventsWindowTest : public Velk::Test::GuiTest
{
};

TEST_F(EventsWindowTest, PositionsAndSizesAreLogicalAtTheWindowDpi)
{
    const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 144}};
    StandIn::SetMonitors(monitors, 1);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    static const ATOM atom = VelkTest::RegisterTestWindowClass(u"Velk::Test::Plain", DefWindowProcW);
    ASSERT_NE(atom, 0);
    HWND w = CreateWindowExW(0, u"Velk::Test::Plain", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                             nullptr);
    auto move = Message(WM_MOUSEMOVE, 0, MAKELPARAM(150, 75), w);
    EXPECT_EQ(CWin32MouseEvent(move).GetPosition(), C2DPoint(100, 50));
    auto size = Message(WM_SIZE, 0, MAKELPARAM(300, 151), w);
    EXPECT_EQ(CWin32SizeEvent(size).GetSize(), Velk::Core::C2DSize(200, 101));
    DestroyWindow(w);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    StandIn::ResetMonitors();
}

TEST_F(EventsWindowTest, ModifiersFollowTheThreadKeyState)
{
    auto native = Message(WM_LBUTTONDOWN, MK_LBUTTON);
    const CWin32MouseEvent e(native);
    EXPECT_FALSE(e.IsModifierDown(kModifierShift));
    StandIn::SetThreadKeyDown(VK_SHIFT, true);
    StandIn::SetThreadKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(e.IsModifierDown(kModifierShift));
    EXPECT_TRUE(e.IsModifierDown(kModifierCtrl));
    EXPECT_FALSE(e.IsModifierDown(kModifierCmd));
    auto wheel = Message(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_TRUE(CWin32MouseWheelEvent(wheel).IsModifierDown(kModifierShift));
}

struct CFilter : IKeyEventFilter
{
    explicit CFilter(int32_t code) : code(code) {}
    bool Accepts(const IKeyEvent& event) const override { return event.GetKeyCode() == code; }
    int32_t code;
};

struct CKeyListener : Velk::Core::TIArgCommand<const IKeyEvent&>
{
    void Execute(const IKeyEvent& event) override { heard.push_back(event.GetKeyCode()); }
    std::vector<int32_t> heard;
};

TEST(EventsTest, KeyFiltersGetProvidersOfTheirOwn)
{
    CKeyEventsManager manager;
    const CFilter returnKey(1), escapeKey(4);
    auto* provider = manager.GetKeyEvents(&returnKey);
    EXPECT_EQ(manager.GetKeyEvents(&returnKey), provider);
    EXPECT_NE(manager.GetKeyEvents(&escapeKey), provider);
    CKeyListener listener, anyListener;
    provider->AddListener(&listener);
    manager.GetKeyEvents(nullptr)->AddListener(&anyListener);
    auto ret = Message(WM_KEYDOWN, VK_RETURN);
    auto esc = Message(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(manager.Accepts(CWin32KeyEvent(ret)));
    EXPECT_TRUE(manager.Accepts(CWin32KeyEvent(esc))) << "the null filter takes everything";
    EXPECT_EQ(manager.GetFilterCount(), 2u) << "the escape provider had nobody and went";
    manager.Notify(CWin32KeyEvent(ret));
    manager.Notify(CWin32KeyEvent(esc));
    EXPECT_EQ(listener.heard, (std::vector<int32_t>{1}));
    EXPECT_EQ(anyListener.heard, (std::vector<int32_t>{1, 4}));
    provider->RemoveListener(&listener);
    manager.GetKeyEvents(nullptr)->RemoveListener(&anyListener);
    EXPECT_FALSE(manager.Accepts(CWin32KeyEvent(ret)));
    EXPECT_EQ(manager.GetFilterCount(), 0u) << "a filter that lost its last listener goes at the next key";
    EXPECT_EQ(manager.GetKeyEvents(&returnKey)->GetListenerCount(), 0);
}

// A control's answer to WM_GETDLGCODE.
struct CDialogCodes : IWindowProc
{
    LRESULT codes = 0;
    void CallDefaultWindowProc(INativeEvent& event) override
    {
        event.SetResult(event.GetMessage() == WM_GETDLGCODE ? codes : 0);
    }
};

TEST(EventsTest, NativeKeyboardTargetsWantWhatTheControlAsksFor)
{
    const struct
    {
        LRESULT codes;
        UINT message;
        WPARAM key;
        bool wanted;
    } cases[] = {
        {DLGC_WANTALLKEYS, WM_KEYDOWN, VK_ESCAPE, true},
        {DLGC_HASSETSEL, WM_KEYDOWN, VK_RETURN, false},
        {DLGC_HASSETSEL, WM_KEYDOWN, VK_ESCAPE, false},
        {DLGC_HASSETSEL, WM_KEYDOWN, VK_TAB, false},
        {DLGC_HASSETSEL | DLGC_WANTTAB, WM_KEYDOWN, VK_TAB, true},
        {DLGC_HASSETSEL, WM_KEYDOWN, VK_F1, true},
        {DLGC_WANTCHARS, WM_CHAR, 'a', true},
        {0, WM_CHAR, 'a', false},
        {DLGC_DEFPUSHBUTTON, WM_KEYDOWN, VK_RETURN, true},
        {DLGC_BUTTON, WM_KEYDOWN, VK_SPACE, true},
        {0, WM_KEYDOWN, VK_SPACE, false},
        {DLGC_WANTARROWS, WM_KEYDOWN, VK_LEFT, true},
        {DLGC_WANTARROWS, WM_KEYDOWN, VK_F1, false},
    };
    CDialogCodes control;
    CNativeKeyboardTarget target(&control);
    for (const auto& c : cases) {
        control.codes = c.codes;
        auto native = Message(c.message, c.key);
        EXPECT_EQ(target.WantsKey(CWin32KeyEvent(native)), c.wanted) << c.codes << " " << c.key;
    }
}

TEST(EventsTest, ForwardingTargetsWithoutInnerSwallowEverything)
{
    CMouseTarget mouse;
    CKeyboardTarget keys;
    auto native = Message(WM_LBUTTONDOWN, MK_LBUTTON);
    const CWin32MouseEvent e(native);
    EXPECT_FALSE(mouse.OnButtonDown(e));
    EXPECT_FALSE(mouse.OnClick(e));
    EXPECT_FALSE(mouse.KeepsMouseDrag());
    EXPECT_FALSE(keys.WantsKey(CWin32KeyEvent(native)));
    EXPECT_FALSE(keys.OnSetFocus(Private::CEvent(native)));
}

} // namespace
