#include "datamodel/objects/CEmptyDynamicPropertyValue.h"

#include "core/runtime/TStaticFactory.h"

#include <cstring>

namespace Velk::DataModel::Objects {

void* CEmptyDynamicPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId && std::strcmp(interfaceId, ClassId) == 0)
        return static_cast<IDynamicPropertyValue*>(this);
    return nullptr;
}

const void* CEmptyDynamicPropertyValue::GetConstInterface(const char* interfaceId) const
{
    if (interfaceId && std::strcmp(interfaceId, ClassId) == 0)
        return static_cast<const IDynamicPropertyValue*>(this);
    return nullptr;
}

bool CEmptyDynamicPropertyValue::IsEqual(const IDynamicPropertyValue* other) const
{
    return other != nullptr && other->GetConstInterface(ClassId) != nullptr;
}

VELK_REGISTER_CLASS(CEmptyDynamicPropertyValue, IDynamicPropertyValue);

} // namespace Velk::DataModel::Objects
