#pragma once

#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CCustomPropertyInfo.h"

#include <memory>

namespace Velk::DataModel::Objects {

// A capture object that several threads share: its event providers are
// locked (listeners run with the provider's critical section held) and every
// write holds the optional lock that all objects of one creator share, across
// the change and its notifications. Reads take no lock.
//
// Without an adapter source, values are stored as clones.
class CMTCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Velk::System::CMTEventProvider>
{
public:
    explicit CMTCaptureCustomProperty(Velk::Core::ILock* lock = nullptr);
    ~CMTCaptureCustomProperty() override;

    void ApplyValue(const IDynamicPropertyValue& value) override;

    // Not owned; set before the object is shared. The adapter made from the
    // previous source, if any, is dropped.
    void SetAdapterSource(ICustomPropertyAdapterSource* source);

protected:
    ICustomPropertyAdapterSource* m_adapterSource = nullptr;
    std::unique_ptr<ICustomPropertyAdapter> m_adapter;
};

} // namespace Velk::DataModel::Objects
