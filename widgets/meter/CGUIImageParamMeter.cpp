#include "widgets/meter/CGUIImageParamMeter.h"

namespace Velk::DataModel::GUIWidgets {

void CGUIImageParamMeterGraphics::SetImagesCount(int32_t count)
{
    if (!m_keepPositions)
        m_viewer.SetPositionsCount(count);
    StoreImagesCount(count);
}

CGUIImageParamMeter::CGUIImageParamMeter(Velk::DataModel::Objects::IConstCaptureParamObject* param)
    : m_viewer(param), m_state(*this), m_graphics(m_viewer, m_state)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
    DisconnectGraphics();
}

} // namespace Velk::DataModel::GUIWidgets
