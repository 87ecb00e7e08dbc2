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
// Holds an owned identity function f(x) = x when new.
class CMTCaptureCurve
    : public virtual TCaptureObject<IConstCurveInfo, CCurveInfo, Velk::System::CMTEventProvider>
{
public:
    explicit CMTCaptureCurve(Velk::Core::ILock* lock = nullptr);
    ~CMTCaptureCurve() override;
};

} // namespace Velk::DataModel::Objects
