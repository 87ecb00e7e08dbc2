#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CCurveInfo.h"

namespace Velk::DataModel::Objects {

// A curve value (single thread): SetValue stores a clone of any function but
// the one held.
class CCaptureCurve : public virtual TCaptureObject<IConstCurveInfo, CCurveInfo, Velk::Core::CEventProvider>
{
public:
    // Holds the function itself (owned as the flag says), or an owned
    // identity function f(x) = x for null.
    explicit CCaptureCurve(Velk::Math::IFunction* function = nullptr, bool owned = true);
    ~CCaptureCurve() override;
};

// The identity function f(x) = x, a new object owned by the caller.
Velk::Math::IFunction* CreateIdentityFunction();

} // namespace Velk::DataModel::Objects
