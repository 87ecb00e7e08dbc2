#pragma once

#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

#include <memory>

namespace Velk::DataModel::Objects {

// Description of a custom property; its default value is always present.
class CCustomPropertyInfo : public Velk::DataModel::CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                        const Factory* metaDataFactory = nullptr);
    CCustomPropertyInfo(const CCustomPropertyInfo& other);
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);
    ~CCustomPropertyInfo() override;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;

    const IDynamicPropertyValue& GetDefaultValue() const override { return *m_defaultValue; }

    using CObjectInfo::CopyFrom;
    void CopyFrom(const IConstCustomPropertyInfo* source);
    void CopyFrom(const CCustomPropertyInfo& source) { CopyFrom(static_cast<const IConstCustomPropertyInfo*>(&source)); }

private:
    std::unique_ptr<IDynamicPropertyValue> m_defaultValue;
};

} // namespace Velk::DataModel::Objects
