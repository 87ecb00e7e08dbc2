#pragma once

#include "core/containers/IConstValueIterator.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Runtime {

// The names an iterator gives (it is taken over and deleted), copied: what
// a caller walks stays valid while listeners change the source meanwhile.
inline std::vector<std::string> CollectNames(Velk::Containers::IConstValueIterator<const char*>* names)
{
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> it(names);
    std::vector<std::string> result;
    if (!it)
        return result;
    for (it->Start(); !it->IsDone(); it->Next())
        if (const char* name = it->GetValue())
            result.emplace_back(name);
    return result;
}

} // namespace Velk::Runtime
