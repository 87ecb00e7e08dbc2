#include "widgets/pads/CParamScratchPad.h"

namespace Velk::DataModel::GUIWidgets {

void CParamScratchPad::SetXPixelRange(int32_t range)
{
    m_mouse.SetXPixelRange(range);
    m_keyboard.SetXPixelRange(range);
}

void CParamScratchPad::SetYPixelRange(int32_t range)
{
    m_mouse.SetYPixelRange(range);
    m_keyboard.SetYPixelRange(range);
}

void CParamScratchPad::SetZPixelRange(int32_t range)
{
    m_mouse.SetZPixelRange(range);
    m_keyboard.SetZPixelRange(range);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(Param* x, Param* y, Param* z, Velk::System::ITimerProvider* timers)
    : TXYZParamPad(x, y, z, timers), m_rangeFollower(this, &CGUIInvisibleParamPad::UpdatePixelRanges)
{
    m_drawer.GetSizeChangedEvent()->AddListener(&m_rangeFollower);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad()
{
    m_drawer.GetSizeChangedEvent()->RemoveListener(&m_rangeFollower);
}

void CGUIInvisibleParamPad::UpdatePixelRanges()
{
    const Velk::Core::C2DSize& size = m_drawer.GetCurrentSize();
    SetXYPixelRanges(size.width, size.height);
}

} // namespace Velk::DataModel::GUIWidgets
