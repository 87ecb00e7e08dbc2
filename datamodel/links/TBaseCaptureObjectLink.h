#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::DataModel {

// Makes a target capture object follow a source: the source's value changes
// are transferred by Update(), its captures (user gestures) are passed on to
// the target. Created disabled; single thread; sources and targets are not
// owned and must outlive the link or be disconnected first.
template <class TConstSource, class TTarget>
class TBaseCaptureObjectLink : public virtual Velk::Core::IEnable, public virtual IDisconnectAndPause
{
public:
    using Self = TBaseCaptureObjectLink<TConstSource, TTarget>;

    TBaseCaptureObjectLink(TConstSource* source = nullptr, TTarget* target = nullptr)
        : m_valueListener(this, &Self::OnSourceValueChangedCommand)
        , m_beginListener(this, &Self::OnSourceCaptureBeginCommand)
        , m_endListener(this, &Self::OnSourceCaptureEndCommand)
    {
        SetSource(source);
        BeforeTargetChange();
        m_target = target;
        AfterTargetChange();
        if (!m_onlyOnModify && m_target)
            OnSourceValueChanged();
    }

    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

    ~TBaseCaptureObjectLink() override
    {
        // A capture passed on to the target is ended before the target goes,
        // so that no gesture is left open on it.
        EndTargetCapture();
        BeforeTargetChange();
        m_target = nullptr;
        AfterTargetChange();
        SetSource(nullptr);
        m_enabled = false;
    }

    void SetSource(TConstSource* source)
    {
        const bool enabled = m_enabled;
        SetEnabled(false);
        if (m_source) {
            m_source->GetValueChangedEventProvider().RemoveListener(&m_valueListener);
            m_source->GetBeginCaptureEventProvider().RemoveListener(&m_beginListener);
            m_source->GetEndCaptureEventProvider().RemoveListener(&m_endListener);
        }
        BeforeSourceChange();
        m_source = source;
        if (m_source) {
            m_source->GetValueChangedEventProvider().AddListener(&m_valueListener);
            m_source->GetBeginCaptureEventProvider().AddListener(&m_beginListener);
            m_source->GetEndCaptureEventProvider().AddListener(&m_endListener);
        }
        AfterSourceChange();
        SetEnabled(enabled);
    }

    void SetTarget(TTarget* target)
    {
        if (target != m_target)
            EndTargetCapture();
        BeforeTargetChange();
        m_target = target;
        AfterTargetChange();
        if (!m_onlyOnModify && m_target)
            OnSourceValueChanged();
    }

    TConstSource* GetSource() const { return m_source; }
    TTarget* GetTarget() const { return m_target; }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    Velk::Core::IEventProvider& GetEnableEventProvider() const { return m_enableEvents; }
    void Enable(bool on) override { SetEnabled(on); }

    void SetEnabled(bool on)
    {
        if (on == m_enabled)
            return;
        Transition(on);
        m_enableEvents.Notify();
    }

    // IDisconnectAndPause
    void Pause(bool pause) override
    {
        if (pause == m_paused)
            return;
        m_paused = pause;
        if (pause || !m_enabled)
            return;
        // Resuming restarts the link without enable events.
        if (m_source)
            Transition(false);
        m_enabled = false;
        Transition(true);
    }
    bool IsPaused() const { return m_paused; }

    void Disconnect() override
    {
        SetTarget(nullptr);
        SetSource(nullptr);
    }

    // The trigger condition "modify" (set) or "always" (clear).
    void SetOnlyOnModify(bool onlyOnModify) { m_onlyOnModify = onlyOnModify; }
    bool IsOnlyOnModify() const { return m_onlyOnModify; }
    // "capture_enabled": pass source captures on to the target.
    void SetForwardCapture(bool forward) { m_forwardCapture = forward; }
    bool IsForwardCapture() const { return m_forwardCapture; }
    bool IsTargetCaptured() const { return m_targetCaptured; }

protected:
    // Moves the source's value into the target.
    virtual void Update() = 0;
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void BeforeSourceChange() {}
    virtual void AfterSourceChange() {}
    virtual void BeforeTargetChange() {}
    virtual void AfterTargetChange() {}

    virtual void OnSourceCaptureBegin()
    {
        if (m_paused || !m_enabled || !m_target)
            return;
        m_targetCaptured = true;
        if (m_forwardCapture)
            m_target->BeginCapture();
    }

    virtual void OnSourceValueChanged()
    {
        if (m_paused || !m_enabled)
            return;
        Update();
    }

    virtual void OnSourceCaptureEnd()
    {
        if (m_paused || !m_enabled || !m_target)
            return;
        m_targetCaptured = false;
        if (m_forwardCapture)
            m_target->EndCapture();
    }

    // Ends the capture held open on the current target, if any.
    virtual void EndTargetCapture()
    {
        if (!m_targetCaptured)
            return;
        m_targetCaptured = false;
        if (m_target)
            m_target->EndCapture();
    }

    TConstSource* m_source = nullptr;
    TTarget* m_target = nullptr;
    bool m_onlyOnModify = false;
    bool m_targetCaptured = false;

private:
    void OnSourceValueChangedCommand() { OnSourceValueChanged(); }
    void OnSourceCaptureBeginCommand() { OnSourceCaptureBegin(); }
    void OnSourceCaptureEndCommand() { OnSourceCaptureEnd(); }

    void Transition(bool on)
    {
        if (!m_source) {
            m_enabled = on;
            return;
        }
        if (on) {
            m_enabled = true;
            if (m_source->IsCaptured())
                OnSourceCaptureBegin();
            OnEnabled();
            if (!m_onlyOnModify)
                OnSourceValueChanged();
        } else {
            m_enabled = false;
            // Sent even without forwarding: the link ends what it tracked.
            if (m_targetCaptured) {
                m_targetCaptured = false;
                if (m_target)
                    m_target->EndCapture();
            }
            OnDisabled();
        }
    }

    Velk::Core::TCommand<Self> m_valueListener;
    Velk::Core::TCommand<Self> m_beginListener;
    Velk::Core::TCommand<Self> m_endListener;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_forwardCapture = true;
    mutable Velk::Core::CEventProvider m_enableEvents;
};

// A link that copies the source's value into the target as it is.
template <class TConstSource, class TTarget>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TConstSource, TTarget>
{
public:
    TCaptureObjectLink(TConstSource* source = nullptr, TTarget* target = nullptr)
        : TBaseCaptureObjectLink<TConstSource, TTarget>(source, target)
    {
    }

protected:
    void Update() override
    {
        if (this->m_source && this->m_target)
            this->m_target->SetValue(this->m_source->GetValue());
    }
};

} // namespace Velk::DataModel
