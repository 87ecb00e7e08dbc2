#pragma once

#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CStringInfo.h"

namespace Velk::DataModel::Objects {

// A capture object that several threads share: its event providers are
// locked (listeners run with the provider's critical section held) and every
// write holds the optional lock that all objects of one creator share, across
// the change and its notifications. Reads take no lock.
//
// Holds null when new.
class CMTCaptureString
    : public virtual TCaptureObject<IConstStringInfo, CStringInfo, Velk::System::CMTEventProvider>
{
public:
    explicit CMTCaptureString(Velk::Core::ILock* lock = nullptr);
    ~CMTCaptureString() override;

    void ApplyValue(const char* value) override;
};

} // namespace Velk::DataModel::Objects
