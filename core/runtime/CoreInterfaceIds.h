#pragma once

#include "core/runtime/TInterfaceTraits.h"

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Runtime {

// Id of Velk::Core::IEventProvider as a member of dynamic objects.
inline constexpr const char* kEventProviderInterfaceId = "{BC06277B-720E-490E-A863-C52138618F0B}";

template <>
struct TInterfaceTraits<Core::IEventProvider>
{
    static const char* GetId() { return kEventProviderInterfaceId; }
    static const char* GetName() { return "IEventProvider"; }
};

} // namespace Velk::Runtime
