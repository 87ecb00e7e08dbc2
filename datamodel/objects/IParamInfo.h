#pragma once

#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/objects/IParamValueToText.h"

namespace Velk::DataModel::Objects {

// Parameter type codes; any other value behaves like kParamTypeContinuous.
enum : int {
    kParamTypeBoolean = 0,
    kParamTypeInteger = 1,
    kParamTypeContinuous = 2,
    kParamTypeTwoState = 3,
};

class IConstParamInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual int GetType() const = 0;
    virtual const char* GetUnit() const = 0;
    virtual IParamValueToText* GetValueToText() const = 0;
    virtual IParamPositionMapper* GetPositionMapper() const = 0;
    virtual double GetMin() const = 0;
    virtual double GetDefault() const = 0;
    virtual double GetMax() const = 0;
    ~IConstParamInfo() override = default;
};

class IParamInfo : public virtual IConstParamInfo, public virtual Velk::DataModel::IObjectInfo
{
public:
    virtual void SetType(int type) = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMin(double value) = 0;
    virtual void SetDefault(double value) = 0;
    virtual void SetMax(double value) = 0;
    virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
    virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
    using Velk::DataModel::IObjectInfo::CopyFrom;
    virtual void CopyFrom(const IConstParamInfo* source) = 0;
    ~IParamInfo() override = default;
};

} // namespace Velk::DataModel::Objects
