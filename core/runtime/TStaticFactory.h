#pragma once

#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TObjectFactory.h"

namespace Velk::Runtime {

// The start-up registration of one (class, interface) pair. `registered` is
// exported from the module and holds the registration's result once the
// module's static initialisers have run.
template <class TClass, class TInterface>
struct TStaticFactory
{
    static bool registered;

    static bool Register()
    {
        using Factory = TObjectFactory<TClass, TInterface>;
        return CObjectsFactory::Instance().RegisterAtStartup(
            Factory::GetClassId(), Factory::GetInterfaceId(), Factory::GetInstance());
    }
};

template <class TClass, class TInterface>
bool TStaticFactory<TClass, TInterface>::registered = TStaticFactory<TClass, TInterface>::Register();

} // namespace Velk::Runtime

#define VELK_RUNTIME_CONCAT_(a, b) a##b
#define VELK_RUNTIME_CONCAT(a, b) VELK_RUNTIME_CONCAT_(a, b)

// Makes TClass creatable through TInterface from module load on. Put it in the
// class's .cpp, at namespace scope (any namespace). Types whose names contain
// commas go through a type alias first.
#define VELK_REGISTER_CLASS(TClass, TInterface)                                      \
    [[maybe_unused]] static const bool* const VELK_RUNTIME_CONCAT(                   \
        s_velkRegistration_, __COUNTER__) =                                           \
        &::Velk::Runtime::TStaticFactory<TClass, TInterface>::registered
