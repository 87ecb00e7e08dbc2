#pragma once

#include "core/runtime/IDynamicObject.h"
#include "core/runtime/TInterfaceTraits.h"

#include <type_traits>

namespace Velk::Runtime {

// Descriptor of an interface type known at compile time: a short name and the
// interface id. Two descriptors name the same type exactly when they are the
// same object.
class IRTTypeInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() = default;
};

template <class TInterface>
class TTypeInfo : public IRTTypeInfo
{
public:
    // The one descriptor of TInterface in the process.
    static const IRTTypeInfo* Instance()
    {
        static const TTypeInfo s_instance;
        return &s_instance;
    }

    const char* GetName() const override { return TInterfaceTraits<TInterface>::GetName(); }
    const char* GetId() const override { return TInterfaceTraits<TInterface>::GetId(); }

private:
    TTypeInfo() = default;
};

// Typed look-up in a dynamic object: asking for IDynamicObject itself returns
// the object unchanged, anything else is asked for by the descriptor's id.
template <class TInterface>
TInterface* GetTypedInterface(IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    if constexpr (std::is_same_v<TInterface, IDynamicObject>)
        return object;
    else
        return static_cast<TInterface*>(object->GetInterface(TTypeInfo<TInterface>::Instance()->GetId()));
}

// The same for a type known only at run time. For IDynamicObject's own
// descriptor the result is the object as an IDynamicObject*.
inline void* GetInterfaceOfType(IDynamicObject* object, const IRTTypeInfo* type)
{
    if (object == nullptr || type == nullptr)
        return nullptr;
    if (type == TTypeInfo<IDynamicObject>::Instance())
        return object;
    return object->GetInterface(type->GetId());
}

} // namespace Velk::Runtime
