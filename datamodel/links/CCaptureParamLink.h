#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/IReverse.h"
#include "datamodel/links/TBaseCaptureObjectLink.h"
#include "math/functions/IFunction.h"

namespace Velk::DataModel::Objects {

// A parameter link that maps values through a response function, optionally
// in normalised positions, mirrored (reverse) or by differences (the target
// moves by the mapped change of the source and keeps its own offset).
class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParamObject, ICaptureParamObject>,
                          public virtual IReverse
{
public:
    CCaptureParamLink(IConstCaptureParamObject* source = nullptr, ICaptureParamObject* target = nullptr);
    ~CCaptureParamLink() override;

    // "diff" (set) or "normal" (clear); back to normal copies at once.
    void SetDiffMode(bool diff);
    bool IsDiffMode() const { return m_diffMode; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    // A response-curve code (see Velk::Math::GetResponseCurveFunctions).
    void SetResponseCurve(int code);
    // A caller's function (for instance a compiled formula), owned or not.
    void SetResponseFunction(const Velk::Math::IFunction* function, bool owned);
    const Velk::Math::IFunction* GetResponseFunction() const { return m_response.Get(); }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Velk::Core::IEventProvider& GetReverseEventProvider() const override { return m_reverseEvents; }

    // Public for the transfer tests and for callers that preview a transfer.
    double Map(double x) const;

protected:
    void Update() override;
    void OnEnabled() override;
    void BeforeTargetChange() override;
    void AfterTargetChange() override;

private:
    void OnTargetInfoChanged();
    void ReplaceResponse(const Velk::Math::IFunction* function, bool owned);

    Velk::Core::TOwnership<const Velk::Math::IFunction> m_response;
    bool m_reverse = false;
    mutable Velk::Core::CEventProvider m_reverseEvents;
    bool m_normalized = false;
    bool m_diffMode = false;
    double m_lastValue = 0.0;
    Velk::Core::TCommand<CCaptureParamLink> m_targetInfoListener;
    // The description the listener is registered with.
    const IConstParamInfo* m_listenedInfo = nullptr;
};

} // namespace Velk::DataModel::Objects
