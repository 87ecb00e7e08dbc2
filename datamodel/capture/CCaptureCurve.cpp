#include "datamodel/capture/CCaptureCurve.h"

#include "math/functions/TFunction.h"

namespace Velk::DataModel::Objects {

Velk::Math::IFunction* CreateIdentityFunction()
{
    return Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Identity>::GetInstance()->Clone();
}

CCaptureCurve::CCaptureCurve(Velk::Math::IFunction* function, bool owned)
{
    if (function)
        m_value.StoreObject(function, owned);
    else
        m_value.StoreObject(CreateIdentityFunction(), true);
}

CCaptureCurve::~CCaptureCurve() = default;

} // namespace Velk::DataModel::Objects
