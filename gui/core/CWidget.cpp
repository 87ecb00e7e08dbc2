#include "gui/core/CWidget.h"

#include "core/win32/Win32UTF8Windows.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/COffscreen.h"
#include "graphics/drawers/I2DGraphics.h"
#include "graphics/images/CCursor.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/CAdaptedCairoSurface.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/core/Win32Events.h"
#include "gui/dragdrop/CWin32DragDropHelper.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/IWindow.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"

#include <vector>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

constexpr UINT kPlaceOnTop = 0x631B; // NOSIZE, NOMOVE, NOREDRAW, NOACTIVATE, NOCOPYBITS, NOOWNERZORDER, DEFERERASE, ASYNCWINDOWPOS

// The widget's own timer for the next paint of a picture finished over
// several (a timer provider's identifiers are command addresses), and the
// pause before it.
constexpr UINT_PTR kPicturePaintTimer = 0x5356;
constexpr UINT kPicturePaintPause = 30;

// The class procedure: binds the window at WM_CREATE; afterwards it is only
// reached as the replaced procedure.
LRESULT ChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpCreateParams) {
            auto* widget = static_cast<CWidget*>(create->lpCreateParams);
            widget->Attach(window);
            CWin32NativeEvent event(window, message, wParam, lParam);
            DispatchNativeEvent(*widget, event, -1);
            if (Win32::IsChildWindow(window))
                SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kPlaceOnTop);
            return event.GetResult();
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool IsEmptyRegion(HRGN region)
{
    RECT box;
    return !region || GetRgnBox(region, &box) == NULLREGION;
}

HRGN CopyRegion(HRGN region)
{
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, region, nullptr, RGN_COPY);
    return copy;
}

// Clips a DC to a region given in its logical coordinates.
void ClipTo(HDC dc, HRGN region)
{
    POINT origin{0, 0};
    GetViewportOrgEx(dc, &origin);
    HRGN moved = CopyRegion(region);
    OffsetRgn(moved, origin.x, origin.y);
    ExtSelectClipRgn(dc, moved, RGN_AND);
    DeleteObject(moved);
}

CWidget* FrameworkChildOf(HWND window)
{
    return dynamic_cast<CWidget*>(GetWidgetOfWindow(window));
}

} // namespace

CWidget::CWidget() : m_nativeMouse(this), m_nativeKeyboard(this)
{
    m_cursor.reset(CreateStandardCursor(0));
}

CWidget::~CWidget()
{
    m_dib.reset();
    m_offscreen.reset();
    DeleteDirty();
}

void CWidget::DeleteDirty()
{
    if (m_dirty)
        DeleteObject(m_dirty);
    m_dirty = nullptr;
}

bool CWidget::CreateInLightWidget(ILightWidget* lightParent)
{
    IWidget* parent = lightParent ? lightParent->GetParentWidget() : nullptr;
    if (!parent)
        return false;
    m_lightParent = lightParent;
    return CreateUnder(parent);
}

bool CWidget::CreateInWindow(IWindow* window)
{
    IWidget* parent = window ? CWidgetAdapter::FromHandle(window->GetHandle()) : nullptr;
    const bool created = parent && CreateUnder(parent);
    if (window)
        window->SetContentWidget(this, false);
    return created;
}

void CWidget::ReadBackPlacement()
{
    if (!m_window)
        return;
    C2DPoint p = Win32::GetPosition(m_window);
    if (m_lightParent) {
        const C2DPoint offset = m_lightParent->GetPositionInRoot();
        p.x -= offset.x;
        p.y -= offset.y;
    }
    if (p != m_position)
        m_position = p;
    const C2DSize size = Win32::GetSizeOfWindow(m_window, true);
    if (size != m_size)
        m_size = size;
}

bool CWidget::CreateChildWindow(HWND parent, bool clipChildren, bool doubleClicks, UINT classStyle)
{
    if (m_window)
        DestroySystemObject();
    const Velk::Core::CCharString className = CWin32WindowClassManager::RegisterFrameworkClass(
        doubleClicks ? "::_Velk_GUI_DoubleClickChildWindowClass64_" : "::_Velk_GUI_ChildWindowClass64_",
        ChildWindowProc, classStyle | (doubleClicks ? CS_DBLCLKS : 0));
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (IsShown())
        style |= WS_VISIBLE;
    if (clipChildren)
        style |= WS_CLIPCHILDREN;
    if (!IsEnabled())
        style |= WS_DISABLED;
    const C2DPoint position = Win32::ScaleToWindow(parent, GetPositionInRoot());
    const C2DSize size = Win32::ScaleToWindow(parent, m_size);
    Velk::System::Win32UTF8::CreateWindowExA(0, className.GetString(), nullptr, style, position.x, position.y,
                                             size.width, size.height, parent, nullptr,
                                             CWin32WindowClassManager::GetModuleInstance(), static_cast<CWidget*>(this));
    ReadBackPlacement();
    return m_window != nullptr;
}

bool CWidget::CreateControlWindow(DWORD exStyle, const char* className, const char* title, DWORD style,
                                  IWidget* parent)
{
    if (m_window)
        DestroySystemObject();
    const HWND parentWindow = parent ? parent->GetHandle() : nullptr;
    if (IsShown())
        style |= WS_VISIBLE;
    if (!IsEnabled())
        style |= WS_DISABLED;
    const C2DPoint position = Win32::ScaleToWindow(parentWindow, GetPositionInRoot());
    const C2DSize size = Win32::ScaleToWindow(parentWindow, m_size);
    HWND window = Velk::System::Win32UTF8::CreateWindowExA(exStyle, className, title, style, position.x, position.y,
                                                           size.width, size.height, parentWindow, nullptr, nullptr,
                                                           nullptr);
    if (!window)
        return false;
    Attach(window);
    ReadBackPlacement();
    if (Win32::IsChildWindow(window))
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kPlaceOnTop);
    return true;
}

bool CWidget::IsTransparent()
{
    if (!IsChild())
        return false;
    if (m_opacity < 1.0f)
        return true;
    if (Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics())
        return graphics->IsTransparent();
    return false;
}

void CWidget::SetSize(const C2DSize& size)
{
    if (Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics(); graphics && !m_window)
        graphics->SetSize(size);
    CWidgetBase::SetSize(size);
}

void CWidget::SetBuffered(int mode)
{
    m_bufferMode = mode;
    if (mode == 0) {
        m_dib.reset();
        m_offscreen.reset();
        DeleteDirty();
    }
}

void CWidget::Redraw(const C2DRectangle& area, bool allChildren)
{
    CWidgetBase::Redraw(area, allChildren);
    if (m_bufferMode != 0 && area.width != 0 && area.height != 0) {
        if (!m_dirty)
            m_dirty = CreateRectRgn(0, 0, 0, 0);
        HRGN r = CreateRectRgn(area.x, area.y, area.x + area.width, area.y + area.height);
        CombineRgn(m_dirty, m_dirty, r, RGN_OR);
        DeleteObject(r);
    }
}

void CWidget::PaintTo(HDC dc)
{
    Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics();
    if (!graphics) {
        CWidgetBase::PaintTo(dc);
        return;
    }
    if (!graphics->SetOpacity(GetOpacity()))
        graphics->SetOpacity(1.0);
    Velk::Graphics::IAdaptedDrawSurface* surface = Velk::Graphics::CreateDrawSurfaceForDC(dc);
    if (!surface)
        return;
    C2DSize size;
    graphics->GetSize(size);
    if (size.width != 0 || size.height != 0) {
        const double fx = m_window ? Win32::GetMeasuredScaleX(m_window, m_size.width) : 1.0;
        const double fy = m_window ? Win32::GetMeasuredScaleY(m_window, m_size.height) : 1.0;
        surface->GetTransform().Scale(fx, fy);
        graphics->Draw(*surface);
    }
    surface->Flush();
    surface->Detach();
    delete surface;
}

void CWidget::DrawTo(Velk::Graphics::IDrawSurface& surface)
{
    Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics();
    if (!graphics) {
        CWidgetBase::DrawTo(surface);
        return;
    }
    if (!graphics->SetOpacity(GetOpacity()))
        graphics->SetOpacity(1.0);
    graphics->Draw(surface);
}

bool CWidget::AppliesOwnOpacity()
{
    Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics();
    return graphics && graphics->SetOpacity(GetOpacity());
}

bool CWidget::HitTestContent(const C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (IsTransparent() && IsChild()) {
        Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics();
        return !graphics || HasMouseCapture() || graphics->HitTest(point);
    }
    return true;
}

void CWidget::Enter(const IMouseEvent& event)
{
    if (m_mouseOver)
        return;
    m_mouseOver = true;
    GetMouseTarget()->OnMouseEnter(event);
    m_mouseEnterLeave.Notify();
}

void CWidget::TakeFocus()
{
    if (IsMouseSensitive() && TakesFocus())
        SetFocus(true);
}

void CWidget::Capture()
{
    if (GetMouseTarget() != &m_nativeMouse)
        ::SetCapture(m_window);
}

void CWidget::ReleaseCaptureIfIdle()
{
    m_releasingCapture = true;
    if (GetMouseTarget() != &m_nativeMouse && !m_leftDown && !m_rightDown && !m_middleDown)
        ReleaseCapture();
    m_releasingCapture = false;
}

void CWidget::HandleMouse(INativeEvent& event)
{
    IMouseTarget* target = GetMouseTarget();
    const CWin32MouseEvent mouse(event);
    switch (event.GetMessage()) {
    case WM_MOUSEMOVE:
        Enter(mouse);
        target->OnMouseMove(mouse);
        if ((m_leftDown || m_rightDown || m_middleDown) && !target->KeepsMouseDrag(mouse) && m_dragDrop &&
            m_dragDrop->OnMouseMove(mouse)) {
            m_leftDown = false;
            if (GetCapture() != m_window && !m_releasingCapture)
                OnDragDone();
        }
        break;
    case WM_LBUTTONDOWN:
        m_leftDown = true;
        Enter(mouse);
        TakeFocus();
        Capture();
        target->OnButtonDown(mouse);
        if (m_dragDrop)
            m_dragDrop->OnMouseDown(mouse);
        break;
    case WM_LBUTTONUP: {
        const bool wasDown = m_leftDown;
        m_leftDown = false;
        ReleaseCaptureIfIdle();
        target->OnButtonUp(mouse);
        if (wasDown)
            target->OnClick(mouse);
        if (m_dragDrop)
            m_dragDrop->CancelDrag();
        break;
    }
    case WM_LBUTTONDBLCLK: target->OnDoubleClick(mouse); break;
    case WM_RBUTTONDOWN:
        m_rightDown = true;
        Enter(mouse);
        TakeFocus();
        Capture();
        target->OnRightButtonDown(mouse);
        break;
    case WM_RBUTTONUP: {
        const bool wasDown = m_rightDown;
        m_rightDown = false;
        ReleaseCaptureIfIdle();
        target->OnRightButtonUp(mouse);
        if (wasDown)
            target->OnRightClick(mouse);
        break;
    }
    case WM_RBUTTONDBLCLK: target->OnRightDoubleClick(mouse); break;
    case WM_MBUTTONDOWN:
        m_middleDown = true;
        Enter(mouse);
        TakeFocus();
        Capture();
        break;
    case WM_MBUTTONUP:
        m_middleDown = false;
        ReleaseCaptureIfIdle();
        break;
    case WM_MOUSEWHEEL: target->OnMouseWheel(CWin32MouseWheelEvent(event)); break;
    case WM_MOUSEHOVER: target->OnMouseHover(mouse); break;
    case WM_MOUSELEAVE:
        m_mouseOver = false;
        target->OnMouseLeave(Private::CEvent(event));
        break;
    default: break;
    }
}

void CWidget::HandleKeyDown(INativeEvent& event)
{
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    const CWin32KeyEvent key(event);
    bool handled = false;
    if (keyboard->WantsKey(key)) {
        keyboard->OnKeyDown(key);
        handled = true;
    } else {
        handled = m_keyDown.Accepts(key);
    }
    // The system keys nobody here wants (Alt+F4) have their default.
    if (event.GetMessage() == WM_SYSKEYDOWN && !handled && m_window) {
        CallDefaultWindowProc(event);
        return;
    }
    const HWND parent = GetParent(m_window);
    if (event.GetMessage() != WM_KEYDOWN || handled || !parent)
        return;
    // An unwanted key goes up, unless the character it types is wanted and
    // heard here (it then comes as its own WM_CHAR).
    BYTE state[256];
    GetKeyboardState(state);
    WCHAR characters[4];
    const int count = ToUnicode(UINT(event.GetWParam()), (UINT(event.GetLParam()) >> 16) & 0xFF, state, characters,
                                4, 0);
    bool post = true;
    if (count > 0) {
        CWin32NativeEvent character(m_window, WM_CHAR, WPARAM(characters[0]), event.GetLParam());
        const CWin32KeyEvent characterKey(character);
        post = !(keyboard->WantsKey(characterKey) && m_keyDown.Accepts(characterKey));
    }
    if (post)
        PostMessageW(parent, WM_KEYDOWN, event.GetWParam(), event.GetLParam());
}

void CWidget::HandleNativeEvent(INativeEvent& event)
{
    auto byDefault = [&] {
        if (m_window)
            CallDefaultWindowProc(event);
    };
    Velk::Graphics::I2DGraphics* graphics = GetHostedGraphics();
    const UINT message = event.GetMessage();
    switch (message) {
    case WM_CREATE: {
        const CWin32OpenEvent create(event);
        if (graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        if (GetEventsTarget()->OnCreate(create)) {
            DeleteDirty();
            event.SetResult(0);
        } else {
            event.SetResult(-1);
        }
        break;
    }
    case WM_DESTROY:
        GetEventsTarget()->OnDestroy(Private::CEvent(event));
        DeleteDirty();
        break;
    case WM_MOVE: {
        GetEventsTarget()->OnMove(CWin32PositionEvent(event));
        if (IsChild() && IsShown()) {
            Invalidate(C2DRectangle(0, 0, m_size.width, m_size.height), true);
            if (CWidget* parent = FrameworkChildOf(GetParent(m_window)))
                parent->Invalidate(m_lastDrawn, true);
        }
        m_lastDrawn = C2DRectangle(GetPositionInRoot(), m_size);
        break;
    }
    case WM_SIZE: {
        const C2DSize size = m_size;
        if (graphics)
            graphics->SetSize(size);
        if (m_bufferMode != 0) {
            // The whole buffer is stale.
            RECT client{};
            ::GetClientRect(m_window, &client);
            DeleteDirty();
            m_dirty = CreateRectRgn(0, 0, client.right, client.bottom);
        }
        GetEventsTarget()->OnSize(CWin32SizeEvent(event));
        if (IsChild()) {
            Invalidate(C2DRectangle(0, 0, size.width, size.height), false);
            if (IsShown())
                if (CWidget* parent = FrameworkChildOf(GetParent(m_window)))
                    parent->Invalidate(m_lastDrawn, true);
        }
        m_lastDrawn = C2DRectangle(GetPositionInRoot(), size);
        break;
    }
    case WM_SETFOCUS: GetKeyboardTarget()->OnSetFocus(Private::CEvent(event)); break;
    case WM_KILLFOCUS: GetKeyboardTarget()->OnKillFocus(Private::CEvent(event)); break;
    case WM_ENABLE: GetEventsTarget()->OnEnable(CWin32EnableEvent(event)); break;
    case WM_PAINT:
        if (graphics || (IsTransparent() && IsChild()))
            Paint();
        else
            byDefault();
        break;
    case WM_ERASEBKGND:
        if (!graphics) {
            byDefault();
            break;
        }
        if (m_paintOnErase) {
            m_paintOnErase = false; // not again inside this step
            HDC dc = reinterpret_cast<HDC>(event.GetWParam());
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            GetClipRgn(dc, region);
            const int saved = SaveDC(dc);
            POINT origin{0, 0};
            GetViewportOrgEx(dc, &origin);
            OffsetRgn(region, -origin.x, -origin.y);
            PaintClientRegion(dc, region);
            RestoreDC(dc, saved);
            DeleteObject(region);
            m_paintOnErase = true;
        }
        event.SetResult(1);
        break;
    case WM_PRINTCLIENT:
        if (graphics) {
            HDC dc = reinterpret_cast<HDC>(event.GetWParam());
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            const bool clipped = GetClipRgn(dc, region) == 1 && !IsEmptyRegion(region);
            DeleteObject(region);
            if (clipped)
                PaintTo(dc);
        } else {
            byDefault();
        }
        break;
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(event.GetLParam()), GET_Y_LPARAM(event.GetLParam())};
        ::ScreenToClient(m_window, &p);
        if (HitTestContent(Win32::ScaleFromWindow(m_window, C2DPoint(p.x, p.y))))
            byDefault();
        else
            event.SetResult(HTTRANSPARENT);
        break;
    }
    case WM_GETDLGCODE:
        if (GetKeyboardTarget() == &m_nativeKeyboard)
            byDefault();
        else
            event.SetResult(DLGC_WANTALLKEYS);
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN: HandleKeyDown(event); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        IKeyboardTarget* keyboard = GetKeyboardTarget();
        const CWin32KeyEvent key(event);
        bool handled;
        if (keyboard->WantsKey(key)) {
            keyboard->OnKeyUp(key);
            handled = true;
        } else {
            handled = m_keyUp.Accepts(key);
        }
        if (!handled && message == WM_KEYUP)
            if (HWND parent = GetParent(m_window))
                PostMessageW(parent, WM_KEYUP, event.GetWParam(), event.GetLParam());
        break;
    }
    case WM_HOTKEY: GetKeyboardTarget()->OnHotKey(CWin32HotKeyEvent(event)); break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE: HandleMouse(event); break;
    case WM_CAPTURECHANGED: event.SetResult(0); break;
    case WM_TIMER:
        if (event.GetWParam() == kPicturePaintTimer) {
            KillTimer(m_window, kPicturePaintTimer);
            RECT client{};
            ::GetClientRect(m_window, &client);
            Redraw(C2DRectangle(0, 0, client.right, client.bottom), false);
        } else {
            byDefault();
        }
        break;
    case WM_DPICHANGED_AFTERPARENT:
        if (m_dpiDepth <= 1 && graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        byDefault();
        break;
    default: byDefault(); break;
    }
}

void CWidget::Paint()
{
    // The SVG pictures of one paint share one draw budget; what it left out
    // comes in a later paint, after what waits meanwhile.
    Velk::Graphics::CSVGPaintScope pictures(true);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(m_window, region, FALSE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    HRGN paintRect = CreateRectRgnIndirect(&paint.rcPaint);
    CombineRgn(region, region, paintRect, RGN_AND);
    DeleteObject(paintRect);
    if (!dc || IsEmptyRegion(region)) {
        // Nothing to paint.
    } else if (m_bufferMode == 0) {
        const int saved = SaveDC(dc);
        ClipTo(dc, region);
        PaintClientRegion(dc, region);
        RestoreDC(dc, saved);
    } else {
        RECT client{};
        ::GetClientRect(m_window, &client);
        const C2DSize size(client.right, client.bottom);
        const bool empty = size.width <= 0 || size.height <= 0;
        bool fresh = false;
        if (m_bufferMode == 1) {
            m_dib.reset();
            if (m_offscreen && m_offscreen->GetSize() != size)
                m_offscreen.reset();
            if (!m_offscreen && !empty) {
                HDC windowDC = GetDC(m_window);
                Velk::Graphics::IAdaptedDrawSurface* reference = Velk::Graphics::CreateDrawSurfaceForDC(windowDC);
                m_offscreen = std::make_unique<Velk::Graphics::CDDBOffscreen>(size, reference);
                if (reference) {
                    reference->Detach();
                    delete reference;
                }
                ReleaseDC(m_window, windowDC);
                fresh = true;
            }
        } else {
            m_offscreen.reset();
            if (m_dib && m_dib->GetSize() != size)
                m_dib.reset();
            if (!m_dib && !empty) {
                m_dib = std::make_unique<Velk::Graphics::CDIBBitmap>(size, 32);
                fresh = true;
            }
        }
        if (fresh) {
            // A new buffer holds nothing yet: all of it is stale.
            DeleteDirty();
            m_dirty = CreateRectRgn(0, 0, size.width, size.height);
        }
        const HBITMAP buffer =
            m_dib ? m_dib->GetNativeHandle() : (m_offscreen ? m_offscreen->GetNativeHandle() : nullptr);
        HDC target = dc;
        HDC memory = nullptr;
        HGDIOBJ previous = nullptr;
        if (buffer) {
            memory = CreateCompatibleDC(dc);
            previous = SelectObject(memory, buffer);
            target = memory;
        }
        if (m_dirty) {
            HRGN stale = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(stale, region, m_dirty, RGN_AND);
            if (!IsEmptyRegion(stale)) {
                const int saved = SaveDC(target);
                ClipTo(target, stale);
                PaintClientRegion(target, stale);
                RestoreDC(target, saved);
            }
            CombineRgn(m_dirty, m_dirty, stale, RGN_DIFF);
            if (IsEmptyRegion(m_dirty))
                DeleteDirty();
            DeleteObject(stale);
        }
        if (buffer) {
            SelectObject(memory, previous);
            DeleteDC(memory);
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, buffer);
            if (m_dib) {
                const DWORD bytes = GetRegionData(region, 0, nullptr);
                auto* data = bytes ? static_cast<RGNDATA*>(HeapAlloc(GetProcessHeap(), 0, bytes)) : nullptr;
                if (data && GetRegionData(region, bytes, data)) {
                    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
                    for (DWORD i = 0; i < data->rdh.nCount; ++i)
                        BitBlt(dc, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                               rects[i].bottom - rects[i].top, source, rects[i].left, rects[i].top, SRCCOPY);
                }
                if (data)
                    HeapFree(GetProcessHeap(), 0, data);
            } else {
                BitBlt(dc, 0, 0, size.width, size.height, source, 0, 0, SRCCOPY);
            }
            SelectObject(source, old);
            DeleteDC(source);
        }
    }
    EndPaint(m_window, &paint);
    DeleteObject(region);
    // A picture finished over several paints: the next comes after a
    // pause, so that the window's input and other work go first.
    if (pictures.ShouldPaintAgain())
        SetTimer(m_window, kPicturePaintTimer, kPicturePaintPause, nullptr);
}

void CWidget::PaintRegion(HDC dc, HRGN region)
{
    CWidget* parent = IsTransparent() && IsChild() ? FrameworkChildOf(GetParent(m_window)) : nullptr;
    if (parent) {
        // What lies behind first: the parent's content, then the siblings beneath.
        const RECT self = WindowRect(m_window);
        const RECT back = WindowRect(parent->GetHandle());
        const POINT o{self.left - back.left, self.top - back.top};
        const int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, -o.x, -o.y, nullptr);
        HRGN clone = CopyRegion(region);
        OffsetRgn(clone, o.x, o.y);
        parent->PaintRegion(dc, clone);
        CWidgetIterator siblings(parent, false);
        for (siblings.Start(); !siblings.IsDone(); siblings.Next()) {
            auto* sibling = dynamic_cast<CWidget*>(siblings.GetValue());
            if (!sibling)
                continue;
            if (sibling == this)
                break;
            if (!sibling->IsShown())
                continue;
            const RECT r = WindowRect(sibling->GetHandle());
            const POINT so{r.left - back.left, r.top - back.top};
            HRGN part = CreateRectRgn(so.x, so.y, so.x + (r.right - r.left), so.y + (r.bottom - r.top));
            CombineRgn(part, part, clone, RGN_AND);
            if (!IsEmptyRegion(part)) {
                OffsetRgn(part, -so.x, -so.y);
                const int inner = SaveDC(dc);
                OffsetViewportOrgEx(dc, so.x, so.y, nullptr);
                sibling->PaintTree(dc, part);
                RestoreDC(dc, inner);
            }
            DeleteObject(part);
        }
        DeleteObject(clone);
        RestoreDC(dc, saved);
    }
    m_drawer.Draw(dc);
}

void CWidget::PaintClientRegion(HDC dc, HRGN region)
{
    const Velk::Graphics::CSVGPaintScope pictures;
    if (GetHostedGraphics()) {
        // Hosted graphics draw in client pixels already.
        PaintRegion(dc, region);
        return;
    }
    // A control prints itself in window pixels: the client origin moves to
    // where it lies in the window, past the frame.
    RECT window{};
    POINT client{0, 0};
    {
        // In the window's own pixels, as the DC has them.
        Win32::CWindowDpiContext context(m_window);
        GetWindowRect(m_window, &window);
        ::ClientToScreen(m_window, &client);
    }
    const POINT inset{client.x - window.left, client.y - window.top};
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, -inset.x, -inset.y, nullptr);
    HRGN moved = CopyRegion(region);
    OffsetRgn(moved, inset.x, inset.y);
    const bool wasPainting = m_paintingOwnClient;
    m_paintingOwnClient = true;
    PaintRegion(dc, moved);
    m_paintingOwnClient = wasPainting;
    DeleteObject(moved);
    RestoreDC(dc, saved);
}

void CWidget::PaintTree(HDC dc, HRGN region)
{
    m_drawer.Draw(dc);
    const RECT self = WindowRect(m_window);
    CWidgetIterator children(this, false);
    for (children.Start(); !children.IsDone(); children.Next()) {
        auto* child = dynamic_cast<CWidget*>(children.GetValue());
        if (!child || !child->IsShown())
            continue;
        const RECT r = WindowRect(child->GetHandle());
        const POINT o{r.left - self.left, r.top - self.top};
        const C2DSize size = Win32::ScaleToWindow(child->GetHandle(), [&] {
            C2DSize s;
            child->GetSize(s);
            return s;
        }());
        HRGN part = CreateRectRgn(o.x, o.y, o.x + size.width, o.y + size.height);
        CombineRgn(part, part, region, RGN_AND);
        if (!IsEmptyRegion(part)) {
            OffsetRgn(part, -o.x, -o.y);
            const int saved = SaveDC(dc);
            OffsetViewportOrgEx(dc, o.x, o.y, nullptr);
            child->PaintTree(dc, part);
            RestoreDC(dc, saved);
        }
        DeleteObject(part);
    }
}

} // namespace Velk::GUI
