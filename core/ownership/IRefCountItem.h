#pragma once

#include <cstdint>

namespace Velk::Core {

// A shared item with a reference count. T is a pointer, a value such as
// const char*, or a reference. The last Release destroys the item.
template <class T>
class IRefCountItem
{
public:
    using ItemType = T;

    // Both return the count after the change.
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() const = 0;
    virtual T GetItem() const = 0;
    virtual ~IRefCountItem() {}

    T operator*() const { return GetItem(); }
};

} // namespace Velk::Core
