#include "datamodel/capture/CMTCaptureString.h"

namespace Velk::DataModel::Objects {

// The virtual base is built here, by the most derived class.
CMTCaptureString::CMTCaptureString(Velk::Core::ILock* lock)
    : TCaptureObject(lock)
{
}

CMTCaptureString::~CMTCaptureString() = default;

void CMTCaptureString::ApplyValue(const char* value)
{
    if (StringEquals()(GetStoredValue(), value))
        return;
    m_value.SetValue(value);
}

} // namespace Velk::DataModel::Objects
