#include "datamodel/capture/CCaptureCustomProperty.h"

namespace Velk::DataModel::Objects {

CCaptureCustomProperty::CCaptureCustomProperty(ICustomPropertyAdapterSource* adapterSource)
    : m_adapterSource(adapterSource)
{
}

CCaptureCustomProperty::~CCaptureCustomProperty() = default;

void CCaptureCustomProperty::ApplyValue(const IDynamicPropertyValue& value)
{
    Detail::ApplyCustomPropertyValue(m_value, m_info, m_adapterSource, m_adapter, value);
}

} // namespace Velk::DataModel::Objects
