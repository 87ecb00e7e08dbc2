#pragma once

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"

// Equality rules of the value holders: a set that is equal by the rule is no
// change. Object kinds compare the held object with the given one by pointer.
namespace Velk::DataModel::Objects {

// Plain ==: a NaN never equals, +0.0 equals -0.0.
struct ParamFloatEquals
{
    bool operator()(double held, double given) const { return held == given; }
};

// Both null, or both texts with the same bytes; null and "" differ.
struct StringEquals
{
    bool operator()(const char* held, const char* given) const
    {
        return Velk::CoreUtilities::StringEquals(held, given);
    }
};

// Only the very object held is equal (an empty holder equals only null).
struct MathFunctionEquals
{
    bool operator()(const Velk::Math::IFunction* held, const Velk::Math::IFunction* given) const
    {
        return held == given;
    }
};

struct MathBinaryFunctionEquals
{
    bool operator()(const Velk::Math::IBinaryFunction* held, const Velk::Math::IBinaryFunction* given) const
    {
        return held == given;
    }
};

// The held value's own comparison; an empty holder equals only null.
struct DynamicPropertyValueEquals
{
    bool operator()(const IDynamicPropertyValue* held, const IDynamicPropertyValue* given) const
    {
        if (!held || !given)
            return held == given;
        return held == given || held->IsEqual(given);
    }
};

} // namespace Velk::DataModel::Objects
