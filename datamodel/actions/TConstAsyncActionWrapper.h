#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/actions/CPostGuard.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/capture/ICapture.h"

#include <atomic>

namespace Velk::DataModel::Objects {

// An action that runs one member function of its owner on an invoker's
// thread: executing posts the call and returns. A gesture in progress on the
// capture target stays open until the posted run ends. Runs still pending
// when the wrapper dies are withdrawn.
template <class TOwner>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
    using ExecuteMember = void (TOwner::*)();
    using EnableGetter = bool (TOwner::*)() const;
    using EnableEventGetter = Velk::Core::IEventProvider* (TOwner::*)();

    TConstAsyncActionWrapper(TOwner* owner, ExecuteMember execute, Velk::System::IThreadInvoker* invoker,
                             Velk::Core::ICapture* capture = nullptr, EnableGetter enableGetter = nullptr,
                             EnableEventGetter enableEventGetter = nullptr)
        : m_invoker(invoker)
        , m_owner(owner)
        , m_execute(execute)
        , m_enableGetter(enableGetter)
        , m_enableEventGetter(enableEventGetter)
        , m_enableRelay(this, &TConstAsyncActionWrapper::RelayEnable)
        , m_capture(capture)
    {
        if (m_owner && m_enableEventGetter) {
            if (Velk::Core::IEventProvider* events = (m_owner->*m_enableEventGetter)())
                events->AddListener(&m_enableRelay);
        }
    }
    ~TConstAsyncActionWrapper() override
    {
        m_guard.Withdraw();
        if (m_owner && m_enableEventGetter) {
            if (Velk::Core::IEventProvider* events = (m_owner->*m_enableEventGetter)()) {
                Velk::Core::ICommand* relay = &m_enableRelay;
                events->RemoveListener(relay, false);
            }
        }
    }
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;

    // ICommand (any thread)
    void Execute() override
    {
        if (m_pending.fetch_add(1) == 0)
            m_runningChanged.Notify();
        if (m_capture && m_capture->IsCaptured()) {
            m_ownCaptures.fetch_add(1);
            m_capture->BeginCapture();
        }
        const bool posted = m_invoker && m_guard.Post(*m_invoker, [this] { RunOwner(); }, [this] { EndRun(); });
        if (!posted)
            EndRun();
    }

    // IConstEnable
    bool IsEnabled() const override
    {
        if (m_owner && m_enableGetter)
            return (m_owner->*m_enableGetter)();
        return m_enabled.load();
    }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }

    // IConstAction
    bool IsRunning() const override { return m_pending.load() > 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningChanged; }
    const IConstActionInfo& GetInfo() const override { return m_info; }

    // For the owner: the label, and the stored flag of a wrapper without
    // enable getter (the owner raises the event itself).
    CActionInfo& GetWritableInfo() { return m_info; }
    void SetName(const char* name) { m_info.SetName(name); }
    bool SetStoredEnable(bool enabled) { return m_enabled.exchange(enabled) != enabled; }
    void NotifyEnableChanged() { m_enableChanged.Notify(); }
    int GetPendingCount() const { return m_pending.load(); }

private:
    void RunOwner()
    {
        if (m_owner && m_execute)
            (m_owner->*m_execute)();
    }
    void EndRun()
    {
        if (m_pending.fetch_sub(1) == 1)
            m_runningChanged.Notify();
        if (m_capture) {
            int own = m_ownCaptures.load();
            while (own > 0 && !m_ownCaptures.compare_exchange_weak(own, own - 1)) {
            }
            if (own > 0)
                m_capture->EndCapture();
        }
    }
    void RelayEnable() { m_enableChanged.Notify(); }

    CActionInfo m_info;
    Velk::System::IThreadInvoker* m_invoker;
    TOwner* m_owner;
    ExecuteMember m_execute;
    EnableGetter m_enableGetter;
    EnableEventGetter m_enableEventGetter;
    mutable Velk::Core::CEventProvider m_enableChanged;
    mutable Velk::Core::CEventProvider m_runningChanged;
    Velk::Core::TCommand<TConstAsyncActionWrapper> m_enableRelay;
    std::atomic<bool> m_enabled {true};
    std::atomic<int> m_pending {0};
    Velk::Core::ICapture* m_capture;
    std::atomic<int> m_ownCaptures {0};
    // Last: withdrawn first.
    CPostGuard m_guard;
};

} // namespace Velk::DataModel::Objects
