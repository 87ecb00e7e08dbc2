#pragma once

#include "core/containers/CCharString.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TInterfaceTraits.h"
#include "datamodel/objects/INamedObjectsFactory.h"

#include <cstring>

namespace Velk::DataModel::Objects {

// Metadata that serves one named item: a new object of a registered class,
// asked for through TInterface (custom property values use it for their file
// loaders, "<type>_file_loader"). It lists no names.
template <class TInterface, class TCreated = TInterface>
class TRuntimeObjectFactory : public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    TRuntimeObjectFactory(const char* itemName, const char* classId)
        : m_itemName(itemName)
        , m_classId(classId)
    {
    }
    ~TRuntimeObjectFactory() override = default;

    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* /*notificationInvoker*/) const override
    {
        const char* ownId = Velk::Runtime::TInterfaceTraits<TInterface>::GetId();
        if (!name || !interfaceId || std::strcmp(interfaceId, ownId) != 0 || m_itemName != name)
            return nullptr;
        return Velk::Runtime::CreateObject(m_classId.GetString(), ownId);
    }

    bool DestroyObject(void* object, const char* interfaceId) const override
    {
        if (!interfaceId || std::strcmp(interfaceId, Velk::Runtime::TInterfaceTraits<TInterface>::GetId()) != 0)
            return false;
        delete static_cast<TCreated*>(object);
        return true;
    }

    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }

    Velk::Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        return new TRuntimeObjectFactory(m_itemName.GetString(), m_classId.GetString());
    }

    const char* GetItemName() const { return m_itemName.GetString(); }
    const char* GetClassId() const { return m_classId.GetString(); }

private:
    Velk::Core::CCharString m_itemName;
    Velk::Core::CCharString m_classId;
};

} // namespace Velk::DataModel::Objects
