#include "datamodel/objects/CCustomPropertyInfo.h"

#include "datamodel/objects/CEmptyDynamicPropertyValue.h"

namespace Velk::DataModel::Objects {

namespace {

IDynamicPropertyValue* CloneValue(const IDynamicPropertyValue& value)
{
    IDynamicPropertyValue* clone = value.Clone();
    // A value that cannot copy itself leaves an empty one: the default is never absent.
    return clone ? clone : new CEmptyDynamicPropertyValue();
}

} // namespace

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment, const Factory* metaDataFactory)
    : CObjectInfo(name, comment, metaDataFactory)
    , m_defaultValue(new CEmptyDynamicPropertyValue())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IConstCustomPropertyInfo()
    , CObjectInfo(other)
    , m_defaultValue(CloneValue(other.GetDefaultValue()))
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
    , m_defaultValue(CloneValue(other.GetDefaultValue()))
{
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    CopyFrom(static_cast<const IConstCustomPropertyInfo*>(&other));
    return *this;
}

CCustomPropertyInfo::~CCustomPropertyInfo() = default;

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo* source)
{
    if (!source)
        return;
    std::unique_ptr<IDynamicPropertyValue> value(CloneValue(source->GetDefaultValue()));
    CopyObjectInfo(*source);
    m_defaultValue = std::move(value);
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
