#pragma once

#include "core/ownership/TOwnership.h"

namespace Velk::Core {

// An ownership holder whose copy clones the held object; the copy owns the clone.
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    TOwnershipWithClone(T* object = nullptr, bool owned = true) : TOwnership<T>(object, owned) {}
    TOwnershipWithClone(const TOwnershipWithClone& other)
        : TOwnership<T>(other.Get() ? other.Get()->Clone() : nullptr, true)
    {
    }
    TOwnershipWithClone& operator=(const TOwnershipWithClone&) = delete;
    ~TOwnershipWithClone() override = default;
};

} // namespace Velk::Core
