#pragma once

#include "datamodel/objects/IParamInfo.h"

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
}

namespace Velk::DataModel::Objects {

// A function of one variable with the descriptions of its two axes.
class IConstCurveInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const IConstParamInfo* GetXInfo() const = 0;
    virtual const IConstParamInfo* GetConstXInfo() const = 0;
    virtual const IConstParamInfo* GetYInfo() const = 0;
    virtual const IConstParamInfo* GetConstYInfo() const = 0;
    virtual const Velk::Math::IFunction& GetDefaultFunction() const = 0;
    ~IConstCurveInfo() override = default;
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual Velk::DataModel::IObjectInfo
{
public:
    virtual void SetXInfo(const IConstParamInfo* info) = 0;
    virtual void SetYInfo(const IConstParamInfo* info) = 0;
    virtual void SetDefaultFunction(const Velk::Math::IFunction& function) = 0;
    using Velk::DataModel::IObjectInfo::CopyFrom;
    virtual void CopyFrom(const IConstCurveInfo* source) = 0;
    ~ICurveInfo() override = default;
};

// A function of two variables with the descriptions of its three axes.
class IConstSurfaceInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const IConstParamInfo* GetXInfo() const = 0;
    virtual const IConstParamInfo* GetConstXInfo() const = 0;
    virtual const IConstParamInfo* GetYInfo() const = 0;
    virtual const IConstParamInfo* GetConstYInfo() const = 0;
    virtual const IConstParamInfo* GetZInfo() const = 0;
    virtual const IConstParamInfo* GetConstZInfo() const = 0;
    virtual const Velk::Math::IBinaryFunction& GetDefaultFunction() const = 0;
    ~IConstSurfaceInfo() override = default;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual Velk::DataModel::IObjectInfo
{
public:
    virtual void SetXInfo(const IConstParamInfo* info) = 0;
    virtual void SetYInfo(const IConstParamInfo* info) = 0;
    virtual void SetZInfo(const IConstParamInfo* info) = 0;
    virtual void SetDefaultFunction(const Velk::Math::IBinaryFunction& function) = 0;
    using Velk::DataModel::IObjectInfo::CopyFrom;
    virtual void CopyFrom(const IConstSurfaceInfo* source) = 0;
    ~ISurfaceInfo() override = default;
};

} // namespace Velk::DataModel::Objects
