#include "gui/custom/CCustomWidgetWrapper.h"

#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "platform/win32/WinGdi.h"

#include <algorithm>

namespace Velk::AppEngine {

using Velk::Core::C2DSize;
using namespace Velk::GUI;

// Drawer

void CCustomWidgetGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    auto* dc = static_cast<HDC>(surface.GetInterface(Velk::Graphics::kDeviceContextInterfaceId));
    ICustomWidgetDrawer* drawer = Drawer();
    if (!dc || !drawer)
        return;
    // Cairo's pending drawing reaches the DC first.
    surface.Flush();
    const int saved = SaveDC(dc);
    double sx = 1.0;
    double sy = 1.0;
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Velk::Graphics::kCairoContextInterfaceId))) {
        Velk::Graphics::ApplyCairoOffsetToDC(context, dc);
        Velk::Graphics::ApplyCairoClipToDC(context, dc);
        surface.GetDeviceScale(sx, sy);
    }
    drawer->Draw(dc, sx, sy);
    RestoreDC(dc, saved);
    // Cairo reads back what GDI drew.
    surface.MarkDirty();
}

bool CCustomWidgetGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    ICustomWidgetDrawer* drawer = Drawer();
    return drawer && drawer->HitTest(point.x, point.y);
}

void CCustomWidgetGraphics::SetSize(const C2DSize& size)
{
    if (ICustomWidgetDrawer* drawer = Drawer()) {
        drawer->SetWidth(std::max(size.width, 0));
        drawer->SetHeight(std::max(size.height, 0));
    }
    C2DGraphicsBase::SetSize(size);
}

bool CCustomWidgetGraphics::IsTransparent()
{
    ICustomWidgetDrawer* drawer = Drawer();
    return !drawer || drawer->IsTransparent();
}

// Mouse: the custom widget's target first, then the light widget's.

#define VELK_ASK_FIRST(call)                                                                                           \
    if (IMouseTarget* handler = Handler(); handler && handler->call)                                                   \
        return true;                                                                                                   \
    return CMouseTarget::call;

bool CCustomWidgetMouseHandler::OnButtonDown(const IMouseEvent& e) { VELK_ASK_FIRST(OnButtonDown(e)) }
bool CCustomWidgetMouseHandler::OnButtonUp(const IMouseEvent& e) { VELK_ASK_FIRST(OnButtonUp(e)) }
bool CCustomWidgetMouseHandler::OnClick(const IMouseEvent& e) { VELK_ASK_FIRST(OnClick(e)) }
bool CCustomWidgetMouseHandler::OnDoubleClick(const IMouseEvent& e) { VELK_ASK_FIRST(OnDoubleClick(e)) }
bool CCustomWidgetMouseHandler::OnRightButtonDown(const IMouseEvent& e) { VELK_ASK_FIRST(OnRightButtonDown(e)) }
bool CCustomWidgetMouseHandler::OnRightButtonUp(const IMouseEvent& e) { VELK_ASK_FIRST(OnRightButtonUp(e)) }
bool CCustomWidgetMouseHandler::OnRightClick(const IMouseEvent& e) { VELK_ASK_FIRST(OnRightClick(e)) }
bool CCustomWidgetMouseHandler::OnRightDoubleClick(const IMouseEvent& e) { VELK_ASK_FIRST(OnRightDoubleClick(e)) }
bool CCustomWidgetMouseHandler::OnMouseEnter(const IMouseEvent& e) { VELK_ASK_FIRST(OnMouseEnter(e)) }
bool CCustomWidgetMouseHandler::OnMouseMove(const IMouseEvent& e) { VELK_ASK_FIRST(OnMouseMove(e)) }
bool CCustomWidgetMouseHandler::OnMouseHover(const IMouseEvent& e) { VELK_ASK_FIRST(OnMouseHover(e)) }
bool CCustomWidgetMouseHandler::OnMouseLeave(const IEvent& e) { VELK_ASK_FIRST(OnMouseLeave(e)) }
bool CCustomWidgetMouseHandler::KeepsMouseDrag() { VELK_ASK_FIRST(KeepsMouseDrag()) }
bool CCustomWidgetMouseHandler::KeepsMouseDrag(const IMouseEvent& e) { VELK_ASK_FIRST(KeepsMouseDrag(e)) }
bool CCustomWidgetMouseHandler::OnMouseWheel(const IMouseWheelEvent& e) { VELK_ASK_FIRST(OnMouseWheel(e)) }

#undef VELK_ASK_FIRST

// Keyboard

bool CCustomWidgetKeyboardHandler::OnKeyDown(const IKeyEvent& e)
{
    if (ICustomWidgetKeyboardHandler* handler = Handler(); handler && handler->OnKeyDown(e))
        return true;
    return CKeyboardTarget::OnKeyDown(e);
}

bool CCustomWidgetKeyboardHandler::OnKeyUp(const IKeyEvent& e)
{
    if (ICustomWidgetKeyboardHandler* handler = Handler(); handler && handler->OnKeyUp(e))
        return true;
    return CKeyboardTarget::OnKeyUp(e);
}

bool CCustomWidgetKeyboardHandler::WantsKey(const IKeyEvent& e)
{
    if (ICustomWidgetKeyboardHandler* handler = Handler())
        return handler->WantsKey(e);
    return CKeyboardTarget::WantsKey(e);
}

bool CCustomWidgetKeyboardHandler::OnSetFocus(const IEvent& e)
{
    if (ICustomWidgetKeyboardHandler* handler = Handler())
        handler->OnSetFocus(e);
    return CKeyboardTarget::OnSetFocus(e);
}

bool CCustomWidgetKeyboardHandler::OnKillFocus(const IEvent& e)
{
    if (ICustomWidgetKeyboardHandler* handler = Handler())
        handler->OnKillFocus(e);
    return CKeyboardTarget::OnKillFocus(e);
}

// Wrapper

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : m_widget(widget), m_graphics(widget), m_mouse(widget, &CLightWidget::GetUserMouseTarget()),
      m_keyboard(widget, &CLightWidget::GetUserKeyboardTarget())
{
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    // The custom widget goes first; nothing may reach it afterwards.
    m_graphics.Forget();
    m_mouse.Forget();
    m_keyboard.Forget();
    m_widget.reset();
}

void CCustomWidgetWrapper::Invalidate(int x, int y, int width, int height)
{
    CLightWidget::Invalidate(Velk::Core::C2DRectangle(x, y, width, height));
}

void CCustomWidgetWrapper::UpdateSize()
{
    ICustomWidgetDrawer* drawer = m_widget ? m_widget->GetDrawer() : nullptr;
    if (!drawer)
        return;
    C2DSize current;
    GetSize(current);
    int width = drawer->GetWidth();
    int height = drawer->GetHeight();
    if (width < 0)
        width = current.width;
    if (height < 0)
        height = current.height;
    m_graphics.SetSize(C2DSize(width, height));
}

void CCustomWidgetWrapper::Disconnect()
{
    if (m_widget)
        m_widget->Disconnect();
}

} // namespace Velk::AppEngine
