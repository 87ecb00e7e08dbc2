// The stand-in's controls, menus, dialogs and system dialogs: the messages
// and notifications the toolkit relies on, their painting and their answers.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinOle.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace StandIn = Velk::Platform::Test;

namespace {

constexpr COLORREF kHostColor = RGB(200, 30, 30);

struct CNotification
{
    UINT message; // WM_COMMAND or WM_NOTIFY
    int code;
    HWND from;
};

std::vector<CNotification> g_notes;
LRESULT g_notifyAnswer = 0;
std::vector<std::pair<UINT, WPARAM>> g_posted;

void FillHost(HWND window, HDC dc)
{
    RECT r{};
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(kHostColor);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: g_notes.push_back({message, HIWORD(wParam), reinterpret_cast<HWND>(lParam)}); return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        g_notes.push_back({message, int(header->code), header->hwndFrom});
        return g_notifyAnswer;
    }
    case WM_MENUCOMMAND: g_posted.emplace_back(message, wParam); return 0;
    case WM_ERASEBKGND: FillHost(window, reinterpret_cast<HDC>(wParam)); return 1;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

HINSTANCE Instance()
{
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

class StandInControlsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_notes.clear();
        g_posted.clear();
        g_notifyAnswer = 0;
        static const ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = HostProc;
            wc.hInstance = Instance();
            wc.lpszClassName = u"ControlsHost";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(atom, 0);
        InitCommonControls();
        host = CreateWindowExW(0, u"ControlsHost", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50,
                               400, 300, nullptr, nullptr, Instance(), nullptr);
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(host);
        GuiTest::TearDown();
    }

    HWND Control(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id = 7, DWORD exStyle = 0)
    {
        return CreateWindowExW(exStyle, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    }

    std::vector<int> Codes(UINT message = WM_COMMAND) const
    {
        std::vector<int> codes;
        for (const CNotification& n : g_notes)
            if (n.message == message)
                codes.push_back(n.code);
        return codes;
    }

    HWND host = nullptr;
};

TEST_F(StandInControlsTest, EditTellsEachChangeOfTheUserButNotWmSetText)
{
    HWND edit = Control(u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120, 23, 7, WS_EX_CLIENTEDGE);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    SetWindowTextW(edit, u"abc");
    EXPECT_TRUE(Codes().empty());
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, -1);
    StandIn::TypeText(u"X");
    StandIn::PumpMessages();
    StandIn::EditState state;
    ASSERT_TRUE(StandIn::GetEditState(edit, state));
    EXPECT_EQ(state.text, u"aX");
    EXPECT_EQ(state.caret, 2u);
    EXPECT_EQ(Codes(), (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE}));
    g_notes.clear();
    StandIn::PressKey(VK_HOME);
    StandIn::PressKey(VK_DELETE);
    StandIn::InjectChar(u'\u00E9');
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::GetEditState(edit, state));
    EXPECT_EQ(state.text, u"\u00E9X");
    EXPECT_EQ(Codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

    // Copy and paste go through the clipboard as UTF-16.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, 0x03, 0);
    SendMessageW(edit, EM_SETSEL, 2, 2);
    SendMessageW(edit, WM_CHAR, 0x16, 0);
    ASSERT_TRUE(StandIn::GetEditState(edit, state));
    EXPECT_EQ(state.text, u"\u00E9X\u00E9X");
    Velk::Platform::ResetClipboard();
    DestroyWindow(edit);
}

// A long proposal shown scrolled to its end, selected and typed over: what
// is typed shows from its first character, as the same text set alone does.
TEST_F(StandInControlsTest, AnEditTypedOverALongSelectedTextShowsWhatIsTypedFromItsFirstCharacter)
{
    HWND typed = Control(u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120, 23, 7, WS_EX_CLIENTEDGE);
    HWND set = Control(u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 10, 50, 120, 23, 8, WS_EX_CLIENTEDGE);
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(set, nullptr);
    SetWindowTextW(typed, u"/home/someone/Documents/Corvanel/Vantrel/Presets/User/Preset File");
    SetFocus(typed);
    SendMessageW(typed, EM_SETSEL, 0, -1);
    // Drawn with the caret at the end: scrolled there.
    ASSERT_TRUE(StandIn::CaptureWindow(typed, OutputPath("proposed.png").c_str()));
    StandIn::TypeText(u"nosuch");
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::CaptureWindow(typed, OutputPath("typed-focused.png").c_str()));
    SetWindowTextW(set, u"nosuch");
    // Neither focused: no caret, the texts alone compared.
    SetFocus(host);
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::CaptureWindow(typed, OutputPath("typed.png").c_str()));
    int differing = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 116; ++x)
            differing += StandIn::GetWindowPixel(typed, x, y) != StandIn::GetWindowPixel(set, x, y);
    EXPECT_EQ(differing, 0) << "the typed text is shown scrolled (see " << OutputPath("typed.png") << ")";
    DestroyWindow(typed);
    DestroyWindow(set);
}

TEST_F(StandInControlsTest, ButtonsClickOnReleaseInsideAndCheckBoxesToggleFirst)
{
    HWND push = Control(u"Button", WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 80, 24, 11);
    HWND check = Control(u"Button", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 50, 80, 16, 12);
    static WPARAM checkedAtNotify = 99;
    struct Watch
    {
        static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED && LOWORD(wp) == 12)
                checkedAtNotify = WPARAM(SendMessageW(reinterpret_cast<HWND>(lp), BM_GETCHECK, 0, 0));
            return HostProc(w, m, wp, lp);
        }
    };
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch::Proc));
    StandIn::Click(check, 5, 5);
    StandIn::PumpMessages();
    EXPECT_EQ(checkedAtNotify, BST_CHECKED) << "the auto check box toggles before it tells";
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));

    g_notes.clear();
    StandIn::MouseMoveTo(push, 5, 5);
    StandIn::MouseDown();
    StandIn::MouseMoveTo(host, 300, 200);
    StandIn::MouseUp();
    StandIn::PumpMessages();
    EXPECT_TRUE(Codes().empty()) << "released outside: no click";
    StandIn::AdvanceTime(1000);
    StandIn::DoubleClick(push, 5, 5);
    StandIn::PumpMessages();
    EXPECT_EQ(Codes(), (std::vector<int>{BN_CLICKED, BN_DOUBLECLICKED}));
    g_notes.clear();
    SendMessageW(push, BM_CLICK, 0, 0);
    SetFocus(push);
    StandIn::PressKey(VK_SPACE);
    StandIn::PumpMessages();
    EXPECT_EQ(Codes(), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessageW(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

    // Themed: the parent's background shows at the button's edge and beside the box.
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(push, 0, 0), Argb(kHostColor)));
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(check, 70, 8), Argb(kHostColor)));
    EXPECT_FALSE(Near(StandIn::GetWindowPixel(check, 5, 10), 0xFFFFFFFF)) << "the check mark is drawn";
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(check, 10, 10), 0xFFFFFFFF)) << "in a white box";
    StandIn::CaptureWindow(host, OutputPath("buttons.png").c_str());
    DestroyWindow(push);
    DestroyWindow(check);
}

TEST_F(StandInControlsTest, ComboBoxNotificationsFollowTheWayOfTheChange)
{
    HWND combo = Control(u"ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 120, 23, 9, WS_EX_CLIENTEDGE);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL) << "the scroll bar belongs to the list";
    RECT client;
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, 120 - 4);
    for (const char16_t* text : {u"one", u"two", u"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(Codes().empty()) << "CB_SETCURSEL tells nothing";

    ASSERT_TRUE(StandIn::ChooseComboItem(combo, 2));
    EXPECT_EQ(Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    g_notes.clear();
    ASSERT_TRUE(StandIn::CancelComboList(combo));
    EXPECT_EQ(Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    g_notes.clear();
    SetFocus(combo);
    StandIn::PressKey(VK_UP);
    StandIn::PumpMessages();
    EXPECT_EQ(Codes(), (std::vector<int>{CBN_SETFOCUS, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    WCHAR text[16];
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_EQ(std::u16string(text), u"two");
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(StandIn::GetComboItems(combo).empty());
    DestroyWindow(combo);
}

// The open list of a shown box is a popup window at the monitor's scale:
// below the box (above it near the monitor's bottom), the current item
// marked, a click on a drawn row choosing it, Escape and a click outside
// closing it unchanged, the keys and the wheel moving the mark, a long list
// scrolled to show it.
TEST_F(StandInControlsTest, TheOpenListShowsBelowTheBoxAtTheMonitorsScaleAndIsChosenWhereDrawn)
{
    for (const UINT dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        const int k = int(dpi / 96), row = 18 * k, edge = k;
        const StandIn::MonitorSpec monitor{{0, 0, 1920 * k, 1080 * k}, dpi};
        StandIn::SetMonitors(&monitor, 1);
        const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        DestroyWindow(host);
        host = CreateWindowExW(0, u"ControlsHost", u"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 400 * k,
                               300 * k, nullptr, nullptr, Instance(), nullptr);
        HWND combo = Control(u"ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10 * k, 10 * k, 120 * k, 23 * k);
        ASSERT_NE(combo, nullptr);
        for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        g_notes.clear();
        RECT box;
        GetWindowRect(combo, &box);
        const auto openList = [&] {
            StandIn::Click(combo, 110 * k, 10 * k);
            StandIn::PumpMessages();
            return StandIn::GetComboListWindow(combo);
        };
        HWND list = openList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Codes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
        RECT at;
        GetWindowRect(list, &at);
        EXPECT_EQ(at.left, box.left);
        EXPECT_EQ(at.top, box.bottom);
        EXPECT_EQ(at.right, box.right);
        EXPECT_EQ(at.bottom - at.top, 5 * row + 2 * edge);
        EXPECT_EQ(GetDpiForWindow(list), dpi);
        EXPECT_EQ(GetFocus(), combo) << "the box keeps the keys";
        int x = (at.right - at.left) - 6 * k; // right of every text
        const auto rowPixel = [&](int item) { return StandIn::GetWindowPixel(list, x, edge + item * row + row / 2); };
        EXPECT_TRUE(Near(rowPixel(1), Argb(GetSysColor(COLOR_HIGHLIGHT)))) << "the current item is marked";
        EXPECT_TRUE(Near(rowPixel(0), Argb(GetSysColor(COLOR_WINDOW))));
        StandIn::CaptureWindow(list, OutputPath("list-" + std::to_string(dpi) + ".png").c_str());

        // The mark follows the mouse; a click on a row chooses it.
        StandIn::MouseMoveTo(list, 20 * k, edge + 3 * row + row / 2);
        StandIn::PumpMessages();
        EXPECT_TRUE(Near(rowPixel(3), Argb(GetSysColor(COLOR_HIGHLIGHT))));
        EXPECT_TRUE(Near(rowPixel(1), Argb(GetSysColor(COLOR_WINDOW)))) << "framed, not filled";
        g_notes.clear();
        StandIn::MouseDown();
        StandIn::MouseUp();
        StandIn::PumpMessages();
        EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
        EXPECT_FALSE(IsWindow(list));
        EXPECT_EQ(GetCapture(), nullptr);

        // Keys and the wheel move the mark; Escape and a click outside undo it.
        for (const bool escape : {true, false}) {
            list = openList();
            ASSERT_NE(list, nullptr);
            StandIn::PressKey(VK_DOWN);
            StandIn::PumpMessages();
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
            StandIn::Wheel(WHEEL_DELTA);
            StandIn::Wheel(WHEEL_DELTA);
            StandIn::PumpMessages();
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
            EXPECT_TRUE(Near(rowPixel(2), Argb(GetSysColor(COLOR_HIGHLIGHT))));
            g_notes.clear();
            if (escape) {
                StandIn::PressKey(VK_ESCAPE);
            } else {
                StandIn::Click(host, 300 * k, 200 * k);
            }
            StandIn::PumpMessages();
            EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP})) << escape;
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3) << escape;
            EXPECT_FALSE(IsWindow(list));
        }

        // Near the monitor's bottom it opens above the box; forty items
        // scroll, the keys keep the mark in view and a drawn row is chosen.
        SetWindowPos(host, nullptr, 50, (1080 - 100) * k, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < 40; ++i) {
            const std::u16string text = u"Item " + std::u16string(1, char16_t(u'A' + i / 10)) +
                                        std::u16string(1, char16_t(u'0' + i % 10));
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        GetWindowRect(combo, &box);
        list = openList();
        ASSERT_NE(list, nullptr);
        GetWindowRect(list, &at);
        EXPECT_EQ(at.bottom, box.top);
        EXPECT_EQ(at.bottom - at.top, 30 * row + 2 * edge);
        StandIn::PressKey(VK_END);
        StandIn::PumpMessages();
        x -= 12 * k; // left of the scroll bar
        EXPECT_TRUE(Near(rowPixel(29), Argb(GetSysColor(COLOR_HIGHLIGHT)))) << "the last item, scrolled into the last row";
        StandIn::CaptureWindow(list, OutputPath("long-" + std::to_string(dpi) + ".png").c_str());
        g_notes.clear();
        StandIn::Click(list, 20 * k, edge + 27 * row + row / 2);
        StandIn::PumpMessages();
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 37);
        EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
        DestroyWindow(combo);
        SetThreadDpiAwarenessContext(previous);
    }
    StandIn::ResetMonitors();
}

// CB_SHOWDROPDOWN opens the popup too; a hidden box keeps its list as state,
// and a box destroyed while open takes its list along.
TEST_F(StandInControlsTest, TheListOfAHiddenBoxIsStateOnlyAndGoesWithItsBox)
{
    HWND combo = Control(u"ComboBox", WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 120, 23);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    EXPECT_TRUE(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0));
    HWND list = StandIn::GetComboListWindow(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetCapture(), list);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    DestroyWindow(combo);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetCapture(), nullptr);

    combo = Control(u"ComboBox", WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 120, 23);
    ShowWindow(combo, SW_HIDE);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(StandIn::IsComboListOpen(combo));
    EXPECT_EQ(StandIn::GetComboListWindow(combo), nullptr);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(StandIn::IsComboListOpen(combo));
    DestroyWindow(combo);
}

TEST_F(StandInControlsTest, TabClicksAskTheParentFirst)
{
    HWND tab = Control(u"SysTabControl32", WS_TABSTOP, 10, 10, 300, 200);
    ASSERT_NE(tab, nullptr);
    TCITEMW item{TCIF_TEXT | TCIF_IMAGE, 0, 0, const_cast<WCHAR*>(u"General"), 0, -1, 0};
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";
    item.pszText = const_cast<WCHAR*>(u"Input");
    SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(StandIn::GetTabItems(tab), (std::vector<std::u16string>{u"General", u"Input"}));
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(Codes(WM_NOTIFY).empty());

    g_notifyAnswer = 1;
    ASSERT_TRUE(StandIn::ClickTab(tab, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1) << "refused by TCN_SELCHANGING";
    g_notifyAnswer = 0;
    g_notes.clear();
    RECT r;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    StandIn::Click(tab, r.left + 5, r.top + 5);
    StandIn::PumpMessages();
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<int>{int(TCN_SELCHANGING), int(TCN_SELCHANGE)}));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
    DestroyWindow(tab);
}

TEST_F(StandInControlsTest, TooltipShowsAfterTheInitialDelayWhileActive)
{
    HWND tool = Control(u"Static", 0, 10, 10, 100, 30);
    HWND tip = CreateWindowExW(0, u"tooltips_class32", nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, host, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(GetWindowLongW(tip, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), host);
    TTTOOLINFOW info{sizeof(TTTOOLINFOW),
                     TTF_IDISHWND | TTF_TRANSPARENT,
                     tool,
                     reinterpret_cast<UINT_PTR>(tool),
                     {},
                     nullptr,
                     const_cast<WCHAR*>(u"No text"),
                     0,
                     nullptr};
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    info.uFlags = 0;
    info.lpszText = const_cast<WCHAR*>(u"first line\nsecond line");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 4096);
    MSG move{tool, WM_MOUSEMOVE, 0, 0, 0, {0, 0}, 0};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    StandIn::TooltipState state;
    ASSERT_TRUE(StandIn::GetTooltipState(tip, state));
    EXPECT_FALSE(state.showing);
    StandIn::AdvanceTime(GetDoubleClickTime());
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::GetTooltipState(tip, state));
    EXPECT_TRUE(state.showing);
    EXPECT_EQ(state.shownText, u"first line\nsecond line");
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT r;
    GetClientRect(tip, &r);
    EXPECT_GT(r.bottom, 2 * 12) << "two lines";
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    ASSERT_TRUE(StandIn::GetTooltipState(tip, state));
    EXPECT_FALSE(state.showing);
    EXPECT_FALSE(IsWindowVisible(tip));
    DestroyWindow(tip);
    DestroyWindow(tool);
}

TEST_F(StandInControlsTest, PopupMenusAreAnsweredByTheResponder)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    const MENUINFO byPosition{sizeof(MENUINFO), MIM_STYLE, MNS_NOTIFYBYPOS, 0, nullptr, 0, 0};
    SetMenuInfo(menu, &byPosition);
    SetMenuInfo(sub, &byPosition);
    auto add = [](HMENU m, const char16_t* text, UINT id, HMENU opens = nullptr) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | (opens ? MIIM_SUBMENU : 0);
        info.wID = id;
        info.hSubMenu = opens;
        info.dwItemData = id * 10;
        info.dwTypeData = const_cast<WCHAR*>(text);
        InsertMenuItemW(m, UINT(GetMenuItemCount(m)), TRUE, &info);
    };
    add(menu, u"A", 1);
    add(menu, u"More", 2, sub);
    add(sub, u"B", 3);
    add(sub, u"C", 4);
    EnableMenuItem(sub, 0, MF_BYPOSITION | MF_GRAYED);

    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 10, 10, 0, host, nullptr)) << "dismissed without responder";
    std::vector<std::vector<int>> answers{{1, 1}, {1, 0}, {7}};
    size_t next = 0;
    POINT seen{};
    auto previous = StandIn::SetMenuResponder([&](HMENU, HWND owner, POINT p) {
        EXPECT_EQ(owner, host);
        seen = p;
        return answers[next++];
    });
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 30, 40, 0, host, nullptr));
    EXPECT_EQ(seen.x, 30);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, host, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(msg.lParam), sub);
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, host, nullptr)) << "a greyed item is not chosen";
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, host, nullptr)) << "nor one that does not exist";
    EXPECT_FALSE(PeekMessageW(&msg, host, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE));
    StandIn::SetMenuResponder(previous);

    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_STATE | MIIM_STRING;
    WCHAR text[8];
    info.dwTypeData = text;
    info.cch = 8;
    ASSERT_TRUE(GetMenuItemInfoW(sub, 0, TRUE, &info));
    EXPECT_EQ(info.dwItemData, 30u);
    EXPECT_NE(info.fState & MFS_GRAYED, 0u);
    EXPECT_EQ(std::u16string(text), u"B");
    EXPECT_TRUE(DestroyMenu(menu)) << "the sub-menu goes with it";
    EXPECT_FALSE(IsMenu(sub));
}

TEST_F(StandInControlsTest, AcceleratorsTranslateCtrlKeysIntoCommands)
{
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 16200}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', 16201}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    StandIn::SetThreadKeyDown(VK_CONTROL, true);
    MSG msg{host, WM_KEYDOWN, 'S', 0, 0, {0, 0}, 0};
    EXPECT_EQ(TranslateAcceleratorW(host, table, &msg), 1);
    EXPECT_EQ(Codes(), (std::vector<int>{1}));
    StandIn::SetThreadKeyDown(VK_CONTROL, false);
    EXPECT_EQ(TranslateAcceleratorW(host, table, &msg), 0) << "without Ctrl";
    DestroyAcceleratorTable(table);
}

// A dialog template as the message box builds one: a static and two
// buttons; with a point size, the template names its font.
std::vector<uint8_t> SmallTemplate(WORD pointSize = 0)
{
    std::vector<uint8_t> bytes;
    auto put = [&](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    };
    auto word = [&](WORD w) { put(&w, 2); };
    auto text = [&](const char16_t* t) { put(t, (std::char_traits<char16_t>::length(t) + 1) * 2); };
    auto align = [&] {
        while (bytes.size() % 4)
            bytes.push_back(0);
    };
    const DLGTEMPLATE header{0x90C80880 | (pointSize ? DS_SETFONT : 0), 0, 3, 0, 0, 150, 60};
    put(&header, sizeof(header));
    word(0);
    word(0);
    text(u"Caption");
    if (pointSize) {
        word(pointSize);
        text(u"DejaVu Sans");
    }
    struct Item
    {
        DWORD style;
        short x, y, cx, cy;
        WORD id, atom;
        const char16_t* text;
    };
    for (const Item& item :
         {Item{0x50000000, 5, 5, 140, 10, 1001, 0x82, u"Message"}, Item{0x50010001, 20, 30, 50, 14, 1, 0x80, u"OK"},
          Item{0x50010000, 80, 30, 50, 14, 2, 0x80, u"Cancel"}}) {
        align();
        const DLGITEMTEMPLATE t{item.style, 0, item.x, item.y, item.cx, item.cy, item.id};
        put(&t, sizeof(t));
        word(0xFFFF);
        word(item.atom);
        text(item.text);
        word(0);
    }
    return bytes;
}

std::vector<std::pair<UINT, WPARAM>> g_dialogLog;

INT_PTR SmallDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG || message == WM_COMMAND)
        g_dialogLog.emplace_back(message, wParam);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(StandInControlsTest, DialogsFromTemplatesTakeTabReturnAndEscape)
{
    g_dialogLog.clear();
    const std::vector<uint8_t> bytes = SmallTemplate();
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), host,
                                             SmallDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    RECT client;
    GetClientRect(dialog, &client);
    const LONG units = GetDialogBaseUnits();
    EXPECT_EQ(client.right, MulDiv(150, LOWORD(units), 4));
    ASSERT_EQ(g_dialogLog.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(g_dialogLog[0].second), GetDlgItem(dialog, 1)) << "the first tab stop";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    auto key = [&](int vk) {
        StandIn::PressKey(vk);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    };
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 2));
    g_dialogLog.clear();
    key(VK_RETURN);
    key(VK_ESCAPE);
    ASSERT_EQ(g_dialogLog.size(), 2u);
    EXPECT_EQ(LOWORD(g_dialogLog[0].second), 2) << "Return presses the focused button";
    EXPECT_EQ(LOWORD(g_dialogLog[1].second), IDCANCEL);
    StandIn::CaptureWindow(dialog, OutputPath("dialog.png").c_str());
    DestroyWindow(dialog);
}

TEST_F(StandInControlsTest, DialogUnitsAndTheTemplateFontFollowTheDialogDpi)
{
    // A per-monitor-aware dialog is laid out at its monitor's DPI; an unaware
    // one in 96-DPI units whatever the monitor.
    const std::vector<uint8_t> bytes = SmallTemplate(9);
    for (const int dpi : {96, 144, 192})
        for (const bool aware : {true, false}) {
            SCOPED_TRACE(testing::Message() << dpi << " DPI, " << (aware ? "per-monitor aware" : "unaware"));
            const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, UINT(dpi)};
            StandIn::SetMonitors(&monitor, 1);
            SetThreadDpiAwarenessContext(aware ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
                                               : DPI_AWARENESS_CONTEXT_UNAWARE);
            const HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                                           nullptr, SmallDialogProc, 0);
            ASSERT_NE(dialog, nullptr);
            const int own = aware ? dpi : 96;
            EXPECT_EQ(GetDpiForWindow(dialog), UINT(own));
            const LONG units = GetDialogBaseUnits();
            RECT client{}, ok{};
            GetClientRect(dialog, &client);
            GetClientRect(GetDlgItem(dialog, 1), &ok);
            // An unaware dialog's client size comes back through the 96-DPI
            // view of its frame: within a pixel.
            const int slack = aware ? 0 : 1;
            EXPECT_NEAR(client.right, MulDiv(150, LOWORD(units) * own, 4 * 96), slack);
            EXPECT_NEAR(client.bottom, MulDiv(60, HIWORD(units) * own, 8 * 96), slack);
            EXPECT_EQ(ok.right, MulDiv(50, LOWORD(units) * own, 4 * 96));
            EXPECT_EQ(ok.bottom, MulDiv(14, HIWORD(units) * own, 8 * 96));
            LOGFONTW font{};
            ASSERT_EQ(GetObjectW(reinterpret_cast<HANDLE>(SendMessageW(GetDlgItem(dialog, 1), WM_GETFONT, 0, 0)),
                                 sizeof(font), &font),
                      int(sizeof(font)));
            EXPECT_EQ(font.lfHeight, -MulDiv(9, own, 72)) << "the template's font";
            DestroyWindow(dialog);
        }
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    StandIn::ResetMonitors();
}

TEST_F(StandInControlsTest, DrawTextMeasuresWrappedLines)
{
    HDC dc = GetDC(host);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(dc, u"one line", -1, &r, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
    const LONG oneLine = r.right;
    r = RECT{0, 0, oneLine - 1, 0};
    EXPECT_EQ(DrawTextW(dc, u"one line\nok", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
    EXPECT_LT(r.right, oneLine) << "the widest line";
    r = RECT{0, 0, 1000, 0};
    DrawTextW(dc, u"a\tb", -1, &r, DT_CALCRECT | DT_EXPANDTABS);
    RECT spaced{0, 0, 1000, 0};
    DrawTextW(dc, u"a       b", -1, &spaced, DT_CALCRECT);
    EXPECT_EQ(r.right, spaced.right) << "tabs stop every eight characters";
    r = RECT{0, 0, 1000, 0};
    DrawTextW(dc, u"&Yes", -1, &r, DT_CALCRECT);
    RECT plain{0, 0, 1000, 0};
    DrawTextW(dc, u"Yes", -1, &plain, DT_CALCRECT);
    EXPECT_EQ(r.right, plain.right) << "the prefix is not drawn";
    ReleaseDC(host, dc);
}

TEST_F(StandInControlsTest, FileDialogsRecordTheirRequestAndTakeTheAnswer)
{
    StandIn::FileDialogRequest seen;
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        seen = request;
        return StandIn::FileDialogAnswer{StandIn::FileDialogAnswer::EKind::Choose, u"/tmp/x/take.preset", 0};
    });
    WCHAR file[520] = u"start";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = file;
    ofn.nMaxFile = 520;
    ofn.lpstrFilter = u"Presets\0*.preset\0All\0*.*\0";
    ofn.nFilterIndex = 2;
    ofn.Flags = OFN_FILEMUSTEXIST;
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.file, u"start");
    EXPECT_EQ(seen.filter, (std::vector<std::u16string>{u"Presets", u"*.preset", u"All", u"*.*"}));
    EXPECT_EQ(std::u16string(file), u"/tmp/x/take.preset");
    EXPECT_EQ(ofn.nFileOffset, 7);
    ofn.nMaxFile = 10;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    StandIn::SetFileDialogResponder(nullptr);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled";
    StandIn::SetFileDialogResponder(previous);
}

std::vector<COLORREF> g_hookColors;

UINT_PTR ColorHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_COMMAND)
        if (const auto* cc = static_cast<const CHOOSECOLORW*>(GetPropW(dialog, MAKEINTRESOURCEW(0xA000))))
            g_hookColors.push_back(cc->rgbResult);
    return 0;
}

TEST_F(StandInControlsTest, ColorDialogDrivesTheHookThroughItsProperty)
{
    g_hookColors.clear();
    auto previous = StandIn::SetColorDialogResponder([](const StandIn::ColorDialogRequest& request) {
        EXPECT_EQ(request.initial, RGB(1, 2, 3));
        return StandIn::ColorDialogAnswer{{RGB(10, 0, 0), RGB(20, 0, 0)}, true};
    });
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{sizeof(cc), host, nullptr, RGB(1, 2, 3), custom, CC_RGBINIT | CC_ENABLEHOOK, 0, ColorHook, nullptr};
    EXPECT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(g_hookColors, (std::vector<COLORREF>{RGB(10, 0, 0), RGB(20, 0, 0)}));
    EXPECT_EQ(cc.rgbResult, RGB(20, 0, 0));
    StandIn::SetColorDialogResponder(previous);
}

int BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

TEST_F(StandInControlsTest, FolderBrowserRecordsTheSelectionItWasAskedFor)
{
    StandIn::FolderBrowserRequest seen;
    StandIn::FolderBrowserAnswer answer{StandIn::FolderBrowserAnswer::EKind::Choose, u"/data/Sons\u00E9"};
    auto previous = StandIn::SetFolderBrowserResponder([&](const StandIn::FolderBrowserRequest& request) {
        seen = request;
        return answer;
    });
    const char16_t* initial = u"/home/\u00E9t\u00E9";
    BROWSEINFOW bi{host,
                   nullptr,
                   nullptr,
                   nullptr,
                   BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE,
                   BrowseCallback,
                   reinterpret_cast<LPARAM>(initial),
                   0};
    ITEMIDLIST* item = SHBrowseForFolderW(&bi);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(seen.selectionSet);
    EXPECT_TRUE(seen.selectionWide);
    EXPECT_EQ(seen.selectionText, initial);
    WCHAR path[kMaxShellPath];
    EXPECT_TRUE(SHGetPathFromIDListW(item, path));
    EXPECT_EQ(std::u16string(path), answer.path);
    CoTaskMemFree(item);
    answer.kind = StandIn::FolderBrowserAnswer::EKind::Virtual;
    item = SHBrowseForFolderW(&bi);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListW(item, path));
    CoTaskMemFree(item);
    StandIn::SetFolderBrowserResponder(previous);
}

TEST_F(StandInControlsTest, ScrollBarsKeepTheirPositionInRangeAndScrollWindowMovesChildren)
{
    HWND pane = Control(u"Static", WS_VSCROLL, 10, 10, 200, 100, 3, WS_EX_CLIENTEDGE);
    HWND child =
        CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 400, pane, nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 400, 96, 0, 0};
    SetScrollInfo(pane, SB_VERT, &info, TRUE);
    info.fMask = SIF_POS;
    info.nPos = 1000;
    EXPECT_EQ(SetScrollInfo(pane, SB_VERT, &info, TRUE), 400 - 96 + 1);
    EXPECT_EQ(GetScrollPos(pane, SB_VERT), 305);
    ScrollWindow(pane, 0, -60, nullptr, nullptr);
    RECT r;
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(pane, &p);
    EXPECT_EQ(p.y, -60);
    StandIn::CaptureWindow(host, OutputPath("scroll.png").c_str());
    DestroyWindow(pane);
}

TEST_F(StandInControlsTest, EdgesOfControlsPartlyOutsideTheirWindowStayInItsPixels)
{
    // Frames reach past the top-level window's pixels on every side; only
    // what lies inside is drawn, and the host around it keeps its colour.
    RECT client{};
    GetClientRect(host, &client);
    const int w = client.right, h = client.bottom;
    HWND below = Control(u"Edit", ES_AUTOHSCROLL, 20, h - 6, 120, 60, 7, WS_EX_CLIENTEDGE);
    HWND right = Control(u"Edit", ES_AUTOHSCROLL, w - 6, 40, 80, 23, 8, WS_EX_CLIENTEDGE);
    HWND above = Control(u"Edit", ES_AUTOHSCROLL, -8, -12, 100, 40, 9, WS_EX_CLIENTEDGE);
    ASSERT_TRUE(below && right && above);
    StandIn::PumpMessages();
    const uint32_t shadow = Argb(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(host, 30, h - 6), shadow)) << "the top edge of the one below";
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(host, w - 6, 50), shadow)) << "the left edge of the one on the right";
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(host, 91, 10), Argb(GetSysColor(COLOR_BTNHIGHLIGHT))))
        << "the right edge of the one above";
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(host, 200, h - 1), Argb(kHostColor)));
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(host, w - 10, 100), Argb(kHostColor)));
    int strays = 0; // rows of the window's pixels follow each other: a frame run past one lands on the next
    HDC dc = GetDC(host);
    for (int y = 38; y < 66; ++y)
        for (int x = 0; x < 60; ++x)
            strays += GetPixel(dc, x, y) != kHostColor;
    ReleaseDC(host, dc);
    EXPECT_EQ(strays, 0);
}

} // namespace
