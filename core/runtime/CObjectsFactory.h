#pragma once

#include "core/runtime/IObjectFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Runtime {

// One registered (class id, interface id) pair, as listed by the registry.
struct SFactoryRegistration
{
    const char* classId;       // the registry's own copies, valid while
    const char* interfaceId;   // the registry lives (until module unload)
    IObjectFactory* factory;
};

// The process-wide class registry. Registrations happen while the module
// loads, on the loading thread; afterwards the map is only read, so lookups
// take no lock.
class CObjectsFactory : public IObjectFactory
{
public:
    static CObjectsFactory& Instance();

    // The first registration of a pair wins; a later one returns false and
    // changes nothing. The factory is not owned and must outlive the registry
    // (static factories do).
    bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);
    bool IsRegistered(const char* classId, const char* interfaceId) const;
    void* Create(const char* classId, const char* interfaceId) override;

    // The factory registered for the pair, or null.
    IObjectFactory* Find(const char* classId, const char* interfaceId) const;

    // Every registration, sorted by class id then interface id (byte order).
    std::vector<SFactoryRegistration> GetRegistrations() const;
    int GetCount() const;

    // Start-up registrations (TStaticFactory) go through here so that a
    // refused one (a class inheriting its base's id, a copied id) is noted:
    // the module is meant to start with every flag true.
    bool RegisterAtStartup(const char* classId, const char* interfaceId, IObjectFactory* factory);
    // "<class id>-<interface id>" of every refused start-up registration.
    std::vector<std::string> GetRefusedStartupRegistrations() const;

    ~CObjectsFactory() override;
    CObjectsFactory(const CObjectsFactory&) = delete;
    CObjectsFactory& operator=(const CObjectsFactory&) = delete;

private:
    CObjectsFactory();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Free entry points, forwarding to the singleton.
bool RegisterFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
bool IsFactoryRegistered(const char* classId, const char* interfaceId);
// The caller owns the result and destroys it through the interface's virtual
// destructor (or with DestroyObject).
void* CreateObject(const char* classId, const char* interfaceId);
// Deletes an object made by CreateObject for the same pair through its
// factory's Destroy; false when the pair is unknown or the factory cannot
// destroy.
bool DestroyObject(const char* classId, const char* interfaceId, void* object);

} // namespace Velk::Runtime
