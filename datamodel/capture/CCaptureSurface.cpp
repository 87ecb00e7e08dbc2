#include "datamodel/capture/CCaptureSurface.h"

namespace Velk::DataModel::Objects {

CCaptureSurface::CCaptureSurface(Velk::Math::IBinaryFunction* function, bool owned)
{
    // Without a function the template's default surface stays.
    if (function)
        m_value.StoreObject(function, owned);
}

CCaptureSurface::~CCaptureSurface() = default;

} // namespace Velk::DataModel::Objects
