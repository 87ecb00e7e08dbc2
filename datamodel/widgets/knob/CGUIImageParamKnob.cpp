#include "datamodel/widgets/knob/CGUIImageParamKnob.h"

namespace Velk::DataModel::GUIWidgets {

CGUIImageParamKnob::CGUIImageParamKnob(Velk::DataModel::Objects::ICaptureParamObject* param,
                                       Velk::System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_graphics(m_control, m_state),
      m_mouse(&CLightWidget::GetUserMouseTarget(), *this, &m_state, m_control, timers),
      m_keyboard(&CLightWidget::GetUserKeyboardTarget(), *this, m_control)
{
    ConnectGraphics();
    SetFocusOnHover(true);
    m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    DisconnectGraphics();
}

void CGUIImageParamKnob::SetPixelRange(int32_t range)
{
    m_mouse.SetPixelRange(range);
    m_keyboard.SetPixelRange(range);
}

void CGUIImageParamKnob::SetFineEditDialogEnabled(bool enabled)
{
    m_mouse.SetFineEditDialogEnabled(enabled);
    m_keyboard.SetFineEditDialogEnabled(enabled);
}

} // namespace Velk::DataModel::GUIWidgets
