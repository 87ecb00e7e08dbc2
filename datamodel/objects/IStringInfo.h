#pragma once

#include "datamodel/objects/IObjectInfo.h"

namespace Velk::DataModel::Objects {

class IConstStringInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const char* GetDefaultValue() const = 0;
    ~IConstStringInfo() override = default;
};

class IStringInfo : public virtual IConstStringInfo, public virtual Velk::DataModel::IObjectInfo
{
public:
    virtual void SetDefaultValue(const char* value) = 0;
    using Velk::DataModel::IObjectInfo::CopyFrom;
    virtual void CopyFrom(const IConstStringInfo* source) = 0;
    ~IStringInfo() override = default;
};

} // namespace Velk::DataModel::Objects
