#include "datamodel/capture/CCaptureString.h"

namespace Velk::DataModel::Objects {

CCaptureString::CCaptureString(const char* text)
{
    m_value.SetValue(text ? text : "");
}

CCaptureString::~CCaptureString() = default;

void CCaptureString::ApplyValue(const char* value)
{
    if (StringEquals()(m_value.GetValue(), value))
        return;
    StoreTextQuietly(value);
    m_value.GetEventProvider().Notify();
}

void CCaptureString::StoreTextQuietly(const char* value)
{
    m_value.SetValueQuietly(value);
}

} // namespace Velk::DataModel::Objects
