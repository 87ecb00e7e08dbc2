#pragma once

#include "core/containers/IConstValueVector.h"
#include "core/containers/IConstVector.h"
#include "core/containers/IValueVector.h"
#include "core/containers/IVector.h"
#include "core/flags/IDirty.h"
#include "core/ownership/IRefCountItem.h"

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
}
namespace Velk::DataModel::Objects {
class IDynamicPropertyValue;
}

namespace Velk::Audio::DSP {

// Value kinds, always in this order.
enum EValueKind : int
{
    kKindParams = 0,
    kKindStrings = 1,
    kKindCurves = 2,
    kKindSurfaces = 3,
    kKindCustomProperties = 4,
    kKindsCount = 5,
};

// Values of kinds 1-4 are shared counted items; a slot may hold none (null).
using StringItem = Velk::Core::IRefCountItem<const char*>;
using CurveItem = Velk::Core::IRefCountItem<const Velk::Math::IFunction&>;
using SurfaceItem = Velk::Core::IRefCountItem<const Velk::Math::IBinaryFunction&>;
using CustomPropertyItem = Velk::Core::IRefCountItem<const Velk::DataModel::Objects::IDynamicPropertyValue&>;

using IConstDirtyList = Velk::Containers::IConstVector<Velk::Core::IDirty>;
using IDirtyList = Velk::Containers::IVector<Velk::Core::IDirty>;

// The values of all inputs of a filter with one dirty flag per value.
class IConstFilterProperties
{
public:
    virtual const Velk::Containers::IConstValueVector<double>& GetParamsValues() const = 0;
    virtual const Velk::Containers::IConstValueVector<StringItem*>& GetStringsValues() const = 0;
    virtual const Velk::Containers::IConstValueVector<CurveItem*>& GetCurvesValues() const = 0;
    virtual const Velk::Containers::IConstValueVector<SurfaceItem*>& GetSurfacesValues() const = 0;
    virtual const Velk::Containers::IConstValueVector<CustomPropertyItem*>& GetCustomPropertiesValues() const = 0;
    virtual const IConstDirtyList& GetDirtyFlags(int kind) const = 0;
    virtual ~IConstFilterProperties() {}
};

class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetParamsValues;
    using IConstFilterProperties::GetStringsValues;
    using IConstFilterProperties::GetCurvesValues;
    using IConstFilterProperties::GetSurfacesValues;
    using IConstFilterProperties::GetCustomPropertiesValues;
    using IConstFilterProperties::GetDirtyFlags;

    virtual Velk::Containers::IValueVector<double>& GetParamsValues() = 0;
    virtual Velk::Containers::IValueVector<StringItem*>& GetStringsValues() = 0;
    virtual Velk::Containers::IValueVector<CurveItem*>& GetCurvesValues() = 0;
    virtual Velk::Containers::IValueVector<SurfaceItem*>& GetSurfacesValues() = 0;
    virtual Velk::Containers::IValueVector<CustomPropertyItem*>& GetCustomPropertiesValues() = 0;
    virtual IDirtyList& GetDirtyFlags(int kind) = 0;
    ~IFilterProperties() override {}
};

using IConstChangeList = Velk::Containers::IConstVector<Velk::Containers::IConstValueVector<double>>;

// The current values (start of block), the pending ones (end of block) and
// per-block change lists (per-sample increments for parameters, 1/n for a
// changing value of the other kinds).
class IConstFilterPropertiesVariations
{
public:
    virtual const IConstFilterProperties& GetCurrent() const = 0;
    virtual const IConstFilterProperties& GetPending() const = 0;
    virtual const IConstChangeList& GetChangeList(int kind) const = 0;
    virtual ~IConstFilterPropertiesVariations() {}
};

} // namespace Velk::Audio::DSP
