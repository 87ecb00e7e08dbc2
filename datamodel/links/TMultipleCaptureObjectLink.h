#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgCommandWrapper.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"

#include <list>
#include <memory>

namespace Velk::DataModel {

// Combines any number of sources into one value written into any number of
// targets. Single thread; the updating flag and the two capture guards stop
// re-entry on that thread. Sources and targets are not owned.
template <class TConstSource, class TTarget>
class TMultipleCaptureObjectLink : public virtual Velk::Core::IEnable, public virtual IDisconnectAndPause
{
public:
    using Self = TMultipleCaptureObjectLink<TConstSource, TTarget>;
    using SourceCommand = Velk::Core::TArgCommandWrapper<Velk::Core::TArgCommand<Self, TConstSource*>>;

    struct CItem
    {
        TConstSource* source;
        std::unique_ptr<SourceCommand> beginListener;
        std::unique_ptr<SourceCommand> endListener;
        std::unique_ptr<SourceCommand> valueListener;
    };
    using Items = std::list<CItem>;
    using Targets = std::list<TTarget*>;

    TMultipleCaptureObjectLink() = default;
    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;

    ~TMultipleCaptureObjectLink() override
    {
        SetEnabled(false);
        // Also ends captures passed on before a pause.
        Disconnect();
    }

    void AddSource(TConstSource* source)
    {
        if (!source)
            return;
        CItem item {source, MakeCommand(&Self::OnSourceCaptureBegin, source),
                    MakeCommand(&Self::OnSourceCaptureEnd, source), MakeCommand(&Self::OnSourceValueChanged, source)};
        source->GetBeginCaptureEventProvider().AddListener(item.beginListener.get());
        source->GetEndCaptureEventProvider().AddListener(item.endListener.get());
        source->GetValueChangedEventProvider().AddListener(item.valueListener.get());
        m_sources.push_back(std::move(item));
        OnSourceAdded();
        if (CanSynchronise())
            GuardedUpdate(source);
    }

    void AddTarget(TTarget* target)
    {
        if (!target)
            return;
        m_targets.push_back(target);
        if (CanSynchronise())
            GuardedUpdate(nullptr);
    }

    void RemoveAllSources()
    {
        for (auto& item : m_sources) {
            item.source->GetBeginCaptureEventProvider().RemoveListener(item.beginListener.get());
            item.source->GetEndCaptureEventProvider().RemoveListener(item.endListener.get());
            item.source->GetValueChangedEventProvider().RemoveListener(item.valueListener.get());
        }
        m_sources.clear();
        OnSourcesRemoved();
    }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    Velk::Core::IEventProvider& GetEnableEventProvider() const { return m_enableEvents; }
    void Enable(bool on) override { SetEnabled(on); }

    void SetEnabled(bool on)
    {
        if (on == m_enabled)
            return;
        if (on) {
            m_enabled = true;
            for (auto& item : m_sources) {
                if (item.source->IsCaptured()) {
                    OnSourceCaptureBegin(nullptr);
                    break;
                }
            }
            if (!m_onlyOnModify && !m_paused && !m_updating)
                GuardedUpdate(nullptr);
        } else {
            if (!m_paused && m_sourcesCaptured)
                OnSourceCaptureEnd(nullptr);
            m_enabled = false;
        }
        m_enableEvents.Notify();
    }

    void Pause(bool pause) override
    {
        if (pause == m_paused)
            return;
        m_paused = pause;
        if (!pause && m_enabled) {
            SetEnabled(false);
            SetEnabled(true);
        }
    }
    bool IsPaused() const { return m_paused; }

    // Captures passed on to the targets end first, so that none stays open on
    // a target the link lets go of.
    void Disconnect() override
    {
        if (m_sourcesCaptured) {
            m_sourcesCaptured = false;
            if (m_forwardCapture)
                EndTargetCaptures(nullptr);
        }
        m_targets.clear();
        RemoveAllSources();
    }

    void SetOnlyOnModify(bool onlyOnModify) { m_onlyOnModify = onlyOnModify; }
    bool IsOnlyOnModify() const { return m_onlyOnModify; }
    void SetForwardCapture(bool forward) { m_forwardCapture = forward; }
    bool IsForwardCapture() const { return m_forwardCapture; }

    const Items& GetSources() const { return m_sources; }
    const Targets& GetTargets() const { return m_targets; }

protected:
    // Recomputes and writes the targets; changed is the source whose change
    // caused the update, or null.
    virtual void Update(TConstSource* changed) = 0;
    virtual void OnSourceAdded() {}
    virtual void OnSourcesRemoved() {}

    // For the setters of the instances: update unless "modify".
    void UpdateIfEnabled()
    {
        if (m_enabled && !m_onlyOnModify && !m_updating)
            GuardedUpdate(nullptr);
    }

    void GuardedUpdate(TConstSource* changed)
    {
        struct CGuard
        {
            bool& flag;
            ~CGuard() { flag = false; }
        } guard {m_updating};
        m_updating = true;
        Update(changed);
    }

    static bool IsSame(TTarget* target, const TConstSource* source)
    {
        return static_cast<const TConstSource*>(target) == source;
    }

    bool IsSource(TTarget* target) const
    {
        for (const auto& item : m_sources) {
            if (IsSame(target, item.source))
                return true;
        }
        return false;
    }

    Items m_sources;
    Targets m_targets;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_onlyOnModify = false;
    bool m_updating = false;

private:
    std::unique_ptr<SourceCommand> MakeCommand(void (Self::*function)(TConstSource*), TConstSource* source)
    {
        return std::make_unique<SourceCommand>(Velk::Core::TArgCommand<Self, TConstSource*>(this, function), source);
    }

    bool CanSynchronise() const { return m_enabled && !m_paused && !m_onlyOnModify && !m_updating; }

    void OnSourceValueChanged(TConstSource* source)
    {
        if (m_paused || !m_enabled || m_updating)
            return;
        GuardedUpdate(source);
    }

    void OnSourceCaptureBegin(TConstSource* source)
    {
        if (m_paused || !m_enabled)
            return;
        m_sourcesCaptured = true;
        if (!m_forwardCapture || m_beginGuard)
            return;
        m_beginGuard = true;
        for (TTarget* target : m_targets) {
            if (!IsSame(target, source) && !target->IsCaptured())
                target->BeginCapture();
        }
        m_beginGuard = false;
    }

    void OnSourceCaptureEnd(TConstSource* source)
    {
        if (m_paused || !m_enabled)
            return;
        m_sourcesCaptured = false;
        if (m_forwardCapture)
            EndTargetCaptures(source);
    }

    void EndTargetCaptures(TConstSource* source)
    {
        if (m_endGuard)
            return;
        m_endGuard = true;
        for (TTarget* target : m_targets) {
            if (!IsSame(target, source) && target->IsCaptured())
                target->EndCapture();
        }
        m_endGuard = false;
    }

    bool m_beginGuard = false;
    bool m_endGuard = false;
    mutable Velk::Core::CEventProvider m_enableEvents;
    bool m_forwardCapture = true;
    bool m_sourcesCaptured = false;
};

} // namespace Velk::DataModel
