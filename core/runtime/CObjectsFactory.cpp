#include "core/runtime/CObjectsFactory.h"

#include "core/containers/CCharString.h"
#include "core/utilities/StringFunctions.h"
#include "core/utilities/TCharKeyMap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Velk::Runtime {

namespace {

// "<class id>-<interface id>"
Core::CCharString MakeKey(const char* classId, const char* interfaceId)
{
    Core::CCharString key(classId);
    key.Append("-");
    key.Append(interfaceId);
    return key;
}

} // namespace

struct CObjectsFactory::Impl
{
    struct Entry
    {
        IObjectFactory* factory;
        std::string classId;
        std::string interfaceId;
    };

    CoreUtilities::TCharKeyMap<Entry> map;
    std::vector<std::string> refusedAtStartup;
};

CObjectsFactory::CObjectsFactory() : m_impl(std::make_unique<Impl>()) {}

CObjectsFactory::~CObjectsFactory() = default;

CObjectsFactory& CObjectsFactory::Instance()
{
    static CObjectsFactory s_instance;
    return s_instance;
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    // An empty id or a missing factory could never serve a Create.
    if (CoreUtilities::IsNullOrEmpty(classId) || CoreUtilities::IsNullOrEmpty(interfaceId) ||
        factory == nullptr)
        return false;
    const Core::CCharString key = MakeKey(classId, interfaceId);
    return CoreUtilities::InsertCharKeyCopy(m_impl->map, key.GetString(), Impl::Entry{factory, classId, interfaceId})
        .second;
}

bool CObjectsFactory::IsRegistered(const char* classId, const char* interfaceId) const
{
    return Find(classId, interfaceId) != nullptr;
}

IObjectFactory* CObjectsFactory::Find(const char* classId, const char* interfaceId) const
{
    Core::CCharString key = MakeKey(classId, interfaceId);
    auto it = m_impl->map.find(key.GetString());
    return it == m_impl->map.end() ? nullptr : it->second.factory;
}

void* CObjectsFactory::Create(const char* classId, const char* interfaceId)
{
    IObjectFactory* factory = Find(classId, interfaceId);
    return factory == nullptr ? nullptr : factory->Create(classId, interfaceId);
}

std::vector<SFactoryRegistration> CObjectsFactory::GetRegistrations() const
{
    std::vector<SFactoryRegistration> result;
    result.reserve(m_impl->map.size());
    for (const auto& item : m_impl->map)
        result.push_back({item.second.classId.c_str(), item.second.interfaceId.c_str(), item.second.factory});
    std::sort(result.begin(), result.end(), [](const SFactoryRegistration& a, const SFactoryRegistration& b) {
        int byClass = std::strcmp(a.classId, b.classId);
        return byClass != 0 ? byClass < 0 : std::strcmp(a.interfaceId, b.interfaceId) < 0;
    });
    return result;
}

bool CObjectsFactory::RegisterAtStartup(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    const bool added = Register(classId, interfaceId, factory);
    if (!added)
        m_impl->refusedAtStartup.emplace_back(MakeKey(classId, interfaceId).GetString());
    return added;
}

std::vector<std::string> CObjectsFactory::GetRefusedStartupRegistrations() const
{
    return m_impl->refusedAtStartup;
}

int CObjectsFactory::GetCount() const
{
    return static_cast<int>(m_impl->map.size());
}

bool RegisterFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return CObjectsFactory::Instance().Register(classId, interfaceId, factory);
}

bool IsFactoryRegistered(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::Instance().IsRegistered(classId, interfaceId);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::Instance().Create(classId, interfaceId);
}

bool DestroyObject(const char* classId, const char* interfaceId, void* object)
{
    auto* destroyer = dynamic_cast<IObjectDestroyer*>(CObjectsFactory::Instance().Find(classId, interfaceId));
    return destroyer != nullptr && destroyer->Destroy(interfaceId, object);
}

} // namespace Velk::Runtime
