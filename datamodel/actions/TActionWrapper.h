#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/actions/IAction.h"

#include <atomic>

namespace Velk::DataModel::Objects {

// An action that runs one member function of its owner at once, on the
// calling thread.
template <class TOwner>
class TActionWrapper : public virtual IAction
{
public:
    using ExecuteMember = void (TOwner::*)();
    using EnableGetter = bool (TOwner::*)() const;
    using EnableSetter = void (TOwner::*)(bool);
    using EnableEventGetter = Velk::Core::IEventProvider* (TOwner::*)();

    TActionWrapper(TOwner* owner, ExecuteMember execute, EnableGetter enableGetter = nullptr,
                   EnableSetter enableSetter = nullptr, EnableEventGetter enableEventGetter = nullptr)
        : m_owner(owner)
        , m_execute(execute)
        , m_enableGetter(enableGetter)
        , m_enableSetter(enableSetter)
        , m_enableEventGetter(enableEventGetter)
        , m_enableRelay(this, &TActionWrapper::RelayEnable)
    {
        if (m_owner && m_enableEventGetter) {
            if (Velk::Core::IEventProvider* events = (m_owner->*m_enableEventGetter)())
                events->AddListener(&m_enableRelay);
        }
    }
    ~TActionWrapper() override
    {
        if (m_owner && m_enableEventGetter) {
            if (Velk::Core::IEventProvider* events = (m_owner->*m_enableEventGetter)()) {
                Velk::Core::ICommand* relay = &m_enableRelay;
                events->RemoveListener(relay, false);
            }
        }
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;

    // ICommand
    void Execute() override
    {
        if (m_running.fetch_add(1) == 0)
            m_runningChanged.Notify();
        if (m_owner && m_execute)
            (m_owner->*m_execute)();
        if (m_running.fetch_sub(1) == 1)
            m_runningChanged.Notify();
    }

    // IConstEnable / IEnable
    bool IsEnabled() const override
    {
        if (m_owner && m_enableGetter) {
            const bool enabled = (m_owner->*m_enableGetter)();
            m_enabled.store(enabled);
            return enabled;
        }
        return m_enabled.load();
    }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }
    void Enable(bool enabled) override
    {
        if (m_enabled.exchange(enabled) == enabled)
            return;
        if (m_owner && m_enableSetter)
            (m_owner->*m_enableSetter)(enabled);
        if (!(m_enableSetter && m_enableEventGetter))
            m_enableChanged.Notify();
    }

    // IConstAction
    bool IsRunning() const override { return m_running.load() > 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningChanged; }
    const IConstActionInfo& GetInfo() const override { return m_info; }

    CActionInfo& GetWritableInfo() { return m_info; }
    void SetName(const char* name) { m_info.SetName(name); }

private:
    void RelayEnable() { m_enableChanged.Notify(); }

    CActionInfo m_info;
    TOwner* m_owner;
    ExecuteMember m_execute;
    EnableGetter m_enableGetter;
    EnableSetter m_enableSetter;
    EnableEventGetter m_enableEventGetter;
    mutable Velk::Core::CEventProvider m_enableChanged;
    mutable Velk::Core::CEventProvider m_runningChanged;
    Velk::Core::TCommand<TActionWrapper> m_enableRelay;
    mutable std::atomic<bool> m_enabled {true};
    std::atomic<int> m_running {0};
};

} // namespace Velk::DataModel::Objects
