#include "gui/core/WidgetDrawers.h"

#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/CAdaptedCairoSurface.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/DrawingUtilities.h"
#include "gui/core/CWidgetBase.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"

#include <vector>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

} // namespace

CWidgetDrawer::CWidgetDrawer(CWidgetBase* widget)
    : m_widget(widget), m_opacityListener(this, &CWidgetDrawer::OnOpacityChanged)
{
}

CWidgetDrawer::~CWidgetDrawer()
{
    if (m_connected)
        m_widget->GetOpacityChangedEvent()->RemoveListener(&m_opacityListener);
}

void CWidgetDrawer::Connect()
{
    if (m_connected)
        return;
    m_widget->GetOpacityChangedEvent()->AddListener(&m_opacityListener);
    m_connected = true;
}

void CWidgetDrawer::OnOpacityChanged()
{
    if (m_widget->GetOpacity() == 1.0f)
        m_bitmap.reset();
}

void CWidgetDrawer::Draw(HDC dc)
{
    if (!m_widget->IsShown() || !dc)
        return;
    const HWND window = m_widget->GetHandle();
    const RECT r = WindowRect(window);
    const C2DSize size(r.right - r.left, r.bottom - r.top);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, size.width, size.height);
    const auto alpha = int32_t(m_widget->GetOpacity() * 255 + 0.5);
    if (alpha == 255 || m_widget->AppliesOwnOpacity()) {
        m_widget->PaintTo(dc);
        RestoreDC(dc, saved);
        return;
    }
    if (m_bitmap && m_bitmap->GetSize() != size)
        m_bitmap.reset();
    if (!m_bitmap)
        m_bitmap = std::make_unique<Velk::Graphics::CDIBBitmap>(size, 32);
    m_bitmap->Clear();
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, m_bitmap->GetNativeHandle());
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, clip) == 1) {
        POINT origin{0, 0};
        GetViewportOrgEx(dc, &origin);
        OffsetRgn(clip, -origin.x, -origin.y);
        SelectClipRgn(memory, clip);
    }
    DeleteObject(clip);
    m_widget->PaintTo(memory);
    SelectObject(memory, previous);
    DeleteDC(memory);
    if (Velk::Graphics::IAdaptedDrawSurface* surface = Velk::Graphics::CreateDrawSurfaceForDC(dc)) {
        Velk::Graphics::PaintBitmapArea(*surface, *m_bitmap, C2DPoint(), C2DPoint(), size, alpha);
        surface->Flush();
        surface->Detach();
        delete surface;
    }
    RestoreDC(dc, saved);
}

bool CWidgetDrawer::HitTest(const C2DPoint& point)
{
    const HWND window = m_widget->GetHandle();
    if (!window)
        return false;
    const C2DPoint scaled = Win32::ScaleToWindow(window, point);
    POINT p{scaled.x, scaled.y};
    ::ClientToScreen(window, &p);
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    return hit != HTERROR && hit != HTTRANSPARENT && hit != HTNOWHERE;
}

void CRecursiveWidgetDrawer::Draw(Velk::Graphics::IDrawSurface& surface)
{
    DrawWindowTree(m_widget->GetHandle(), surface);
}

bool CRecursiveWidgetDrawer::HitTest(const C2DPoint& point)
{
    return m_widget->GetDrawer()->HitTest(point);
}

void DrawWindowTree(HWND window, Velk::Graphics::IDrawSurface& surface)
{
    if (!window)
        return;
    CWidgetBase* widget = GetWidgetOfWindow(window);
    if (widget) {
        widget->DrawTo(surface);
    } else if (HDC dc = Velk::Graphics::GetSurfaceDC(&surface)) {
        // A foreign window prints itself (with its children).
        surface.Flush();
        const int saved = SaveDC(dc);
        if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Velk::Graphics::kCairoContextInterfaceId))) {
            Velk::Graphics::ApplyCairoOffsetToDC(context, dc);
            Velk::Graphics::ApplyCairoClipToDC(context, dc);
        }
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                     PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        RestoreDC(dc, saved);
        surface.MarkDirty();
    }
    std::vector<HWND> children;
    if (HWND first = GetWindow(window, GW_CHILD))
        for (HWND child = GetWindow(first, GW_HWNDLAST); child; child = GetWindow(child, GW_HWNDPREV))
            children.push_back(child);
    const RECT parent = WindowRect(window);
    for (HWND child : children) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        const RECT r = WindowRect(child);
        C2DSize size(r.right - r.left, r.bottom - r.top);
        if (CWidgetBase* childWidget = GetWidgetOfWindow(child))
            childWidget->GetSize(size);
        const C2DRectangle area(r.left - parent.left, r.top - parent.top, size.width, size.height);
        surface.SaveState();
        Velk::Graphics::ClipToRectangle(surface, area);
        if (!Velk::Graphics::IsClipEmpty(surface)) {
            surface.GetTransform().Translate(area.x, area.y);
            DrawWindowTree(child, surface);
        }
        surface.RestoreState();
    }
}

} // namespace Velk::GUI
