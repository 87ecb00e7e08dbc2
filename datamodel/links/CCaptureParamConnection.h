#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IEnable.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/IReverse.h"
#include "math/functions/IFunction.h"

#include <cstdint>

namespace Velk::DataModel::Objects {

// Ties two parameters together in both directions. With the constraint flag
// (normal mode) a value that the other side clips or quantises is sent back,
// so that both agree. Single thread; the parameters are not owned.
class CCaptureParamConnection : public virtual Velk::Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
    CCaptureParamConnection(ICaptureParamObject* second = nullptr, ICaptureParamObject* first = nullptr);
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
    ~CCaptureParamConnection() override;

    void SetFirst(ICaptureParamObject* first);
    void SetSecond(ICaptureParamObject* second);
    ICaptureParamObject* GetFirst() const { return m_first; }
    ICaptureParamObject* GetSecond() const { return m_second; }

    void SetResponseCurve(int code);
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    void SetDiffMode(bool diff);
    bool IsDiffMode() const { return m_diffMode; }
    void SetConstraint(bool constraint) { m_constraint = constraint; }
    bool GetConstraint() const { return m_constraint; }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Velk::Core::IEventProvider& GetReverseEventProvider() const override { return m_reverseEvents; }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    Velk::Core::IEventProvider& GetEnableEventProvider() const { return m_enableEvents; }
    void Enable(bool on) override { SetEnabled(on); }
    void SetEnabled(bool on);

    // IDisconnectAndPause
    void Disconnect() override;
    void Pause(bool pause) override;
    bool IsPaused() const { return m_paused; }

protected:
    virtual void OnFirstCaptureBegin();
    virtual void OnFirstValueChanged();
    virtual void OnFirstCaptureEnd();
    virtual void OnSecondCaptureBegin();
    virtual void OnSecondValueChanged();
    virtual void OnSecondCaptureEnd();

private:
    using Listener = Velk::Core::TCommand<CCaptureParamConnection>;

    void SwitchOn();
    void SwitchOff();
    void Propagate(ICaptureParamObject* from, ICaptureParamObject* to, double last);
    double Map(const ICaptureParamObject& from, const ICaptureParamObject& to, double x) const;
    void ReadLastValues();

    ICaptureParamObject* m_first = nullptr;
    ICaptureParamObject* m_second = nullptr;
    Listener* m_firstValueListener = nullptr;
    Listener* m_firstBeginListener = nullptr;
    Listener* m_firstEndListener = nullptr;
    Listener* m_secondValueListener = nullptr;
    Listener* m_secondBeginListener = nullptr;
    Listener* m_secondEndListener = nullptr;
    bool m_enabled = false;
    const Velk::Math::IFunction* m_curve = nullptr;
    const Velk::Math::IFunction* m_inverse = nullptr;
    bool m_reverse = false;
    mutable Velk::Core::CEventProvider m_reverseEvents;
    bool m_normalized = false;
    bool m_constraint = false;
    int32_t m_depth = 0;
    bool m_diffMode = false;
    double m_firstLast = 0.0;
    double m_secondLast = 0.0;
    mutable Velk::Core::CEventProvider m_enableEvents;
    bool m_paused = false;
    bool m_secondCaptured = false;
    bool m_firstCaptured = false;
};

} // namespace Velk::DataModel::Objects
