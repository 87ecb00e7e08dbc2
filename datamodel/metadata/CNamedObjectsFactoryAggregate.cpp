#include "datamodel/metadata/CNamedObjectsFactoryAggregate.h"

#include "datamodel/metadata/TConstValueIteratorMux.h"

namespace Velk::DataModel::Objects {

using Velk::Runtime::IClonableNamedObjectsFactory;

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
{
    m_factories.reserve(other.m_factories.size());
    for (const auto* factory : other.m_factories)
        if (auto* clone = factory->Clone())
            m_factories.push_back(clone);
}

CNamedObjectsFactoryAggregate::~CNamedObjectsFactoryAggregate()
{
    for (auto* factory : m_factories)
        delete factory;
}

void CNamedObjectsFactoryAggregate::AddFactory(IClonableNamedObjectsFactory* factory)
{
    if (factory)
        m_factories.push_back(factory);
}

void* CNamedObjectsFactoryAggregate::CreateObject(const char* name, const char* interfaceId,
                                                  Velk::System::IThreadInvoker* notificationInvoker) const
{
    if (!name || !interfaceId)
        return nullptr;
    for (const auto* factory : m_factories)
        if (void* object = factory->CreateObject(name, interfaceId, notificationInvoker))
            return object;
    return nullptr;
}

bool CNamedObjectsFactoryAggregate::DestroyObject(void* object, const char* interfaceId) const
{
    if (!interfaceId)
        return false;
    for (const auto* factory : m_factories)
        if (factory->DestroyObject(object, interfaceId))
            return true;
    return false;
}

Velk::Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::GetNames() const
{
    std::vector<Velk::Containers::IConstValueIterator<const char*>*> iterators;
    for (const auto* factory : m_factories)
        if (auto* names = factory->GetNames())
            iterators.push_back(names);
    return new Velk::Containers::TConstValueIteratorStdMux<const char*>(std::move(iterators));
}

IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
    return new CNamedObjectsFactoryAggregate(*this);
}

} // namespace Velk::DataModel::Objects
