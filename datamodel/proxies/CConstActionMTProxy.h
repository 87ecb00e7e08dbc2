#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CLifeLine.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/proxies/IProxyValueUpdate.h"

#include <atomic>

namespace Velk::DataModel::Objects {

// An action seen through a proxy.
class IConstActionProxy : public virtual IConstAction, public virtual Velk::DataModel::IProxyValueUpdate
{
public:
    ~IConstActionProxy() override = default;
};

// The proxy of an action owned by another thread: executions run on the
// owner's side and the caller waits; the enabled state, the description and
// the running state reach the proxy's listeners on the proxy's thread.
// Every relay posts (none waits for the proxy's thread while the source's
// locks are held), so an owner never blocks on a proxy.
class CConstActionMTProxy : public virtual IConstActionProxy
{
public:
    CConstActionMTProxy(const IConstAction* source, Velk::System::IThreadInvoker* proxyInvoker,
                        Velk::System::IThreadInvoker* ownerInvoker);
    ~CConstActionMTProxy() override;
    CConstActionMTProxy(const CConstActionMTProxy&) = delete;
    CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;

    // IConstEnable
    bool IsEnabled() const override;
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    // ICommand
    void Execute() override;
    // IConstAction
    bool IsRunning() const override { return m_runningCount.load() != 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningEvents; }
    const IConstActionInfo& GetInfo() const override;
    // IProxyValueUpdate
    void Update() override;
    void SetAttached(bool attached) override;

private:
    void Attach();
    void Detach();
    void OnRunningChanged();
    void OnEnableChanged();
    void OnInfoChanged();
    void StartRunning();
    void StopRunning();
    void RunQueuedUpdate();
    void RefreshInfo();
    void RefreshEnabled();
    void ExecuteSource();
    void PostCommand(void (CConstActionMTProxy::*function)());

    CActionInfo m_cachedInfo;
    Velk::Core::TCommand<CConstActionMTProxy> m_refreshInfoCommand;
    Velk::Core::TCommand<CConstActionMTProxy> m_refreshEnabledCommand;
    Velk::Core::TCommand<CConstActionMTProxy> m_executeCommand;
    Velk::Core::ICommand* m_runningRelay = nullptr;
    Velk::Core::ICommand* m_enableRelay = nullptr;
    Velk::Core::ICommand* m_infoRelay = nullptr;
    Velk::Core::IEventProvider* m_sourceEnableEvents = nullptr;
    Velk::Core::IEventProvider* m_sourceInfoEvents = nullptr;
    Velk::System::IThreadInvoker* m_proxyInvoker;
    Velk::System::IThreadInvoker* m_ownerInvoker;
    IConstAction* m_source;
    Velk::Core::CEventProvider m_enableEvents;
    mutable Velk::Core::CEventProvider m_runningEvents;
    std::atomic<bool> m_cachedEnabled {true};
    std::atomic<int> m_runningCount {0};
    std::atomic<bool> m_executingFromProxy {false};
    bool m_attached = true; // under m_proxyLock
    std::atomic<bool> m_infoStale {false};
    std::atomic<bool> m_enableStale {false};
    std::atomic<bool> m_updateQueued {false};
    Velk::System::LifeLinePtr m_lifeLine;
    mutable Velk::System::CCriticalSection m_proxyLock {Velk::System::ELockKind::ModelProxy};
};

} // namespace Velk::DataModel::Objects
