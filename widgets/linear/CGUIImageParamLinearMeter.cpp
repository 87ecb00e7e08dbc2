#include "widgets/linear/CGUIImageParamLinearMeter.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Velk::DataModel::Objects::IConstCaptureParamObject* param)
    : m_viewer(param), m_graphics(m_viewer, GetStateValue())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
    DisconnectGraphics();
}

CParamSliderMouseTarget::CParamSliderMouseTarget(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                                                 CPushableWidgetState* state,
                                                 Velk::DataModel::Controls::IParamControl& control,
                                                 Velk::System::ITimerProvider* timers,
                                                 CSkinParamLinearSliderGraphics* graphics)
    : CParamKnobMouseControl(inner, widget, state, control, timers), m_sliderWidget(widget), m_sliderControl(control),
      m_graphics(graphics)
{
}

bool CParamSliderMouseTarget::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    const C2DPoint p = event.GetPosition();
    if (!event.IsModifierDown(GetResetModifierKey())) {
        if (m_graphics) {
            if (!m_graphics->HitThumb(p)) {
                auto& track = m_graphics->GetTrack();
                const C2DSize size = track.GetCurrentSize();
                const C2DPoint origin = m_graphics->GetTrackOrigin();
                const int32_t s = track.GetStartMargin();
                const int32_t e = track.GetEndMargin();
                m_sliderControl.BeginCapture();
                if (IsHorizontal()) {
                    const int32_t length = size.width - e - s;
                    m_sliderControl.SetPosition(length < 1 ? 0.0 : double(p.x - s - origin.x) / length);
                } else {
                    const int32_t length = size.height - s - e;
                    m_sliderControl.SetPosition(length < 1 ? 0.0 : 1.0 - double(p.y - origin.y - e) / length);
                }
            }
        } else {
            const Velk::Core::C2DRectangle rect = m_sliderWidget.GetRect();
            const int32_t length = IsHorizontal() ? rect.width : rect.height;
            m_sliderControl.BeginCapture();
            if (length < 1)
                m_sliderControl.SetPosition(0.0);
            else
                m_sliderControl.SetPosition(IsHorizontal() ? double(p.x) / length : 1.0 - double(p.y) / length);
        }
    }
    return CParamKnobMouseControl::OnButtonDown(event);
}

CSkinLinearParamSlider::CSkinLinearParamSlider(Velk::DataModel::Objects::ICaptureParamObject* param,
                                               Velk::System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_graphics(m_control, GetStateValue()),
      m_mouse(&CLightWidget::GetUserMouseTarget(), *this, &m_state, m_control, timers, &m_graphics),
      m_keyboard(&CLightWidget::GetUserKeyboardTarget(), *this, m_control),
      m_pixelRangeFollower(this, &CSkinLinearParamSlider::UpdatePixelRange)
{
    ConnectGraphics();
    SetFocusOnHover(true);
    m_graphics.GetTrack().GetSizeChangedEvent()->AddListener(&m_pixelRangeFollower);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    DisconnectGraphics();
    m_graphics.GetTrack().GetSizeChangedEvent()->RemoveListener(&m_pixelRangeFollower);
}

void CSkinLinearParamSlider::UpdatePixelRange()
{
    auto& track = m_graphics.GetTrack();
    const C2DSize size = track.GetCurrentSize();
    SetPixelRange((track.IsHorizontal() ? size.width : size.height) - track.GetStartMargin() - track.GetEndMargin());
}

void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
    m_graphics.GetTrack().SetHorizontal(horizontal);
    m_mouse.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int32_t range)
{
    m_mouse.SetPixelRange(range);
    m_keyboard.SetPixelRange(range);
}

} // namespace Velk::DataModel::GUIWidgets
