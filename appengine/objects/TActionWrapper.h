#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/actions/IAction.h"

namespace Velk::DataModel::Objects {

// Publishes member functions of an owner as a model action: one member runs
// the action; optional members read and write the owner's enabled state and
// give its enable-changed event. The owner is not owned and must outlive the
// wrapper. Execute does not look at the enabled state. Single thread.
template <class TOwner>
class TActionWrapper : public virtual IAction
{
public:
    using ExecuteMember = void (TOwner::*)();
    using IsEnabledMember = bool (TOwner::*)() const;
    using SetEnabledMember = void (TOwner::*)(bool);
    using EnableEventMember = Velk::Core::IEventProvider* (TOwner::*)();

    TActionWrapper(TOwner* owner, ExecuteMember execute, IsEnabledMember isEnabled = nullptr,
                   EnableEventMember enableEvent = nullptr, SetEnabledMember setEnabled = nullptr)
        : m_execute(owner, execute)
        , m_owner(owner)
        , m_isEnabled(isEnabled)
        , m_setEnabled(setEnabled)
        , m_enableEvent(enableEvent)
        , m_enableFollower(this, &TActionWrapper::OnOwnerEnableChanged)
    {
        if (Velk::Core::IEventProvider* events = OwnerEnableEvents())
            events->AddListener(&m_enableFollower);
    }
    ~TActionWrapper() override
    {
        if (Velk::Core::IEventProvider* events = OwnerEnableEvents())
            events->RemoveListener(&m_enableFollower);
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;

    // IConstEnable
    bool IsEnabled() const override
    {
        if (m_isEnabled && m_owner)
            m_enabled = (m_owner->*m_isEnabled)();
        return m_enabled;
    }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }

    // IEnable
    void Enable(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        if (m_setEnabled && m_owner)
            (m_owner->*m_setEnabled)(enabled);
        // With both, the owner's own event reaches our listeners through the
        // follower.
        if (!(m_setEnabled && m_enableEvent))
            m_enableEvents.Notify();
    }
    void SetEnabled(bool enabled) { Enable(enabled); }

    // ICommand: nested runs from inside the owner's member only count.
    void Execute() override
    {
        if (++m_runningDepth == 1)
            m_runningEvents.Notify();
        try {
            m_execute.Execute();
        } catch (...) {
            EndRun();
            throw;
        }
        EndRun();
    }

    // IConstAction
    bool IsRunning() const override { return m_runningDepth != 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningEvents; }
    const IConstActionInfo& GetInfo() const override { return m_info; }

    CActionInfo& GetWritableInfo() { return m_info; }

private:
    void EndRun()
    {
        if (--m_runningDepth == 0)
            m_runningEvents.Notify();
    }
    void OnOwnerEnableChanged() { m_enableEvents.Notify(); }
    Velk::Core::IEventProvider* OwnerEnableEvents() const
    {
        return m_enableEvent && m_owner ? (m_owner->*m_enableEvent)() : nullptr;
    }

    CActionInfo m_info;
    Velk::Core::TCommand<TOwner> m_execute;
    TOwner* m_owner;
    IsEnabledMember m_isEnabled;
    SetEnabledMember m_setEnabled;
    EnableEventMember m_enableEvent;
    mutable Velk::Core::CEventProvider m_enableEvents;
    mutable Velk::Core::CEventProvider m_runningEvents;
    Velk::Core::TCommand<TActionWrapper> m_enableFollower;
    mutable bool m_enabled = true;
    int m_runningDepth = 0;
};

} // namespace Velk::DataModel::Objects
