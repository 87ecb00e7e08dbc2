#include "datamodel/capture/CMTCaptureCurve.h"

#include "datamodel/capture/CCaptureCurve.h"

namespace Velk::DataModel::Objects {

// The virtual base is built here, by the most derived class.
CMTCaptureCurve::CMTCaptureCurve(Velk::Core::ILock* lock)
    : TCaptureObject(lock)
{
    m_value.StoreObject(CreateIdentityFunction(), true);
}

CMTCaptureCurve::~CMTCaptureCurve() = default;

} // namespace Velk::DataModel::Objects
