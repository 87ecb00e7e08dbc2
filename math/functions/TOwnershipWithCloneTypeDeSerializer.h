#pragma once

#include "math/functions/FunctionSerialization.h"
#include "math/functions/TOwnershipWithClone.h"

namespace Velk::Serialization {

// Reads a typed object into an owned-clone holder. A holder that does not own
// its object never has it destroyed: a partial update works on a clone.
template <class T>
class TOwnershipWithCloneTypeDeSerializer : public IDeSerialize
{
public:
    explicit TOwnershipWithCloneTypeDeSerializer(Velk::Core::TOwnershipWithClone<T>& holder) : m_holder(holder) {}

    bool DeSerializeFrom(const IReadDataStream& entry) override
    {
        T* current = m_holder.Get();
        T* target = nullptr;
        if (m_holder.IsOwned())
            target = current;
        else if (entry.IsIncremental() && current != nullptr && !Velk::Math::TypedEntryHasType(entry))
            target = current->Clone();

        if (Velk::Math::ReadTypedEntry(entry, target)) {
            m_holder.Set(target, true);
            return true;
        }
        if (target != current)
            delete target;
        return entry.IsIncremental();
    }

private:
    Velk::Core::TOwnershipWithClone<T>& m_holder;
};

} // namespace Velk::Serialization
