#pragma once

#include "datamodel/objects/INamedObjectsFactory.h"

#include <vector>

namespace Velk::DataModel::Objects {

// An ordered list of owned factories asked in turn: the first that answers wins.
class CNamedObjectsFactoryAggregate : public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    CNamedObjectsFactoryAggregate() = default;
    // Clones every factory of the other, in order.
    CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
    CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
    ~CNamedObjectsFactoryAggregate() override;

    // Takes the factory (appended at the end); null is ignored.
    void AddFactory(Velk::Runtime::IClonableNamedObjectsFactory* factory);
    int GetCount() const { return static_cast<int>(m_factories.size()); }

    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* notificationInvoker) const override;
    bool DestroyObject(void* object, const char* interfaceId) const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override;
    Velk::Runtime::IClonableNamedObjectsFactory* Clone() const override;

private:
    std::vector<Velk::Runtime::IClonableNamedObjectsFactory*> m_factories;
};

} // namespace Velk::DataModel::Objects
