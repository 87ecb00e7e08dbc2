#include "gui/controls/CScrollablePane.h"

#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinControls.h"

namespace Velk::GUI::Widgets {

using Velk::Core::C2DSize;

namespace {

constexpr int32_t kKeyUp = 9;
constexpr int32_t kKeyDown = 10;
constexpr int32_t kKeyLeft = 11;
constexpr int32_t kKeyRight = 12;
constexpr int32_t kKeyPageUp = 13;
constexpr int32_t kKeyPageDown = 14;

Velk::Graphics::CColor3 WindowColor()
{
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return Velk::Graphics::CColor3{GetRValue(c), GetGValue(c), GetBValue(c)};
}

int32_t RoundHalfAway(double v)
{
    return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

bool CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (!m_pane->HasStyle(WS_VSCROLL))
        return CMouseTarget::OnMouseWheel(event);
    // A notch away from the user scrolls up by one step.
    m_pane->ScrollVertically(-event.GetDelta());
    return true;
}

bool CScrollablePane::CPaneKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case kKeyUp:
    case kKeyDown:
    case kKeyPageUp:
    case kKeyPageDown:
        if (m_pane->HasStyle(WS_VSCROLL))
            return true;
        break;
    case kKeyLeft:
    case kKeyRight:
        if (m_pane->HasStyle(WS_HSCROLL))
            return true;
        break;
    default: break;
    }
    return CKeyboardTarget::WantsKey(event);
}

bool CScrollablePane::CPaneKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    const int repeat = event.GetRepeatCount();
    switch (event.GetKeyCode()) {
    case kKeyUp: m_pane->ScrollVertically(-repeat); return true;
    case kKeyDown: m_pane->ScrollVertically(repeat); return true;
    case kKeyLeft: m_pane->ScrollHorizontally(-repeat); return true;
    case kKeyRight: m_pane->ScrollHorizontally(repeat); return true;
    case kKeyPageUp:
    case kKeyPageDown: {
        // One page per press, whatever the line step.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_pane->GetHandle(), SB_VERT, &info);
        const int page = int(info.nPage) * repeat;
        m_pane->ScrollBy(SB_VERT, event.GetKeyCode() == kKeyPageUp ? -page : page);
        return true;
    }
    default: return CKeyboardTarget::OnKeyDown(event);
    }
}

CScrollablePane::CScrollablePane()
    : m_mouse(this, CWidget::GetMouseTarget()),
      m_keyboard(this, CWidget::GetKeyboardTarget()),
      m_background(WindowColor(), true),
      m_sizeCommand(this, &CScrollablePane::UpdateScrollRanges)
{}

CScrollablePane::~CScrollablePane()
{
    SetContent(nullptr, false);
    DestroySystemObject();
}

bool CScrollablePane::HasStyle(DWORD bit) const
{
    return m_window && (DWORD(GetWindowLongW(m_window, GWL_STYLE)) & bit) != 0;
}

bool CScrollablePane::CreateUnder(IWidget* parent)
{
    m_windowDpi = 0;
    const bool created = CreateChildWindow(parent ? parent->GetHandle() : nullptr, true, false, 0);
    if (m_window) {
        m_windowDpi = Win32::GetWindowDpi(m_window);
        if (m_horizontalBar || m_verticalBar)
            ApplyScrollBarStyles();
    }
    return created;
}

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
    if (m_content)
        m_content->GetSizeChangedEvent()->RemoveListener(&m_sizeCommand);
    if (m_content.IsOwned() && m_content.Get() != content)
        m_content.Reset();
    else
        m_content.Detach();
    m_content.Set(content, owned);
    if (content) {
        content->GetSizeChangedEvent()->AddListener(&m_sizeCommand);
        content->SetParent(this);
        content->SetPosition(Velk::Core::C2DPoint(0, 0));
    }
    UpdateScrollRanges();
}

void CScrollablePane::SetHorizontalScrollBar(bool on)
{
    m_horizontalBar = on;
    ApplyScrollBarStyles();
}

void CScrollablePane::SetVerticalScrollBar(bool on)
{
    m_verticalBar = on;
    ApplyScrollBarStyles();
}

void CScrollablePane::ApplyScrollBarStyles()
{
    if (!m_window)
        return;
    Win32::SetStyleBits(m_window, WS_HSCROLL, m_horizontalBar);
    Win32::SetStyleBits(m_window, WS_VSCROLL, m_verticalBar);
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

C2DSize CScrollablePane::GetViewSize()
{
    // The widget's client size leaves the bars in (the frame the system
    // adjusts a window for has none): the part the content shows in does not.
    C2DSize size = GetClientSize();
    if (HasStyle(WS_VSCROLL))
        size.width -= GetSystemMetrics(SM_CXVSCROLL);
    if (HasStyle(WS_HSCROLL))
        size.height -= GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

void CScrollablePane::SetRanges(const C2DSize& client)
{
    if (!m_window)
        return;
    // Positions 0 to size - 1: the last page ends with the content.
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE,
                    0,
                    std::max(m_contentSize.height - 1, 0),
                    UINT(std::max(client.height, 0)),
                    0,
                    0};
    SetScrollInfo(m_window, SB_VERT, &info, TRUE);
    info.nMax = std::max(m_contentSize.width - 1, 0);
    info.nPage = UINT(std::max(client.width, 0));
    SetScrollInfo(m_window, SB_HORZ, &info, TRUE);
    // A smaller content or a larger pane can pull the positions back: the
    // content follows them.
    if (m_content) {
        SCROLLINFO position{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(m_window, SB_HORZ, &position);
        const int x = position.nPos;
        GetScrollInfo(m_window, SB_VERT, &position);
        m_content->SetPosition(Velk::Core::C2DPoint(-x, -position.nPos));
    }
}

void CScrollablePane::UpdateScrollRanges()
{
    C2DSize size;
    if (m_content)
        m_content->GetSize(size);
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    SetRanges(GetViewSize());
}

C2DSize CScrollablePane::FitToContent(const C2DSize& maxVisible)
{
    C2DSize content;
    if (m_content)
        m_content->GetSize(content);
    const bool horizontal = content.width > maxVisible.width;
    const bool vertical = content.height > maxVisible.height;
    if (horizontal != m_horizontalBar || vertical != m_verticalBar) {
        m_horizontalBar = horizontal;
        m_verticalBar = vertical;
        ApplyScrollBarStyles();
    }
    const C2DSize size(std::max(std::min(content.width, maxVisible.width), 1) +
                           (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                       std::max(std::min(content.height, maxVisible.height), 1) +
                           (horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0));
    SetSize(size);
    m_contentSize = content;
    SetRanges(GetViewSize());
    return size;
}

void CScrollablePane::ScrollVertically(int steps)
{
    if (steps != 0)
        ScrollBy(SB_VERT, steps * m_verticalStep);
}

void CScrollablePane::ScrollHorizontally(int steps)
{
    if (steps != 0)
        ScrollBy(SB_HORZ, steps * m_horizontalStep);
}

void CScrollablePane::ScrollBy(int bar, int delta)
{
    if (!m_window || delta == 0)
        return;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_window, bar, &info);
    const int old = info.nPos;
    info.fMask = SIF_POS;
    info.nPos = old + delta;
    SetScrollInfo(m_window, bar, &info, TRUE);
    info.fMask = SIF_POS;
    GetScrollInfo(m_window, bar, &info);
    if (info.nPos == old)
        return;
    const int moved = Win32::ScaleToWindow(m_window, old - info.nPos);
    ScrollWindow(m_window, bar == SB_HORZ ? moved : 0, bar == SB_VERT ? moved : 0, nullptr, nullptr);
    UpdateWindow(m_window);
}

bool CScrollablePane::PreProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider*& out)
{
    switch (event.GetMessage()) {
    case WM_SIZE: {
        const bool result = CWidget::PreProcessNativeEvent(event, out);
        if (Win32::IsDpiAwarenessActive() && m_windowDpi != 0) {
            // The logical size follows the size the window really has.
            RECT r{};
            GetWindowRect(m_window, &r);
            m_size = C2DSize(RoundHalfAway((r.right - r.left) * 96.0 / m_windowDpi),
                             RoundHalfAway((r.bottom - r.top) * 96.0 / m_windowDpi));
        }
        return result;
    }
    case WM_DPICHANGED_AFTERPARENT:
        m_windowDpi = Win32::GetWindowDpi(m_window);
        return CWidget::PreProcessNativeEvent(event, out);
    default: return CWidget::PreProcessNativeEvent(event, out);
    }
}

void CScrollablePane::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_window, bar, &info);
        const int step = bar == SB_VERT ? m_verticalStep : m_horizontalStep;
        int position = info.nPos;
        switch (LOWORD(event.GetWParam())) {
        case SB_LINEUP: position -= step; break;
        case SB_LINEDOWN: position += step; break;
        case SB_PAGEUP: position -= int(info.nPage); break;
        case SB_PAGEDOWN: position += int(info.nPage); break;
        case SB_THUMBTRACK: position = info.nTrackPos; break;
        case SB_TOP:
            if (bar == SB_VERT)
                position = info.nMin;
            break;
        case SB_BOTTOM:
            if (bar == SB_VERT)
                position = info.nMax;
            break;
        default: break;
        }
        ScrollBy(bar, position - info.nPos);
        event.SetResult(0);
        return;
    }
    case WM_SIZE:
        CWidget::HandleNativeEvent(event);
        SetRanges(GetViewSize());
        event.SetResult(0);
        return;
    case WM_DPICHANGED_AFTERPARENT:
        CWidget::HandleNativeEvent(event);
        UpdateWindow(m_window);
        return;
    default: CWidget::HandleNativeEvent(event); return;
    }
}

} // namespace Velk::GUI::Widgets
