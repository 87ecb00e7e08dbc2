#pragma once

#include <cstdint>

namespace Velk::Containers {

// Number of elements of a list.
class IConstCount
{
public:
    virtual int32_t GetCount() const = 0;
    virtual ~IConstCount() {}
};

} // namespace Velk::Containers
