#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CCurveInfo.h"

namespace Velk::DataModel::Objects {

// A surface value (single thread).
class CCaptureSurface : public virtual TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Velk::Core::CEventProvider>
{
public:
    // Holds the function itself (owned as the flag says), or an owned clone of
    // the description's default surface for null.
    explicit CCaptureSurface(Velk::Math::IBinaryFunction* function = nullptr, bool owned = true);
    ~CCaptureSurface() override;
};

} // namespace Velk::DataModel::Objects
