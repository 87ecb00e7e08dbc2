#include "gui/core/CWidgetBase.h"

#include "graphics/images/CCursor.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/core/ReflectedMessages.h"
#include "gui/core/Win32Events.h"
#include "gui/dragdrop/CWin32DragDropHelper.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

using Win32::kReflectedColorEdit;
using Win32::kReflectedColorStatic;
using Win32::kReflectedCommand;
using Win32::kReflectedNotify;

LRESULT WidgetSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWidgetBase* widget = GetWidgetOfWindow(window);
    if (!widget || widget->GetHandle() != window)
        return DefWindowProcW(window, message, wParam, lParam);
    CWin32NativeEvent event(window, message, wParam, lParam);
    return DispatchNativeEvent(*widget, event);
}

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.right > out.left && out.bottom > out.top;
}

// Every descendant, each before its own children.
void SendToDescendants(HWND window, UINT message)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        SendMessageW(child, message, 0, 0);
        SendToDescendants(child, message);
    }
}

} // namespace

CWidgetBase* GetWidgetOfWindow(HWND window)
{
    return static_cast<CWidgetBase*>(Win32::GetObjectProperty(window, Win32::EWindowProperty::Widget));
}

// CWidgetRoot

CWidgetRoot::~CWidgetRoot()
{
    m_destroying.Notify();
}

void CWidgetRoot::SetCursor(const ICursor* cursor)
{
    m_cursor.reset(cursor ? cursor->Clone() : nullptr);
}

C2DPoint CWidgetRoot::GetPositionInRoot()
{
    C2DPoint p = m_position;
    if (m_lightParent) {
        const C2DPoint offset = m_lightParent->GetPositionInRoot();
        p.x += offset.x;
        p.y += offset.y;
    }
    return p;
}

// Events targets

void CNativeWidgetEventsHandler::OnSize(const ISizeEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
}

void CNativeWidgetEventsHandler::OnMove(const IPositionEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
}

void CNativeWidgetEventsHandler::OnEnable(const IEnableEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
}

void CNativeWidgetEventsHandler::OnEvent(const IEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
}

void CNativeWidgetEventsHandler::OnDestroy(const IEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
}

void CWidgetEventsTarget::OnSize(const ISizeEvent& event)
{
    if (m_inner)
        m_inner->OnSize(event);
}

void CWidgetEventsTarget::OnMove(const IPositionEvent& event)
{
    if (m_inner)
        m_inner->OnMove(event);
}

void CWidgetEventsTarget::OnEnable(const IEnableEvent& event)
{
    if (m_inner)
        m_inner->OnEnable(event);
}

void CWidgetEventsTarget::OnEvent(const IEvent& event)
{
    if (m_inner)
        m_inner->OnEvent(event);
}

bool CWidgetEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    return !m_inner || m_inner->OnCreate(event);
}

void CWidgetEventsTarget::OnDestroy(const IEvent& event)
{
    if (m_inner)
        m_inner->OnDestroy(event);
}

void CWidgetEventsTarget::OnRootChanged(const IEvent& event)
{
    if (m_inner)
        m_inner->OnRootChanged(event);
}

// CWidgetBase

CWidgetBase::CWidgetBase()
    : m_timers(this), m_drawer(this), m_recursiveDrawer(this), m_updateCommand(this, &CWidgetBase::RunUpdate),
      m_eventsHandler(this)
{
    m_drawer.Connect();
}

CWidgetBase::~CWidgetBase()
{
    // The widget sees no WM_DESTROY of its own window from here on.
    const HWND window = m_window;
    DetachWindow();
    if (window && IsWindow(window))
        DestroyWindow(window);
    m_dragDrop.reset();
}

bool CWidgetBase::IsChild() const
{
    return m_window && Win32::IsChildWindow(m_window);
}

C2DSize CWidgetBase::ReadWindowSize() const
{
    return Win32::GetSizeOfWindow(m_window, true);
}

void CWidgetBase::Attach(HWND window)
{
    if (!window)
        return;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WidgetSubclassProc)));
    if (previous != &WidgetSubclassProc)
        m_previousProc = previous;
    Win32::SetObjectProperty(window, Win32::EWindowProperty::Widget, this);
    std::atomic_ref<HWND>(m_window).store(window);
    m_lastOwner = GetOwnerHandle();
    m_lastParent = GetParent(window);
    m_invoker.SetWindow(window);
    m_size = ReadWindowSize();
    if (IsChild()) {
        C2DPoint p = Win32::GetPosition(window);
        if (m_lightParent) {
            const C2DPoint offset = m_lightParent->GetPositionInRoot();
            p.x -= offset.x;
            p.y -= offset.y;
        }
        m_position = p;
    } else {
        m_position = C2DPoint();
    }
    m_trackedDpi = IsChild() && Win32::IsPerMonitorDpiAware() ? int32_t(Win32::GetWindowDpi(window)) : 0;
    if (m_dragDrop)
        m_dragDrop->SetWindow(window);
}

void CWidgetBase::DetachWindow()
{
    if (!m_window)
        return;
    if (IsWindow(m_window)) {
        if (m_previousProc)
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        Win32::RemoveObjectProperty(m_window, Win32::EWindowProperty::Widget);
    }
    if (m_dragDrop)
        m_dragDrop->SetWindow(nullptr);
    std::atomic_ref<HWND>(m_window).store(nullptr);
    m_previousProc = nullptr;
    m_invoker.SetWindow(nullptr);
    m_invoker.Clear();
}

void CWidgetBase::CallDefaultWindowProc(INativeEvent& event)
{
    if (!m_window || event.GetHandle() != m_window) {
        event.SetResult(0);
        return;
    }
    event.SetResult(m_previousProc ? CallWindowProcW(m_previousProc, m_window, event.GetMessage(), event.GetWParam(),
                                                     event.GetLParam())
                                   : DefWindowProcW(m_window, event.GetMessage(), event.GetWParam(),
                                                    event.GetLParam()));
}

void CWidgetBase::ProcessNativeEvent(INativeEvent& event)
{
    Velk::Core::CEventProvider* out = nullptr;
    if (PreProcessNativeEvent(event, out))
        HandleNativeEvent(event);
    PostProcessNativeEvent(event, out);
}

void CWidgetBase::HandleNativeEvent(INativeEvent& event)
{
    CallDefaultWindowProc(event);
}

bool CWidgetBase::PreProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider*& out)
{
    out = nullptr;
    const UINT message = event.GetMessage();
    const WPARAM wParam = event.GetWParam();
    const LPARAM lParam = event.GetLParam();
    switch (message) {
    case WM_CREATE:
        m_trackedDpi = IsChild() && Win32::IsPerMonitorDpiAware() ? int32_t(Win32::GetWindowDpi(m_window)) : 0;
        break;
    case WM_DESTROY:
        // What is pending runs now; the window takes no more.
        m_invoker.Flush();
        m_updateScheduled = false;
        break;
    case WM_MOVE: {
        // The event tells the client origin. A child with a frame (an edit's
        // client edge) is placed by its window origin, so that is the one
        // stored: re-placing the child at a DPI change must not move it by
        // its frame each time.
        C2DPoint p = IsChild() ? Win32::GetPosition(m_window) : CWin32PositionEvent(event).GetPosition();
        if (m_lightParent) {
            const C2DPoint offset = m_lightParent->GetPositionInRoot();
            p.x -= offset.x;
            p.y -= offset.y;
        }
        m_position = p;
        break;
    }
    case WM_SIZE:
        m_size = ReadWindowSize();
        out = &m_sizeChanged;
        break;
    case WM_ENABLE: {
        const bool enabled = wParam == 1;
        if (enabled != m_enabled) {
            m_enabled = enabled;
            out = &m_enableChanged;
        }
        break;
    }
    case WM_SETCURSOR:
        if (ICursor* shown = GetCursor()) {
            HCURSOR cursor = shown->GetHandle();
            if (cursor != ::GetCursor())
                ::SetCursor(cursor);
            event.SetResult(TRUE);
            return false;
        }
        break;
    case WM_NOTIFY:
        // Reflected to the control that sent it, when it is a framework widget.
        if (lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom && header->hwndFrom != m_window && GetWidgetOfWindow(header->hwndFrom))
                event.SetResult(SendMessageW(header->hwndFrom, kReflectedNotify, wParam, lParam));
        }
        break;
    case WM_COMMAND:
        if (lParam) {
            const auto control = reinterpret_cast<HWND>(lParam);
            if (control != m_window && GetWidgetOfWindow(control))
                event.SetResult(SendMessageW(control, kReflectedCommand, wParam, lParam));
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lParam);
        if (control && control != m_window && GetWidgetOfWindow(control)) {
            event.SetResult(SendMessageW(control, message == WM_CTLCOLOREDIT ? kReflectedColorEdit : kReflectedColorStatic,
                                         wParam, lParam));
            return false;
        }
        break;
    }
    case WM_TIMER: m_timers.OnTimer(wParam); break;
    case WM_MOUSEMOVE: {
        if (m_focusOnHover && m_takesFocus) {
            if (!IsChild())
                SetFocus(true);
            else if (Win32::GetTopLevelWindow(m_window) == GetActiveWindow())
                SetFocus(true);
        }
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_window,
                              m_hoverTime < 0 ? HOVER_DEFAULT : DWORD(m_hoverTime)};
        TrackMouseEvent(&track);
        break;
    }
    case WM_DPICHANGED:
        if (m_dpiDepth <= 1) {
            ++m_dpiDepth;
            if (Win32::IsPerMonitorDpiAware())
                SendToDescendants(m_window, WM_DPICHANGED_AFTERPARENT);
            --m_dpiDepth;
        }
        break;
    case WM_DPICHANGED_AFTERPARENT:
        if (m_trackedDpi)
            m_trackedDpi = int32_t(Win32::GetWindowDpi(m_window));
        if (m_dpiDepth <= 1) {
            ++m_dpiDepth;
            SetSize(m_size);
            SetPosition(m_position);
            InvalidateAll();
            --m_dpiDepth;
        }
        break;
    case kInvokerMessage:
        if (GetThreadInvoker() == &m_invoker && m_invoker.RunPending(wParam, lParam)) {
            event.SetResult(0);
            return false;
        }
        break;
    default: break;
    }
    if (message != WM_DPICHANGED_AFTERPARENT && message != WM_DESTROY && m_window && m_trackedDpi) {
        const auto dpi = int32_t(Win32::GetWindowDpi(m_window));
        if (dpi != m_trackedDpi) {
            m_trackedDpi = dpi;
            SendMessageW(m_window, WM_DPICHANGED_AFTERPARENT, 0, 0);
        }
    }
    if (m_window) {
        const HWND owner = GetOwnerHandle();
        if (owner != m_lastOwner) {
            m_lastOwner = owner;
            CWin32NativeEvent copy(event);
            GetEventsTarget()->OnRootChanged(copy);
            m_rootChanged.Notify();
        }
    }
    return true;
}

void CWidgetBase::PostProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider* out)
{
    if (out)
        out->Notify();
    switch (event.GetMessage()) {
    case WM_CREATE:
        if (m_dragDrop)
            m_dragDrop->SetWindow(m_window);
        m_timers.OnWindowCreated();
        m_created.Notify();
        break;
    case WM_DESTROY:
        if (m_dragDrop)
            m_dragDrop->SetWindow(nullptr);
        m_lightParent = nullptr;
        m_windowDestroyed.Notify();
        break;
    case WM_SIZE: m_resized.Notify(); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: m_focusChanged.Notify(); break;
    case WM_KEYDOWN:
    case WM_CHAR: m_keyDown.Notify(CWin32KeyEvent(event)); break;
    case WM_KEYUP: m_keyUp.Notify(CWin32KeyEvent(event)); break;
    case WM_MOUSEMOVE: m_movePoint.Notify(CWin32MouseEvent(event).GetPosition()); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: m_mouseButtons.Notify(CWin32MouseEvent(event)); break;
    case WM_LBUTTONDBLCLK: m_doubleClicks.Notify(CWin32MouseEvent(event)); break;
    case WM_MOUSEWHEEL: m_wheel.Notify(CWin32MouseWheelEvent(event)); break;
    case WM_MOUSEHOVER: m_hoverPoint.Notify(CWin32PositionEvent(event).GetPosition()); break;
    case WM_MOUSELEAVE: m_mouseEnterLeave.Notify(); break;
    default: break;
    }
    m_nativeEvents.Notify(Private::CEvent(event));
    if (event.GetMessage() == WM_NCDESTROY) {
        DetachWindow();
        m_lastOwner = nullptr;
        m_lastParent = nullptr;
    }
}

void CWidgetBase::Enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_window) {
        EnableWindow(m_window, enabled ? TRUE : FALSE);
        InvalidateAll();
    }
    m_enableChanged.Notify();
}

void CWidgetBase::SetSize(const C2DSize& size)
{
    m_requestedSize = size;
    m_size = size;
    if (m_window)
        Win32::SetSize(m_window, size);
}

HWND CWidgetBase::GetOwnerHandle()
{
    return m_window ? Win32::GetTopLevelWindow(m_window) : nullptr;
}

void CWidgetBase::Show(bool show)
{
    if (show == m_shown)
        return;
    m_shown = show;
    m_shownChanged.Notify();
    if (!m_window)
        return;
    if (show) {
        ShowWindow(m_window, SW_SHOW);
        InvalidateAll();
    } else {
        // The parent repaints what the widget covered.
        InvalidateAll();
        ShowWindow(m_window, SW_HIDE);
    }
}

bool CWidgetBase::IsVisible() const
{
    return m_window && IsWindowVisible(m_window) == TRUE;
}

void CWidgetBase::SetPosition(const C2DPoint& position)
{
    C2DPoint q = position;
    if (m_lightParent) {
        const C2DPoint offset = m_lightParent->GetPositionInRoot();
        q.x += offset.x;
        q.y += offset.y;
    }
    if (IsChild() && q != Win32::GetPosition(m_window))
        Win32::MoveTo(m_window, q);
    m_position = position;
}

void CWidgetBase::MoveBy(const C2DPoint& offset)
{
    if (IsChild() && Win32::ScaleToWindow(m_window, offset) != C2DPoint())
        Win32::MoveBy(m_window, offset);
    m_position.x += offset.x;
    m_position.y += offset.y;
}

void CWidgetBase::BringToFront()
{
    if (m_window)
        Win32::BringWindowToTop(m_window);
}

void CWidgetBase::SetFocus(bool focus)
{
    Win32::SetWindowFocus(m_window, focus);
}

bool CWidgetBase::HasFocus() const
{
    return Win32::HasFocus(m_window);
}

void CWidgetBase::SetOpacity(float opacity)
{
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (m_window && !IsChild())
        Win32::SetOpacity(m_window, opacity);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    InvalidateAll();
    m_opacityChanged.Notify();
}

bool CWidgetBase::HasMouseCapture() const
{
    return m_window && GetCapture() == m_window;
}

bool CWidgetBase::HitTest(const C2DPoint& point)
{
    if (!m_window)
        return false;
    const C2DPoint scaled = Win32::ScaleToWindow(m_window, point);
    POINT p{scaled.x, scaled.y};
    ::ClientToScreen(m_window, &p);
    return SendMessageW(m_window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != HTTRANSPARENT;
}

CWin32DragDropHelper* CWidgetBase::DragDrop(bool make)
{
    if (!m_dragDrop && make) {
        m_dragDrop = std::make_unique<CWin32DragDropHelper>();
        m_dragDrop->SetWindow(m_window);
    }
    return m_dragDrop.get();
}

bool CWidgetBase::AddDragDropSource(IDragDropSource* source)
{
    return DragDrop(true)->AddSource(source);
}

bool CWidgetBase::RemoveDragDropSource(IDragDropSource* source)
{
    return m_dragDrop && m_dragDrop->RemoveSource(source);
}

bool CWidgetBase::AddDragDropTarget(IDragDropTarget* target)
{
    return DragDrop(true)->AddTarget(target);
}

bool CWidgetBase::RemoveDragDropTarget(IDragDropTarget* target)
{
    return m_dragDrop && m_dragDrop->RemoveTarget(target);
}

void CWidgetBase::SetOffscreenType(int type)
{
    m_offscreenType = type == 0 || type == 1 ? type : 2;
    SetBuffered(m_offscreenType);
}

void CWidgetBase::InvalidateAll()
{
    if (m_window)
        Invalidate(C2DRectangle(0, 0, m_size.width, m_size.height), false);
}

void CWidgetBase::Invalidate(const C2DRectangle& area, bool allChildren)
{
    if (!m_window)
        return;
    const double fx = Win32::GetMeasuredScaleX(m_window, m_size.width);
    const double fy = Win32::GetMeasuredScaleY(m_window, m_size.height);
    const C2DRectangle scaled = Win32::ScaleRect(area, fx, fy);
    Redraw(scaled, allChildren);
    if (!IsShown())
        return;
    const RECT window = WindowRect(m_window);
    RedrawOverlappingSiblings(RECT{window.left + scaled.x, window.top + scaled.y, window.left + scaled.x + scaled.width,
                                   window.top + scaled.y + scaled.height});
}

void CWidgetBase::RedrawOverlappingSiblings(const RECT& screenArea)
{
    // Transparent siblings above show what changed beneath them.
    HWND current = m_window;
    while (current && Win32::IsChildWindow(current)) {
        for (HWND sibling = GetWindow(current, GW_HWNDPREV); sibling; sibling = GetWindow(sibling, GW_HWNDPREV)) {
            if (!IsWindowVisible(sibling))
                continue;
            CWidgetBase* widget = GetWidgetOfWindow(sibling);
            if (!widget)
                continue;
            const RECT r = WindowRect(sibling);
            RECT overlap;
            if (Intersect(r, screenArea, overlap) && widget->IsTransparent())
                widget->Redraw(C2DRectangle(overlap.left - r.left, overlap.top - r.top, overlap.right - overlap.left,
                                            overlap.bottom - overlap.top),
                               false);
        }
        const HWND parent = GetParent(current);
        if (!GetWidgetOfWindow(parent))
            break;
        current = parent;
    }
}

void CWidgetBase::Redraw(const C2DRectangle& area, bool allChildren)
{
    if (!m_window)
        return;
    RECT r{area.x, area.y, area.x + area.width, area.y + area.height};
    if (IsChild()) {
        const RECT window = WindowRect(m_window);
        POINT origin{window.left, window.top};
        ::ScreenToClient(m_window, &origin);
        r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }
    RedrawWindow(m_window, &r, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    if (m_immediateUpdate && !m_updateScheduled)
        m_updateScheduled = GetThreadInvoker()->Post(&m_updateCommand, false);
    const RECT self = WindowRect(m_window);
    const RECT screenArea{self.left + area.x, self.top + area.y, self.left + area.x + area.width,
                          self.top + area.y + area.height};
    CWidgetIterator children(this, false);
    for (children.Start(); !children.IsDone(); children.Next()) {
        IWidget* child = children.GetValue();
        auto* widget = dynamic_cast<CWidgetBase*>(child);
        if (!widget || !(allChildren || widget->IsTransparent()) || !widget->IsShown())
            continue;
        const RECT c = WindowRect(widget->GetHandle());
        RECT overlap;
        if (Intersect(c, screenArea, overlap))
            widget->Redraw(C2DRectangle(overlap.left - c.left, overlap.top - c.top, overlap.right - overlap.left,
                                        overlap.bottom - overlap.top),
                           allChildren);
    }
}

void CWidgetBase::RunUpdate()
{
    if (m_window)
        UpdateWindow(m_window);
    m_updateScheduled = false;
}

IWidget* CWidgetBase::GetParentWidget()
{
    if (!IsChild())
        return nullptr;
    return CWidgetAdapter::FromHandle(GetParent(m_window));
}

void CWidgetBase::DestroySystemObject()
{
    // Read and cleared as one: another thread may ask while the window's own
    // thread lets go of it.
    std::atomic_ref<HWND> handle(m_window);
    HWND window = handle.load();
    if (!window)
        return;
    if (!IsWindow(window)) {
        // Gone without its WM_NCDESTROY reaching the widget.
        handle.compare_exchange_strong(window, nullptr);
        return;
    }
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // Only its own thread destroys a window: the call goes there and is
        // waited for. When that thread does not answer, the window is kept
        // (the widget still reports it) rather than forgotten alive.
        m_invoker.RunSync(new Velk::Core::TCommand<CWidgetBase>(this, &CWidgetBase::DestroySystemObject), true);
        return;
    }
    // Its WM_NCDESTROY lets go of it; asked again while the window is being
    // destroyed (its thread answered a message inside WM_DESTROY), it must
    // still find it the widget's.
    DestroyWindow(window);
    if (!IsWindow(window))
        handle.compare_exchange_strong(window, nullptr);
}

RECT CWidgetBase::FrameAt96() const
{
    RECT frame{0, 0, 0, 0};
    if (GetDpiApi())
        GetDpiApi()->AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongW(m_window, GWL_STYLE)), FALSE,
                                             DWORD(GetWindowLongW(m_window, GWL_EXSTYLE)), 96);
    else
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(m_window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongW(m_window, GWL_EXSTYLE)));
    return frame;
}

C2DSize CWidgetBase::GetClientSize()
{
    if (!m_window)
        return m_size;
    const RECT frame = FrameAt96();
    return C2DSize(m_size.width - (frame.right - frame.left), m_size.height - (frame.bottom - frame.top));
}

C2DRectangle CWidgetBase::GetClientRect()
{
    if (!m_window)
        return C2DRectangle(0, 0, m_size.width, m_size.height);
    const RECT frame = FrameAt96();
    return C2DRectangle(-frame.left, -frame.top, m_size.width - (frame.right - frame.left),
                        m_size.height - (frame.bottom - frame.top));
}

double CWidgetBase::GetScaleFactor()
{
    return m_window ? Win32::GetWindowScaleFactor(m_window) : 1.0;
}

void CWidgetBase::SendNativeMessage(INativeEvent& event)
{
    if (m_window)
        event.SetResult(SendMessageW(m_window, event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

void CWidgetBase::SetParent(IWidget* parent)
{
    if (IsChild())
        ::SetParent(m_window, parent ? parent->GetHandle() : nullptr);
}

Velk::Containers::IIterator<IWidget>* CWidgetBase::CreateChildrenIterator(bool includeForeign)
{
    return new CWidgetIterator(this, includeForeign);
}

void CWidgetBase::PlaceAbove(IWidget* other)
{
    if (m_window && other)
        Win32::PlaceWindowAbove(m_window, other->GetHandle());
}

void CWidgetBase::SendToBack()
{
    if (m_window)
        Win32::SendWindowToBack(m_window);
}

void CWidgetBase::PlaceBelow(IWidget* other)
{
    if (m_window && other)
        Win32::PlaceWindowBelow(m_window, other->GetHandle());
}

bool CWidgetBase::IsTabStop()
{
    return m_window && Win32::HasTabStop(m_window);
}

void CWidgetBase::SetTabStop(bool tabStop)
{
    if (m_window)
        Win32::SetStyleBits(m_window, WS_TABSTOP, tabStop);
}

C2DPoint CWidgetBase::GetScreenPosition()
{
    if (!m_window)
        return C2DPoint();
    Win32::CUnawareContext unaware;
    const RECT r = WindowRect(m_window);
    C2DPoint p(r.left, r.top);
    if (!IsChild()) {
        RECT client{};
        ::GetClientRect(m_window, &client);
        p.x += client.left;
        p.y += client.top;
    }
    return p;
}

void CWidgetBase::PaintTo(HDC dc)
{
    if (m_window && dc)
        SendMessageW(m_window, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                     PRF_CHECKVISIBLE | PRF_CLIENT | PRF_ERASEBKGND | (m_paintingOwnClient ? 0 : PRF_NONCLIENT));
}

void CWidgetBase::DrawTo(Velk::Graphics::IDrawSurface& surface)
{
    HDC dc = Velk::Graphics::GetSurfaceDC(&surface);
    if (!dc)
        return;
    surface.Flush();
    const int saved = SaveDC(dc);
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Velk::Graphics::kCairoContextInterfaceId))) {
        Velk::Graphics::ApplyCairoOffsetToDC(context, dc);
        Velk::Graphics::ApplyCairoClipToDC(context, dc);
    }
    m_drawer.Draw(dc);
    RestoreDC(dc, saved);
    surface.MarkDirty();
}

} // namespace Velk::GUI
