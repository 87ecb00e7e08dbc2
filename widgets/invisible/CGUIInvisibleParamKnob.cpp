#include "widgets/invisible/CGUIInvisibleParamKnob.h"

namespace Velk::DataModel::GUIWidgets {

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(Velk::DataModel::Objects::ICaptureParamObject* param,
                                                               Velk::System::ITimerProvider* timers)
    : TInvisibleParamKnob(param, timers), m_rangeFollower(this, &CGUIInvisibleParamLinearSlider::UpdatePixelRange)
{
    GetSizeChangedEvent()->AddListener(&m_rangeFollower);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    GetSizeChangedEvent()->RemoveListener(&m_rangeFollower);
}

void CGUIInvisibleParamLinearSlider::UpdatePixelRange()
{
    const Velk::Core::C2DSize& size = m_drawer.GetCurrentSize();
    SetPixelRange(m_mouse.IsHorizontal() ? size.width : size.height);
}

} // namespace Velk::DataModel::GUIWidgets
