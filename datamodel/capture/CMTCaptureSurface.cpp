#include "datamodel/capture/CMTCaptureSurface.h"

namespace Velk::DataModel::Objects {

// The virtual base is built here, by the most derived class.
CMTCaptureSurface::CMTCaptureSurface(Velk::Core::ILock* lock)
    : TCaptureObject(lock)
{
}

CMTCaptureSurface::~CMTCaptureSurface() = default;

} // namespace Velk::DataModel::Objects
