#include "datamodel/capture/CMTCaptureParam.h"

#include "datamodel/capture/CCaptureParam.h"

namespace Velk::DataModel::Objects {

CMTCaptureParam::CMTCaptureParam(Velk::Core::ILock* lock)
    : TCaptureObject(lock)
    , m_refreshCommand(this, &CMTCaptureParam::Refresh)
{
    m_value.SetValue(0.0);
    m_info.GetEventProvider()->AddListener(&m_refreshCommand);
}

CMTCaptureParam::~CMTCaptureParam()
{
    m_info.GetEventProvider()->RemoveListener(&m_refreshCommand);
}

void CMTCaptureParam::ApplyValue(double value)
{
    m_value.SetValue(ClampParamValue(value, m_info.GetMin(), m_info.GetMax()));
}

void CMTCaptureParam::Refresh()
{
    StoreValue(GetStoredValue());
}

} // namespace Velk::DataModel::Objects
