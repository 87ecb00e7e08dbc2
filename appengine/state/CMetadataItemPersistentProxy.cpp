#include "appengine/state/CMetadataItemPersistentProxy.h"

#include "datamodel/objects/INamedObjectsFactory.h"

namespace Velk::AppEngine {

CMetadataItemPersistentProxy::CMetadataItemPersistentProxy(const Velk::Runtime::INamedObjectsFactory* metadata,
                                                           const char* itemName)
    : m_cache(11)
    , m_metadata(metadata)
    , m_itemName(itemName)
{
}

CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
    for (auto& entry : m_cache)
        if (entry.second && m_metadata)
            m_metadata->DestroyObject(entry.second, entry.first.c_str());
}

void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId)
{
    if (!interfaceId || !m_metadata)
        return nullptr;
    auto found = m_cache.find(interfaceId);
    if (found != m_cache.end())
        return found->second;
    void* object = m_metadata->CreateObject(m_itemName.GetString(), interfaceId, nullptr);
    m_cache.emplace(interfaceId, object);
    return object;
}

const void* CMetadataItemPersistentProxy::GetConstInterface(const char* interfaceId) const
{
    return const_cast<CMetadataItemPersistentProxy*>(this)->GetInterface(interfaceId);
}

} // namespace Velk::AppEngine
