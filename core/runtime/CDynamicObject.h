#pragma once

#include "core/ownership/IVoid.h"
#include "core/ownership/TOwnership.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "core/runtime/IDynamicObject.h"

#include <memory>

namespace Velk::Runtime {

// An aggregate answering one member object per interface id. Each member is
// kept through an ownership holder, so the aggregate may own some members and
// only reference others.
class CDynamicObject : public virtual IDynamicObject
{
public:
    CDynamicObject();
    explicit CDynamicObject(int bucketCountHint);
    ~CDynamicObject() override;

    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;

    // Takes the holder in every case: a null/empty or already used id destroys
    // it at once (with its object when owned) and returns false. The first
    // member of an id stays.
    bool AddMember(Core::IVoid* holder, const char* interfaceId);
    // The same for an id that outlives the object (a constant of the
    // interface): kept as it is rather than copied.
    bool AddMemberWithConstantId(Core::IVoid* holder, const char* interfaceId);

    // Adds object under its interface's id. GetInterface then returns the
    // TInterface* unchanged, so callers convert back to TInterface only.
    template <class TInterface>
    bool AddInterface(TInterface* object, bool owned)
    {
        return AddMemberWithConstantId(new Core::TOwnership<TInterface>(object, owned),
                                       TInterfaceTraits<TInterface>::GetId());
    }

    // The same for a read-only member (descriptions are usually held const).
    template <class TInterface>
    bool AddConstInterface(const TInterface* object, bool owned)
    {
        return AddMemberWithConstantId(new Core::TOwnership<const TInterface>(object, owned),
                                       TInterfaceTraits<TInterface>::GetId());
    }

    bool AddEventProvider(Core::IEventProvider* provider, bool owned);

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;

    int GetMemberCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Velk::Runtime
