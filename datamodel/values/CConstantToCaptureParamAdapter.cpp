#include "datamodel/values/CConstantToCaptureParamAdapter.h"

#include "datamodel/capture/CaptureValueText.h"
#include "math/functions/CConstant.h"

namespace Velk::DataModel::Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(Velk::Math::IConstant* constant, bool owned)
    : m_constant(constant, owned)
{
    if (!m_constant.Get())
        m_constant.Set(new Velk::Math::CConstant(0.0), true);
}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

double CConstantToCaptureParamAdapter::GetValue() const
{
    // Adding 0 turns a -0 (the negation of a zero) into 0: it reads and
    // prints as "0", never "-0".
    return m_constant.Get()->Evaluate() + 0.0;
}

char* CConstantToCaptureParamAdapter::GetValueAsText() const
{
    return ParamValueAsText(m_info, GetValue());
}

} // namespace Velk::DataModel::Objects
