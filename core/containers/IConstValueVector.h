#pragma once

#include "core/containers/IConstCount.h"

namespace Velk::Containers {

// Read-only list of values (T a value such as const char* or double, or a
// reference). Indexes are not checked.
template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
    using ValueType = T;

    virtual T GetValue(int32_t index) const = 0;
    ~IConstValueVector() override {}
};

} // namespace Velk::Containers
