#pragma once

#include "core/events/TCommand.h"
#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::DataModel::Objects {

// A capture object that several threads share: its event providers are
// locked (listeners run with the provider's critical section held) and every
// write holds the optional lock that all objects of one creator share, across
// the change and its notifications. Reads take no lock.
//
// Always clamped to the description's range (a NaN becomes the maximum).
// Its value may be read from any thread at any time; the other kinds are read
// under the creator's lock or on the owner's thread.
class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Velk::System::CMTEventProvider>
{
public:
    explicit CMTCaptureParam(Velk::Core::ILock* lock = nullptr);
    ~CMTCaptureParam() override;

    void ApplyValue(double value) override;

protected:
    // Stores the current value again when the description changes.
    void Refresh();

    Velk::Core::TCommand<CMTCaptureParam> m_refreshCommand;
};

} // namespace Velk::DataModel::Objects
