#include "widgets/pads/CGUIParamMouseCoordinates.h"

#include "widgets/composition/RedrawRequests.h"
#include "graphics/surface/IDrawSurface.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::DataModel::Controls::CParamControl;

bool CMouseCoordinatesMouseControl::OnMouseMove(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnMouseMove(event);
    C2DSize size;
    m_size.GetSize(size);
    const C2DPoint p = event.GetPosition();
    if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height)
        return result;
    if (size.width > 1)
        m_x.SetPosition(double(p.x) / (size.width - 1));
    if (size.height > 1)
        m_y.SetPosition(double(size.height - p.y - 1) / (size.height - 1));
    return result;
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Velk::DataModel::Objects::ICaptureParamObject* x,
                                                     Velk::DataModel::Objects::ICaptureParamObject* y)
    : m_x(x), m_y(y), m_mouse(&CLightWidget::GetUserMouseTarget(), m_drawer, m_x, m_y)
{
    ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
    DisconnectGraphics();
}

} // namespace Velk::DataModel::GUIWidgets

namespace Velk::Graphics {

void C2DRectangleGraphics::SetColor(uint8_t r, uint8_t g, uint8_t b)
{
    if (m_color[0] == r && m_color[1] == g && m_color[2] == b)
        return;
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
    InvalidateAll();
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (size.width == 0 || size.height == 0)
        return;
    if (m_alpha < 1.0)
        surface.GetSource().SetRGBA(m_color[0] / 255.0, m_color[1] / 255.0, m_color[2] / 255.0, m_alpha);
    else
        surface.GetSource().SetRGB(m_color[0] / 255.0, m_color[1] / 255.0, m_color[2] / 255.0);
    surface.GetSettings().SetLineWidth(1.0);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0.5, 0.5, size.width - 1, size.height - 1);
    surface.StrokePath();
    surface.GetPath().Clear();
}

} // namespace Velk::Graphics

namespace Velk::DataModel::GUIWidgets {

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics() : m_forward(this, &CGUIXYZoomSelectorGraphics::Forward)
{
    m_rectangle.GetInvalidateEvent()->AddListener(&m_forward);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    m_rectangle.GetInvalidateEvent()->RemoveListener(&m_forward);
}

void CGUIXYZoomSelectorGraphics::Forward(const C2DRectangle& area)
{
    RequestRedraw(*this, C2DRectangle(area.x + m_position.x, area.y + m_position.y, area.width, area.height));
}

C2DRectangle CGUIXYZoomSelectorGraphics::GetSelection() const
{
    return C2DRectangle(m_position, m_rectangle.GetCurrentSize());
}

void CGUIXYZoomSelectorGraphics::SetSelection(const C2DRectangle& selection)
{
    const C2DRectangle old = GetSelection();
    const C2DPoint position(selection.x, selection.y);
    const C2DSize size(selection.width, selection.height);
    const bool moved = !(position == m_position);
    const bool resized = !(size == m_rectangle.GetCurrentSize());
    if (moved)
        m_position = position;
    if (resized)
        m_rectangle.SetSize(size);
    if (moved || resized) {
        RequestRedraw(*this, old);
        RequestRedraw(*this, GetSelection());
    }
}

void CGUIXYZoomSelectorGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    surface.GetTransform().Translate(m_position.x, m_position.y);
    m_rectangle.Draw(surface);
    surface.RestoreState();
}

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(Velk::GUI::IMouseTarget* inner,
                                                               CGUIXYZoomSelector& pad)
    : CMouseCoordinatesMouseControl(inner, pad.GetSelectorGraphics(), pad.GetXControl(), pad.GetYControl()),
      m_pad(pad)
{
}

C2DRectangle CGUIXYZoomSelectorMouseControl::SelectionRect(const C2DPoint& a, const C2DPoint& p)
{
    C2DRectangle r(a.x, a.y, p.x - a.x + 1, p.y - a.y + 1);
    if (r.width < 0) {
        r.width = -r.width;
        r.x -= r.width;
    }
    if (r.height < 0) {
        r.height = -r.height;
        r.y -= r.height;
    }
    return r;
}

bool CGUIXYZoomSelectorMouseControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    CParamControl* const* view = m_pad.GetViewControls();
    if (event.IsModifierDown(m_resetModifier)) {
        for (int i = 0; i < 4; ++i)
            view[i]->BeginCapture();
        for (int i = 0; i < 4; ++i)
            view[i]->ResetToDefault();
        for (int i = 0; i < 4; ++i)
            view[i]->EndCapture();
    } else {
        m_selecting = true;
        m_anchor = event.GetPosition();
        m_pad.GetSelectorGraphics().SetSelection(C2DRectangle(m_anchor.x, m_anchor.y, 1, 1));
        for (int i = 0; i < 4; ++i)
            view[i]->BeginCapture();
    }
    return CMouseTarget::OnButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::KeepsMouseDrag(const Velk::GUI::IMouseEvent& event)
{
    if (m_selecting)
        m_pad.GetSelectorGraphics().SetSelection(SelectionRect(m_anchor, event.GetPosition()));
    OnMouseMove(event);
    return true;
}

void CGUIXYZoomSelectorMouseControl::Zoom(C2DPoint p)
{
    C2DSize size;
    m_size.GetSize(size);
    const int32_t w = size.width;
    const int32_t h = size.height;
    const double zx = m_x.GetZoom();
    const double ox = m_x.GetOffset();
    const double zy = m_y.GetZoom();
    const double oy = m_y.GetOffset();
    // The pointer cut at the edges of the zoomed content.
    const double fx = (zx - 1.0) * ox;
    const double fy = (1.0 - oy) * (zy - 1.0);
    p.x = std::min(std::max(p.x, int32_t(-(w - 1) * fx + 0.5)), int32_t((zx - fx) * (w - 1) + 0.5));
    p.y = std::min(std::max(p.y, int32_t(-(h - 1) * fy + 0.5)), int32_t((zy - fy) * (h - 1) + 0.5));
    const C2DRectangle r = SelectionRect(m_anchor, p);
    m_pad.GetSelectorGraphics().SetSelection(r);
    const double cx = ((2.0 * r.x + r.width) / 2.0 / (w - 1) + (zx - 1.0) * ox) / zx;
    const double cy = (1.0 - (2.0 * r.y + r.height) / 2.0 / (h - 1) + (zy - 1.0) * oy) / zy;
    const double sx = r.width > 1 ? double(w) / r.width : 1.0;
    const double sy = r.height > 1 ? double(h) / r.height : 1.0;
    const auto apply = [](CParamControl& zoomControl, CParamControl& offsetControl, double zoom, double centre) {
        if (Velk::DataModel::Objects::ICaptureParamObject* param = zoomControl.GetWritableParam()) {
            param->SetValue(zoom);
            zoom = param->GetValue();
        }
        if (zoom != 1.0)
            if (Velk::DataModel::Objects::ICaptureParamObject* offset = offsetControl.GetWritableParam())
                offset->SetValue((zoom * centre - 0.5) / (zoom - 1.0));
    };
    apply(m_pad.GetXZoomControl(), m_pad.GetXOffsetControl(), zx * sx, cx);
    apply(m_pad.GetYZoomControl(), m_pad.GetYOffsetControl(), zy * sy, cy);
}

bool CGUIXYZoomSelectorMouseControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    if (m_selecting) {
        m_selecting = false;
        C2DSize size;
        m_size.GetSize(size);
        if (size.width > 1 && size.height > 1)
            Zoom(event.GetPosition());
        CParamControl* const* view = m_pad.GetViewControls();
        for (int i = 0; i < 4; ++i)
            view[i]->EndCapture();
        const C2DPoint p = event.GetPosition();
        m_pad.GetSelectorGraphics().SetSelection(C2DRectangle(p.x, p.y, 0, 0));
    }
    return CMouseTarget::OnButtonUp(event);
}

bool CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const Velk::GUI::IMouseEvent&)
{
    CParamControl* const* view = m_pad.GetViewControls();
    for (int i = 0; i < 4; ++i)
        view[i]->BeginCapture();
    return true;
}

bool CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const Velk::GUI::IMouseEvent&)
{
    CParamControl* const* view = m_pad.GetViewControls();
    for (int i = 0; i < 4; ++i)
        view[i]->ResetToDefault();
    for (int i = 0; i < 4; ++i)
        view[i]->EndCapture();
    return true;
}

CGUIXYZoomSelector::CGUIXYZoomSelector(Param* x, Param* y, Param* xZoom, Param* yZoom, Param* xOffset,
                                       Param* yOffset)
    : m_x(x), m_y(y), m_xZoom(xZoom), m_yZoom(yZoom), m_xOffset(xOffset), m_yOffset(yOffset),
      m_view{&m_xZoom, &m_yZoom, &m_xOffset, &m_yOffset}, m_mouse(&CLightWidget::GetUserMouseTarget(), *this)
{
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
    DisconnectGraphics();
}

} // namespace Velk::DataModel::GUIWidgets
