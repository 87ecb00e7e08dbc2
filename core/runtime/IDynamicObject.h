#pragma once

#include "core/runtime/TInterfaceTraits.h"

namespace Velk::Runtime {

// A run-time typed object: asked for an interface by interface id, it returns
// the object implementing it, or null. The result is the pointer exactly as
// the implementer stored it for that id; the caller converts it back to the
// interface it asked for (see QueryInterface).
class IDynamicObject
{
public:
    static constexpr const char* InterfaceId = "{D8677D56-C42F-4831-BB39-F0F1036244A9}";
    static constexpr const char* InterfaceName = "Runtime::IDynamicObject";

    virtual void* GetInterface(const char* interfaceId) = 0;
    virtual const void* GetConstInterface(const char* interfaceId) const = 0;
    virtual ~IDynamicObject() = default;
};

// Typed look-ups by the interface's own id.
template <class TInterface>
TInterface* QueryInterface(IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<TInterface*>(object->GetInterface(TInterfaceTraits<TInterface>::GetId()));
}

template <class TInterface>
const TInterface* QueryConstInterface(const IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<const TInterface*>(
        object->GetConstInterface(TInterfaceTraits<TInterface>::GetId()));
}

} // namespace Velk::Runtime
