// "SysTabControl32": a strip of tabs over a page area. A click on a tab (or
// an arrow key while it has the focus) asks the parent with TCN_SELCHANGING
// (a non-zero answer refuses), selects and tells TCN_SELCHANGE; TCM_SETCURSEL
// tells nothing. The first tab inserted into an empty control is selected.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/internal/Controls.h"

#include <algorithm>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kStripHeight = 22;
constexpr int kTabPadding = 16;

struct CTabItem
{
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
};

struct CTabState : CControlState
{
    std::vector<CTabItem> items;
    int selection = -1;
    bool focused = false;
    HIMAGELIST images = nullptr;
};

CTabState* Tabs(HWND window)
{
    return StateOf<CTabState>(window);
}

int TextWidth(HWND window, const std::u16string& text)
{
    HDC dc = GetDC(window);
    SelectObject(dc, FontOf(window));
    SIZE size{0, 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    ReleaseDC(window, dc);
    return size.cx;
}

int StripHeight(HWND window)
{
    return ScaleForWindow(window, kStripHeight);
}

int ItemWidth(HWND window, const std::u16string& text)
{
    return std::max(ScaleForWindow(window, 40), TextWidth(window, text) + ScaleForWindow(window, kTabPadding));
}

RECT ItemRect(HWND window, const CTabState& s, int index)
{
    const int two = ScaleForWindow(window, 2);
    int x = two;
    for (int i = 0; i < index; ++i)
        x += ItemWidth(window, s.items[size_t(i)].text);
    return RECT{x, two, x + ItemWidth(window, s.items[size_t(index)].text), StripHeight(window)};
}

// The strip of tabs: what a change of selection or focus redraws. The page
// area below it stays: the pages stand over it, and a redraw of the area
// would paint over them without their repainting.
void InvalidateStrip(HWND window)
{
    const RECT strip{0, 0, ControlWidth(window), StripHeight(window) + ScaleForWindow(window, 1)};
    InvalidateRect(window, &strip, TRUE);
}

void Select(HWND window, CTabState& s, int index)
{
    if (index == s.selection || index < 0 || size_t(index) >= s.items.size())
        return;
    if (NotifyParentNM(window, TCN_SELCHANGING) != 0)
        return;
    CTabState* now = Tabs(window);
    if (!now || size_t(index) >= now->items.size())
        return;
    now->selection = index;
    InvalidateStrip(window);
    NotifyParentNM(window, TCN_SELCHANGE);
}

void FillItem(CTabItem& item, const TCITEMW& in)
{
    if (in.mask & TCIF_TEXT)
        item.text = in.pszText ? std::u16string(in.pszText) : std::u16string();
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
}

void Draw(HWND window, CTabState& s, HDC dc)
{
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    DrawParentBackground(window, dc);
    const int one = ScaleForWindow(window, 1), two = ScaleForWindow(window, 2), three = ScaleForWindow(window, 3);
    const RECT body{0, StripHeight(window) - one, client.right, client.bottom};
    FillSolid(dc, body, GetSysColor(COLOR_WINDOW));
    FrameRectangle(dc, body, GetSysColor(COLOR_BTNSHADOW), one);
    for (size_t i = 0; i < s.items.size(); ++i) {
        RECT r = ItemRect(window, s, int(i));
        const bool selected = int(i) == s.selection;
        if (selected)
            r = RECT{r.left - two, r.top - two, r.right + two, r.bottom};
        FillSolid(dc, RECT{r.left, r.top, r.right, r.bottom + (selected ? one : 0)},
                  selected ? GetSysColor(COLOR_WINDOW) : RGB(240, 240, 240));
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + one}, GetSysColor(COLOR_BTNSHADOW));
        FillSolid(dc, RECT{r.left, r.top, r.left + one, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
        FillSolid(dc, RECT{r.right - one, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
        DrawTextIn(dc, FontOf(window), GetSysColor(COLOR_BTNTEXT), s.items[i].text, r,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (selected && s.focused) {
            const RECT focus{r.left + three, r.top + three, r.right - three, r.bottom - two};
            DrawFocusRect(dc, &focus);
        }
    }
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CTabState; }))
        return result;
    CTabState* s = Tabs(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    const int count = int(s->items.size());
    switch (message) {
    case TCM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        if (!in)
            return -1;
        int at = int(intptr_t(wParam));
        if (at < 0)
            return -1;
        at = std::min(at, count);
        CTabItem item;
        FillItem(item, *in);
        s->items.insert(s->items.begin() + at, std::move(item));
        if (s->selection < 0)
            s->selection = 0;
        else if (at <= s->selection)
            ++s->selection;
        InvalidateRect(window, nullptr, TRUE);
        return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        const int at = int(intptr_t(wParam));
        auto* io = reinterpret_cast<TCITEMW*>(lParam);
        if (!io || at < 0 || at >= count)
            return FALSE;
        CTabItem& item = s->items[size_t(at)];
        if (message == TCM_SETITEMW) {
            FillItem(item, *io);
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        if ((io->mask & TCIF_TEXT) && io->pszText && io->cchTextMax > 0) {
            const size_t n = std::min(item.text.size(), size_t(io->cchTextMax - 1));
            std::copy_n(item.text.begin(), n, io->pszText);
            io->pszText[n] = 0;
        }
        if (io->mask & TCIF_IMAGE)
            io->iImage = item.image;
        if (io->mask & TCIF_PARAM)
            io->lParam = item.param;
        return TRUE;
    }
    case TCM_DELETEITEM: {
        if (!EraseItem(s->items, s->selection, int(intptr_t(wParam))))
            return FALSE;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->selection = -1;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return s->selection;
    case TCM_SETCURSEL: {
        const int at = int(intptr_t(wParam));
        if (at < 0 || at >= count)
            return -1;
        const int previous = s->selection;
        s->selection = at;
        InvalidateStrip(window);
        return previous;
    }
    case TCM_GETITEMRECT: {
        const int at = int(intptr_t(wParam));
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || at < 0 || at >= count)
            return FALSE;
        *r = ItemRect(window, *s, at);
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // The page area under the strip, inside the frame (wParam: the other way).
        const int two = ScaleForWindow(window, 2), strip = StripHeight(window) + ScaleForWindow(window, 1);
        if (wParam)
            *r = RECT{r->left - two, r->top - strip, r->right + two, r->bottom + two};
        else
            *r = RECT{r->left + two, r->top + strip, r->right - two, r->bottom - two};
        return 0;
    }
    case TCM_SETIMAGELIST: {
        const HIMAGELIST previous = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Only the selected tab shows the focus.
        s->focused = message == WM_SETFOCUS;
        InvalidateStrip(window);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int i = 0; i < count; ++i) {
            const RECT r = ItemRect(window, *s, i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top - ScaleForWindow(window, 2) && p.y < r.bottom) {
                SetFocus(window);
                if (CTabState* now = Tabs(window))
                    Select(window, *now, i);
                break;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT || wParam == VK_RIGHT)
            Select(window, *s, s->selection + (wParam == VK_LEFT ? -1 : 1));
        return 0;
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
    }
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

std::vector<std::u16string> GetTabItems(HWND tab)
{
    std::vector<std::u16string> texts;
    if (CTabState* s = Tabs(tab))
        for (const CTabItem& item : s->items)
            texts.push_back(item.text);
    return texts;
}

bool ClickTab(HWND tab, int index)
{
    CTabState* s = Tabs(tab);
    if (!s || index < 0 || size_t(index) >= s->items.size())
        return false;
    Select(tab, *s, index);
    return true;
}

} // namespace Velk::Platform::Test
