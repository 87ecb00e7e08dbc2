#pragma once

#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CCurveInfo.h"

namespace Velk::DataModel::Objects {

// A capture object that several threads share: its event providers are
// locked (listeners run with the provider's critical section held) and every
// write holds the optional lock that all objects of one creator share, across
// the change and its notifications. Reads take no lock.
//
// Holds an owned clone of the description's default surface when new.
class CMTCaptureSurface
    : public virtual TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Velk::System::CMTEventProvider>
{
public:
    explicit CMTCaptureSurface(Velk::Core::ILock* lock = nullptr);
    ~CMTCaptureSurface() override;
};

} // namespace Velk::DataModel::Objects
