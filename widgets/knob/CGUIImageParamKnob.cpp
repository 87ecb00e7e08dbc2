#include "widgets/knob/CGUIImageParamKnob.h"

namespace Velk::DataModel::GUIWidgets {

CGUIImageParamKnob::CGUIImageParamKnob(Velk::DataModel::Objects::ICaptureParamObject* param,
                                       Velk::System::ITimerProvider* timers)
    : m_control(param), m_state(*this), m_graphics(m_control, m_state), m_input(*this, m_state, m_control, timers)
{
    ConnectGraphics();
    SetFocusOnHover(true);
    m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    DisconnectGraphics();
}

} // namespace Velk::DataModel::GUIWidgets
