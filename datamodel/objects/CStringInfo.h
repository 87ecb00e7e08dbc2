#pragma once

#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/objects/IStringInfo.h"

namespace Velk::DataModel::Objects {

// Description of a text value with its default text.
class CStringInfo : public Velk::DataModel::CObjectInfo, public virtual IStringInfo
{
public:
    CStringInfo(const char* name = nullptr, const char* comment = nullptr, const char* defaultValue = nullptr,
                const Factory* metaDataFactory = nullptr);
    CStringInfo(const CStringInfo& other);
    explicit CStringInfo(const IConstStringInfo& other);
    CStringInfo& operator=(const CStringInfo& other);
    ~CStringInfo() override;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::SetName;
    using CObjectInfo::SetComment;
    using CObjectInfo::SetMetaDataFactory;

    const char* GetDefaultValue() const override { return m_defaultValue ? m_defaultValue : ""; }
    void SetDefaultValue(const char* value) override;
    void CopyFrom(const Velk::DataModel::IConstObjectInfo* source) override { CObjectInfo::CopyFrom(source); }
    void CopyFrom(const IConstStringInfo* source) override;

private:
    char* m_defaultValue = nullptr;
};

} // namespace Velk::DataModel::Objects
