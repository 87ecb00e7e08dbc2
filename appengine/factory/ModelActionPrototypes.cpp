#include "appengine/factory/ICustomAction.h"
#include "core/system/HeldLocks.h"

#include <array>
#include <cstring>
#include <mutex>

namespace Velk::AppEngine {

namespace {

constexpr size_t kTypeCount = sizeof(kModelActionTypes) / sizeof(kModelActionTypes[0]);

struct SPrototypes
{
    Velk::System::TMutex<Velk::System::ELockKind::Access> mutex;
    std::array<const ICustomActionFactory*, kTypeCount> factories {};
};

SPrototypes& Prototypes()
{
    static SPrototypes s_prototypes;
    return s_prototypes;
}

int IndexOf(const char* type)
{
    if (!type)
        return -1;
    for (size_t i = 0; i < kTypeCount; ++i)
        if (std::strcmp(type, kModelActionTypes[i]) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

const ICustomActionFactory* GetModelActionPrototype(const char* type)
{
    const int index = IndexOf(type);
    if (index < 0)
        return nullptr;
    SPrototypes& prototypes = Prototypes();
    std::lock_guard lock(prototypes.mutex);
    return prototypes.factories[static_cast<size_t>(index)];
}

const ICustomActionFactory* SetModelActionPrototype(const char* type, const ICustomActionFactory* prototype)
{
    const int index = IndexOf(type);
    if (index < 0)
        return nullptr;
    SPrototypes& prototypes = Prototypes();
    std::lock_guard lock(prototypes.mutex);
    const ICustomActionFactory* previous = prototypes.factories[static_cast<size_t>(index)];
    prototypes.factories[static_cast<size_t>(index)] = prototype;
    return previous;
}

} // namespace Velk::AppEngine
