#pragma once

#include "core/containers/CCharString.h"
#include "core/runtime/IDynamicObject.h"

#include <boost/unordered_map.hpp>

#include <string>

namespace Velk::Runtime {
class INamedObjectsFactory;
}

namespace Velk::AppEngine {

// One metadata item of one description seen as a dynamic object, so that
// metadata values are captured and applied like model objects. Each
// interface is asked of the metadata factory once and kept (a null answer
// too); everything obtained goes back to the factory with the proxy.
class CMetadataItemPersistentProxy : public virtual Velk::Runtime::IDynamicObject
{
public:
    CMetadataItemPersistentProxy(const Velk::Runtime::INamedObjectsFactory* metadata, const char* itemName);
    ~CMetadataItemPersistentProxy() override;
    CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
    CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;

    const char* GetItemName() const { return m_itemName.GetString(); }

private:
    mutable boost::unordered_map<std::string, void*> m_cache;
    const Velk::Runtime::INamedObjectsFactory* m_metadata;
    Velk::Core::CCharString m_itemName;
};

} // namespace Velk::AppEngine
