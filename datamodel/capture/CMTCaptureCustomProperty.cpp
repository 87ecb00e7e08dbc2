#include "datamodel/capture/CMTCaptureCustomProperty.h"

#include "datamodel/capture/CCaptureCustomProperty.h"

namespace Velk::DataModel::Objects {

// The virtual base is built here, by the most derived class.
CMTCaptureCustomProperty::CMTCaptureCustomProperty(Velk::Core::ILock* lock)
    : TCaptureObject(lock)
{
}

CMTCaptureCustomProperty::~CMTCaptureCustomProperty() = default;

void CMTCaptureCustomProperty::ApplyValue(const IDynamicPropertyValue& value)
{
    Detail::ApplyCustomPropertyValue(m_value, m_info, m_adapterSource, m_adapter, value);
}

void CMTCaptureCustomProperty::SetAdapterSource(ICustomPropertyAdapterSource* source)
{
    Velk::DataModel::COptionalScopedLock lock(m_lock);
    m_adapterSource = source;
    m_adapter.reset();
}

} // namespace Velk::DataModel::Objects
