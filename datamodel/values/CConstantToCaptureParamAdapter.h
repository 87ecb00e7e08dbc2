#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/CParamInfo.h"
#include "math/functions/IFunction.h"
#include "math/functions/TOwnershipWithClone.h"

namespace Velk::DataModel::Objects {

// A math constant published as a read-only parameter. Nothing is cached: a
// change of the constant shows at once; the class that changes it notifies
// the value-changed provider.
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    // Without a constant, an owned CConstant of 0.0.
    explicit CConstantToCaptureParamAdapter(Velk::Math::IConstant* constant = nullptr, bool owned = true);
    ~CConstantToCaptureParamAdapter() override;
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;

    double GetValue() const override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCapture; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captured; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;

    const Velk::Math::IConstant* GetConstant() const { return m_constant.Get(); }
    // The description, for its creator to fill in.
    CParamInfo& GetWritableInfo() { return m_info; }

protected:
    CParamInfo m_info;
    Velk::Core::TOwnershipWithClone<const Velk::Math::IConstant> m_constant;
    bool m_captured = false;
    mutable Velk::Core::CEventProvider m_valueChanged;
    mutable Velk::Core::CEventProvider m_beginCapture;
    mutable Velk::Core::CEventProvider m_endCapture;
};

} // namespace Velk::DataModel::Objects
