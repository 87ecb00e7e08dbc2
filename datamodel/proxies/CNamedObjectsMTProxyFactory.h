#pragma once

#include "datamodel/objects/INamedObjectsFactory.h"

namespace Velk::Runtime {
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Velk::Runtime

namespace Velk::DataModel::Objects {

// Serves the objects of a dictionary owned by another thread (or lock) as
// multi-thread proxies: asked for a name as an interface, it builds the
// proxy of that object for that interface, bound to the owner's invoker and
// to the caller's notification invoker. A light handle: it owns nothing.
class CNamedObjectsMTProxyFactory : public virtual Velk::Runtime::INamedObjectsFactory
{
public:
    CNamedObjectsMTProxyFactory(const Velk::Runtime::IConstDynamicObjectsDictionary* dictionary,
                                Velk::System::IThreadInvoker* ownerInvoker);
    ~CNamedObjectsMTProxyFactory() override = default;

    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* notificationInvoker) const override;
    bool DestroyObject(void* object, const char* interfaceId) const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override;

private:
    const Velk::Runtime::IConstDynamicObjectsDictionary* m_dictionary;
    Velk::System::IThreadInvoker* m_ownerInvoker;
};

// One entry of the process-wide proxy table.
using MTProxyCreateFunction = void* (*)(Velk::Runtime::IDynamicObject* object, const char* interfaceId,
                                        Velk::System::IThreadInvoker* proxyInvoker,
                                        Velk::System::IThreadInvoker* ownerInvoker);
using MTProxyDestroyFunction = bool (*)(void* object, const char* interfaceId);

// Fills the proxy table with its entries; true. Run once per process
// (the factories see to it).
bool RegisterMTProxyTable();

// Looks an interface id up in the table (built on first use); ids compare
// byte for byte. False, with both functions null, when it is not there.
bool FindMTProxyFunctions(const char* interfaceId, MTProxyCreateFunction& create, MTProxyDestroyFunction& destroy);
int GetMTProxyTableCount();

} // namespace Velk::DataModel::Objects
