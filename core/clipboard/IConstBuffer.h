#pragma once

#include <cstddef>

namespace Velk::Core {

// Read-only bytes handed to a caller, who destroys the buffer.
class IConstBuffer
{
public:
    virtual const void* GetData() = 0;
    virtual size_t GetSize() const = 0;
    virtual ~IConstBuffer() = default;
};

} // namespace Velk::Core
