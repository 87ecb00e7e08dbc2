#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgCommandWrapper.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"

#include <cstddef>
#include <list>
#include <map>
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
        std::size_t slot;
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
        if (source)
            SetSourceAt(m_nextSlot++, source);
    }

    void AddTarget(TTarget* target)
    {
        if (!target)
            return;
        m_targets.push_back(target);
        if (CanSynchronise())
            GuardedUpdate(nullptr);
    }

    // A place in the list of sources (taken from AddSource's count), for a
    // source that may go and come again: null lets go of the one there,
    // another replaces it, and the sources keep their order.
    std::size_t ReserveSourceSlot() { return m_nextSlot++; }
    void SetSourceAt(std::size_t slot, TConstSource* source)
    {
        auto it = m_sources.begin();
        while (it != m_sources.end() && it->slot < slot)
            ++it;
        bool removed = false;
        if (it != m_sources.end() && it->slot == slot) {
            if (it->source == source)
                return;
            removed = true;
            Unhook(*it);
            it = m_sources.erase(it);
            OnSourcesRemoved();
            // A capture that only the gone source held ends on the targets.
            if (m_sourcesCaptured && !AnySourceCaptured() && !m_paused && m_enabled)
                OnSourceCaptureEnd(nullptr);
        }
        if (!source) {
            if (removed && CanSynchronise())
                GuardedUpdate(nullptr);
            return;
        }
        CItem item {source, slot, MakeCommand(&Self::OnSourceCaptureBegin, source),
                    MakeCommand(&Self::OnSourceCaptureEnd, source), MakeCommand(&Self::OnSourceValueChanged, source)};
        source->GetBeginCaptureEventProvider().AddListener(item.beginListener.get());
        source->GetEndCaptureEventProvider().AddListener(item.endListener.get());
        source->GetValueChangedEventProvider().AddListener(item.valueListener.get());
        m_sources.insert(it, std::move(item));
        OnSourceAdded();
        if (CanSynchronise())
            GuardedUpdate(source);
    }

    // The same for a target: null lets go of the one written there (its
    // forwarded capture ended first), another takes its place.
    std::size_t ReserveTargetSlot() { return m_nextSlot++; }
    void SetTargetAt(std::size_t slot, TTarget* target)
    {
        auto found = m_followedTargets.find(slot);
        TTarget* old = found == m_followedTargets.end() ? nullptr : found->second;
        if (old == target)
            return;
        if (old) {
            m_followedTargets.erase(found);
            for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
                if (*it == old) {
                    m_targets.erase(it);
                    break;
                }
            }
            if (m_sourcesCaptured && m_forwardCapture && !IsSource(old) && old->IsCaptured())
                old->EndCapture();
        }
        if (target) {
            m_followedTargets[slot] = target;
            AddTarget(target);
        }
    }

    void RemoveAllSources()
    {
        for (auto& item : m_sources)
            Unhook(item);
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
        m_followedTargets.clear();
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

    void Unhook(CItem& item)
    {
        item.source->GetBeginCaptureEventProvider().RemoveListener(item.beginListener.get());
        item.source->GetEndCaptureEventProvider().RemoveListener(item.endListener.get());
        item.source->GetValueChangedEventProvider().RemoveListener(item.valueListener.get());
    }

    bool AnySourceCaptured() const
    {
        for (const auto& item : m_sources) {
            if (item.source->IsCaptured())
                return true;
        }
        return false;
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
    std::size_t m_nextSlot = 0;
    std::map<std::size_t, TTarget*> m_followedTargets;
};

} // namespace Velk::DataModel
