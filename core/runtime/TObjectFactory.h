#pragma once

#include "core/runtime/IObjectFactory.h"
#include "core/runtime/TInterfaceTraits.h"

#include <cstring>
#include <type_traits>

namespace Velk::Runtime {

// Factory of TClass seen through TInterface. Stateless: the ids it answers to
// are the static id strings of the class and the interface.
template <class TClass, class TInterface>
class TObjectFactory : public virtual IObjectFactory, public virtual IObjectDestroyer
{
public:
    // One instance per pair, created on first request.
    static IObjectFactory* GetInstance()
    {
        static TObjectFactory s_instance;
        return &s_instance;
    }

    static const char* GetClassId() { return TClassTraits<TClass>::GetId(); }
    // A class registered as its own interface (plain types, data buffers)
    // uses its class id for both.
    static const char* GetInterfaceId()
    {
        if constexpr (std::is_same_v<TClass, TInterface>)
            return TClassTraits<TClass>::GetId();
        else
            return TInterfaceTraits<TInterface>::GetId();
    }

    void* Create(const char* classId, const char* interfaceId) override
    {
        if (!SameId(classId, GetClassId()) || !SameId(interfaceId, GetInterfaceId()))
            return nullptr;
        // Value-initialised, so plain types start at 0.
        TInterface* object = new TClass();
        return object;
    }

    bool Destroy(const char* interfaceId, void* object) override
    {
        if (!SameId(interfaceId, GetInterfaceId()))
            return false;
        delete static_cast<TInterface*>(object);
        return true;
    }

private:
    static bool SameId(const char* a, const char* b)
    {
        return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
    }
};

} // namespace Velk::Runtime
