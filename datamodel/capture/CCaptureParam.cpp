#include "datamodel/capture/CCaptureParam.h"

namespace Velk::DataModel::Objects {

CCaptureParam::CCaptureParam()
    : m_refreshCommand(this, &CCaptureParam::Refresh)
{
    m_info.GetEventProvider()->AddListener(&m_refreshCommand);
}

CCaptureParam::~CCaptureParam()
{
    m_info.GetEventProvider()->RemoveListener(&m_refreshCommand);
}

void CCaptureParam::ApplyValue(double value)
{
    if (m_clip)
        value = ClampParamValue(value, m_info.GetMin(), m_info.GetMax());
    m_value.SetValue(value);
}

void CCaptureParam::Refresh()
{
    StoreValue(GetStoredValue());
}

} // namespace Velk::DataModel::Objects
