#pragma once

#include "core/events/TIArgCommand.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

#include <memory>

namespace Velk::DataModel::Objects {

// Prepares the values of one custom property: connected to the property's
// description, then run on each value (null allowed) before it is stored.
class ICustomPropertyInit : public virtual Velk::Core::TIConnect<const IConstCustomPropertyInfo>,
                            public virtual Velk::Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    ~ICustomPropertyInit() override = default;
};

// The custom property init of the data model's adapter: connecting prepares
// the adapter with the description, each value is adapted.
class CCustomPropertyInit : public virtual ICustomPropertyInit
{
public:
    // Takes the adapter (may be null: then it does nothing).
    explicit CCustomPropertyInit(ICustomPropertyAdapter* adapter)
        : m_adapter(adapter)
    {
    }

    void Connect(const IConstCustomPropertyInfo* info) override
    {
        if (info && m_adapter)
            m_adapter->Prepare(*info);
    }
    void Execute(IDynamicPropertyValue* value) override
    {
        if (value && m_adapter)
            m_adapter->Adapt(value);
    }

private:
    std::unique_ptr<ICustomPropertyAdapter> m_adapter;
};

// A new init made from the source's adapter; null when there is none.
inline ICustomPropertyInit* CreateCustomPropertyInit(ICustomPropertyAdapterSource* factory)
{
    if (!factory)
        return nullptr;
    ICustomPropertyAdapter* adapter = factory->CreateAdapter();
    return adapter ? new CCustomPropertyInit(adapter) : nullptr;
}

} // namespace Velk::DataModel::Objects
