#pragma once

#include "core/serialization/ITypeSerializable.h"

namespace Velk::Math {

class IBaseFunction
{
public:
    virtual double Evaluate(double x) const = 0;
    virtual ~IBaseFunction() = default;
};

// y = f(x): curves, and the nodes of parsed formulas of one variable.
class IFunction : public virtual Velk::Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
    static constexpr const char* InterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
    static constexpr const char* InterfaceName = "IFunction";

    // A new heap object equal to this one, owned by the caller.
    virtual IFunction* Clone() const = 0;
    ~IFunction() override = default;
};

// z = f(x, y): surfaces.
class IBinaryFunction : public virtual Velk::Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
    static constexpr const char* InterfaceName = "IBinaryFunction";

    virtual double Evaluate(double x, double y) const = 0;
    virtual IBinaryFunction* Clone() const = 0;
    ~IBinaryFunction() override = default;
};

// A value without variable.
class IConstant : public virtual Velk::Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
    static constexpr const char* InterfaceName = "IConstant";

    virtual double Evaluate() const = 0;
    virtual IConstant* Clone() const = 0;
    ~IConstant() override = default;
};

} // namespace Velk::Math
