#include "datamodel/objects/CStringInfo.h"

#include "core/utilities/StringFunctions.h"

namespace Velk::DataModel::Objects {

using Velk::CoreUtilities::DuplicateString;

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultValue,
                         const Factory* metaDataFactory)
    : CObjectInfo(name, comment, metaDataFactory)
    , m_defaultValue(DuplicateString(defaultValue))
{
}

CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IConstStringInfo()
    , IStringInfo()
    , CObjectInfo(other)
    , m_defaultValue(DuplicateString(other.m_defaultValue))
{
}

CStringInfo::CStringInfo(const IConstStringInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
    , m_defaultValue(DuplicateString(other.GetDefaultValue()))
{
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(static_cast<const IConstStringInfo*>(&other));
    return *this;
}

CStringInfo::~CStringInfo()
{
    delete[] m_defaultValue;
}

void CStringInfo::SetDefaultValue(const char* value)
{
    Velk::CoreUtilities::SetString(m_defaultValue, value);
    NotifyChange();
}

void CStringInfo::CopyFrom(const IConstStringInfo* source)
{
    if (!source)
        return;
    char* copy = DuplicateString(source->GetDefaultValue());
    try {
        CopyObjectInfo(*source);
    } catch (...) {
        delete[] copy;
        throw;
    }
    delete[] m_defaultValue;
    m_defaultValue = copy;
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
