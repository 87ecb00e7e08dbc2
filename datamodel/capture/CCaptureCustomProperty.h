#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CCustomPropertyInfo.h"

#include <memory>

namespace Velk::DataModel::Objects {

// A custom property value (single thread). With an adapter source, each new
// value is cloned, adapted and stored; without one it is stored as a clone.
class CCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Velk::Core::CEventProvider>
{
public:
    // The source is not owned and must outlive this object.
    explicit CCaptureCustomProperty(ICustomPropertyAdapterSource* adapterSource = nullptr);
    ~CCaptureCustomProperty() override;

    void ApplyValue(const IDynamicPropertyValue& value) override;

protected:
    ICustomPropertyAdapterSource* m_adapterSource;
    std::unique_ptr<ICustomPropertyAdapter> m_adapter;
};

namespace Detail {

// The write of a custom property with an optional adapter: the adapter is
// made and told the description on the first write; an adapted value is a
// clone stored as is, which notifies only when it differs from the held one.
template <class THolder>
void ApplyCustomPropertyValue(THolder& holder, const IConstCustomPropertyInfo& info,
                              ICustomPropertyAdapterSource* source, std::unique_ptr<ICustomPropertyAdapter>& adapter,
                              const IDynamicPropertyValue& value)
{
    if (source && !adapter) {
        adapter.reset(source->CreateAdapter());
        if (adapter)
            adapter->Prepare(info);
    }
    if (!adapter) {
        holder.SetValue(value);
        return;
    }
    std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    if (!clone)
        return;
    adapter->Adapt(clone.get());
    holder.StoreObject(clone.release(), true);
}

} // namespace Detail

} // namespace Velk::DataModel::Objects
