#include "core/runtime/CDynamicObject.h"

#include "core/events/IEventProvider.h"
#include "core/utilities/CCharEquals.h"
#include "core/utilities/CCharStringHash.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "core/utilities/StringFunctions.h"

#include <boost/unordered_map.hpp>

namespace Velk::Runtime {

struct CDynamicObject::Impl
{
    struct SMember
    {
        Core::IVoid* holder;
        bool ownsId; // a copy of the caller's id, freed with the object
    };
    using Map = boost::unordered_map<const char*, SMember, CoreUtilities::CCharStringHash, CoreUtilities::CCharEquals>;
    Map map;

    explicit Impl(int bucketCountHint) : map(bucketCountHint > 0 ? size_t(bucketCountHint) : 1u)
    {
        map.max_load_factor(1.0f);
    }

    ~Impl()
    {
        // Holders first (each deletes its object when it owns it), then ids.
        for (auto& item : map)
            delete item.second.holder;
        for (auto& item : map)
            if (item.second.ownsId)
                delete[] item.first;
    }
};

CDynamicObject::CDynamicObject() : CDynamicObject(1) {}

CDynamicObject::CDynamicObject(int bucketCountHint) : m_impl(std::make_unique<Impl>(bucketCountHint)) {}

CDynamicObject::~CDynamicObject() = default;

namespace {

template <class Map>
bool Insert(Map& map, Core::IVoid* holder, const char* interfaceId, bool copyId)
{
    if (CoreUtilities::IsNullOrEmpty(interfaceId) || map.find(interfaceId) != map.end()) {
        delete holder;
        return false;
    }
    if (holder == nullptr)
        return false;
    map.emplace(copyId ? CoreUtilities::DuplicateString(interfaceId) : interfaceId,
                typename Map::mapped_type {holder, copyId});
    return true;
}

} // namespace

bool CDynamicObject::AddMember(Core::IVoid* holder, const char* interfaceId)
{
    return Insert(m_impl->map, holder, interfaceId, true);
}

bool CDynamicObject::AddMemberWithConstantId(Core::IVoid* holder, const char* interfaceId)
{
    return Insert(m_impl->map, holder, interfaceId, false);
}

bool CDynamicObject::AddEventProvider(Core::IEventProvider* provider, bool owned)
{
    return AddInterface<Core::IEventProvider>(provider, owned);
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    auto it = m_impl->map.find(interfaceId);
    return it == m_impl->map.end() ? nullptr : it->second.holder->GetVoid();
}

const void* CDynamicObject::GetConstInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    auto it = m_impl->map.find(interfaceId);
    return it == m_impl->map.end() ? nullptr : static_cast<const Core::IVoid*>(it->second.holder)->GetVoid();
}

int CDynamicObject::GetMemberCount() const
{
    return static_cast<int>(m_impl->map.size());
}

} // namespace Velk::Runtime
