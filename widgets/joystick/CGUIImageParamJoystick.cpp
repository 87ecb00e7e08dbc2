#include "widgets/joystick/CGUIImageParamJoystick.h"

#include "widgets/composition/RedrawRequests.h"
#include "graphics/surface/IDrawSurface.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

CImageJoystickGraphics::CImageJoystickGraphics(const CPushableWidgetState& state,
                                               Velk::DataModel::Controls::IParamControl& x,
                                               Velk::DataModel::Controls::IParamControl& y)
    : m_x(x), m_y(y), m_state(state), m_positionFollower(this, &CImageJoystickGraphics::FollowPosition),
      m_stateFollower(this, &CImageJoystickGraphics::FollowState)
{
    m_thumbs.SetElementCount(PushableWidget::kStateCount);
    m_x.GetPositionChangedEvent().AddListener(&m_positionFollower);
    m_y.GetPositionChangedEvent().AddListener(&m_positionFollower);
    GetSizeChangedEvent()->AddListener(&m_positionFollower);
    m_state.GetValueChangedEventProvider().AddListener(&m_stateFollower);
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
    m_state.GetValueChangedEventProvider().RemoveListener(&m_stateFollower);
    GetSizeChangedEvent()->RemoveListener(&m_positionFollower);
    m_y.GetPositionChangedEvent().RemoveListener(&m_positionFollower);
    m_x.GetPositionChangedEvent().RemoveListener(&m_positionFollower);
}

void CImageJoystickGraphics::SetThumbImage(int32_t state, Velk::Graphics::ISharedImageResource* image,
                                           Velk::Graphics::ISharedImageResource* mask)
{
    if (state < 0 || state >= PushableWidget::kStateCount) {
        delete image;
        delete mask;
        return;
    }
    m_thumbs.SetElement(state, image, mask);
    InvalidateAll();
}

void CImageJoystickGraphics::SetXMargin(int32_t margin)
{
    if (margin == m_xMargin)
        return;
    m_xMargin = margin;
    m_marginsChanged.Notify();
    InvalidateAll();
}

void CImageJoystickGraphics::SetYMargin(int32_t margin)
{
    if (margin == m_yMargin)
        return;
    m_yMargin = margin;
    m_marginsChanged.Notify();
    InvalidateAll();
}

void CImageJoystickGraphics::SetThumbSize(int32_t width, int32_t height)
{
    m_thumbSize = C2DSize(width, height);
}

C2DSize CImageJoystickGraphics::NormalImageSize() const
{
    return m_thumbs.GetElementSize(PushableWidget::Normal);
}

C2DSize CImageJoystickGraphics::GetEffectiveThumbSize() const
{
    const C2DSize image = NormalImageSize();
    return C2DSize(m_thumbSize.width == -1 ? image.width : m_thumbSize.width,
                   m_thumbSize.height == -1 ? image.height : m_thumbSize.height);
}

C2DPoint CImageJoystickGraphics::GetThumbPosition() const
{
    const C2DSize& size = GetCurrentSize();
    const C2DSize thumb = GetEffectiveThumbSize();
    const int32_t ax = m_thumbAnchor.x == -1 ? thumb.width / 2 : m_thumbAnchor.x;
    const int32_t ay = m_thumbAnchor.y == -1 ? thumb.height / 2 : m_thumbAnchor.y;
    return C2DPoint(int32_t(m_x.GetPosition() * (size.width - 2 * m_xMargin) + 0.5) + m_xMargin - ax,
                    int32_t((size.height - 2 * m_yMargin) * (1.0 - m_y.GetPosition()) + 0.5) + m_yMargin - ay);
}

void CImageJoystickGraphics::FollowPosition()
{
    const C2DPoint position = GetThumbPosition();
    const C2DSize thumb = GetEffectiveThumbSize();
    RequestRedraw(*this, C2DRectangle(m_lastThumb, thumb));
    RequestRedraw(*this, C2DRectangle(position, thumb));
    m_lastThumb = position;
}

void CImageJoystickGraphics::FollowState()
{
    InvalidateAll();
}

void CImageJoystickGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    C2DPoint p = GetThumbPosition();
    const C2DSize image = NormalImageSize();
    const C2DSize effective = GetEffectiveThumbSize();
    p.x += effective.width - image.width;
    p.y += effective.height - image.height;
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(p.x, p.y, image.width, image.height);
    surface.ClipWithPath();
    surface.GetPath().Clear();
    if (image.width > 0 && image.height > 0)
        m_thumbs.DrawElement(int32_t(m_state.GetValue()), surface,
                             Velk::Geometry::Rectangle<double>{0.0, 0.0, double(image.width), double(image.height)},
                             Velk::Core::C2DDoublePoint(p.x, p.y));
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const C2DPoint& point)
{
    const C2DPoint position = GetThumbPosition();
    const C2DPoint q(point.x - position.x, point.y - position.y);
    if (m_thumbSize.width == -1 && m_thumbSize.height == -1)
        return m_thumbs.HitTestElement(int32_t(m_state.GetValue()), q, C2DPoint(0, 0));
    const C2DSize effective = GetEffectiveThumbSize();
    return q.x >= 0 && q.y >= 0 && q.x < effective.width && q.y < effective.height;
}

bool CImageJoystickGraphics::SetOpacity(double opacity)
{
    return m_thumbs.SetElementOpacity(int32_t(m_state.GetValue()), opacity);
}

CGUIImageParamJoystick::CGUIImageParamJoystick(Param* x, Param* y, Param* z, Velk::System::ITimerProvider* timers)
    : TXYZParamPad(x, y, z, timers), m_rangeFollower(this, &CGUIImageParamJoystick::UpdatePixelRanges)
{
    m_drawer.GetSizeChangedEvent()->AddListener(&m_rangeFollower);
    m_drawer.GetMarginsChangedEvent().AddListener(&m_rangeFollower);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    m_drawer.GetMarginsChangedEvent().RemoveListener(&m_rangeFollower);
    m_drawer.GetSizeChangedEvent()->RemoveListener(&m_rangeFollower);
}

void CGUIImageParamJoystick::UpdatePixelRanges()
{
    const C2DSize& size = m_drawer.GetCurrentSize();
    SetXYPixelRanges(size.width - 2 * m_drawer.GetXMargin(), size.height - 2 * m_drawer.GetYMargin());
}

} // namespace Velk::DataModel::GUIWidgets
