#include "datamodel/proxies/CConstActionMTProxy.h"

#include <memory>

namespace Velk::DataModel::Objects {

using Velk::Core::TCommand;
using Self = CConstActionMTProxy;

CConstActionMTProxy::CConstActionMTProxy(const IConstAction* source, Velk::System::IThreadInvoker* proxyInvoker,
                                         Velk::System::IThreadInvoker* ownerInvoker)
    : m_refreshInfoCommand(this, &Self::RefreshInfo)
    , m_refreshEnabledCommand(this, &Self::RefreshEnabled)
    , m_executeCommand(this, &Self::ExecuteSource)
    , m_proxyInvoker(proxyInvoker)
    , m_ownerInvoker(ownerInvoker)
    , m_source(const_cast<IConstAction*>(source))
    , m_lifeLine(std::make_shared<Velk::System::CLifeLine>())
{
    m_ownerInvoker->Invoke(new TCommand<Self>(this, &Self::Attach), true);
    if (m_runningCount != 0)
        m_runningEvents.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy()
{
    if (!m_ownerInvoker->Invoke(new TCommand<Self>(this, &Self::Detach), true))
        Detach();
    m_lifeLine->Cut();
}

// Owner's side. The enabled state is read here too, so that a proxy of a
// disabled action does not start out enabled.
void CConstActionMTProxy::Attach()
{
    m_runningRelay = new TCommand<Self>(this, &Self::OnRunningChanged);
    m_source->GetRunningEventProvider().AddListener(m_runningRelay);
    m_sourceEnableEvents = m_source->GetEnabledEventProvider();
    if (m_sourceEnableEvents) {
        m_enableRelay = new TCommand<Self>(this, &Self::OnEnableChanged);
        m_sourceEnableEvents->AddListener(m_enableRelay);
    }
    m_sourceInfoEvents = m_source->GetInfo().GetEventProvider();
    if (m_sourceInfoEvents) {
        m_infoRelay = new TCommand<Self>(this, &Self::OnInfoChanged);
        m_sourceInfoEvents->AddListener(m_infoRelay);
    }
    RefreshInfo();
    RefreshEnabled();
    m_runningCount += m_source->IsRunning() ? 1 : 0;
}

void CConstActionMTProxy::Detach()
{
    if (m_runningRelay)
        m_source->GetRunningEventProvider().RemoveListener(m_runningRelay, true);
    if (m_enableRelay && m_sourceEnableEvents)
        m_sourceEnableEvents->RemoveListener(m_enableRelay, true);
    if (m_infoRelay && m_sourceInfoEvents)
        m_sourceInfoEvents->RemoveListener(m_infoRelay, true);
}

void CConstActionMTProxy::OnRunningChanged()
{
    if (!m_proxyInvoker || m_executingFromProxy)
        return;
    PostCommand(m_source->IsRunning() ? &Self::StartRunning : &Self::StopRunning);
}

void CConstActionMTProxy::OnEnableChanged()
{
    m_enableStale = true;
    if (m_proxyInvoker && !m_updateQueued.exchange(true))
        PostCommand(&Self::RunQueuedUpdate);
}

void CConstActionMTProxy::OnInfoChanged()
{
    m_infoStale = true;
    if (m_proxyInvoker && !m_updateQueued.exchange(true))
        PostCommand(&Self::RunQueuedUpdate);
}

void CConstActionMTProxy::PostCommand(void (Self::*function)())
{
    auto* command = new Velk::System::TLifeLineCommand<Self>(m_lifeLine, this, function);
    if (!m_proxyInvoker->Post(command, true)) {
        delete command;
        if (function == &Self::RunQueuedUpdate)
            m_updateQueued = false;
    }
}

void CConstActionMTProxy::RunQueuedUpdate()
{
    m_updateQueued = false;
    Self::Update();
}

void CConstActionMTProxy::StartRunning()
{
    if (m_runningCount++ == 0)
        m_runningEvents.Notify();
}

void CConstActionMTProxy::StopRunning()
{
    if (m_runningCount.load() > 0 && --m_runningCount == 0)
        m_runningEvents.Notify();
}

bool CConstActionMTProxy::IsEnabled() const
{
    if (!m_proxyInvoker)
        const_cast<Self*>(this)->Self::Update();
    return m_cachedEnabled;
}

const IConstActionInfo& CConstActionMTProxy::GetInfo() const
{
    if (!m_proxyInvoker)
        const_cast<Self*>(this)->Self::Update();
    return m_cachedInfo;
}

// Refreshed under the proxy's lock, told once it is let go: a listener may
// wait for another thread that updates or reads the proxy.
void CConstActionMTProxy::Update()
{
    bool enabled = false, info = false;
    {
        Velk::Core::CScopedLock lock(m_proxyLock);
        if (!m_attached)
            return;
        if (m_enableStale) {
            const bool was = m_cachedEnabled;
            m_ownerInvoker->Invoke(&m_refreshEnabledCommand, false);
            enabled = was != m_cachedEnabled;
        }
        if (m_infoStale) {
            m_ownerInvoker->Invoke(&m_refreshInfoCommand, false);
            info = true;
        }
    }
    if (enabled)
        m_enableEvents.Notify();
    if (info)
        if (auto* events = dynamic_cast<Velk::Core::INotify*>(m_cachedInfo.GetEventProvider()))
            events->Notify();
}

void CConstActionMTProxy::SetAttached(bool attached)
{
    Velk::Core::CScopedLock lock(m_proxyLock);
    m_attached = attached;
}

void CConstActionMTProxy::Execute()
{
    if (!m_cachedEnabled)
        return;
    StartRunning();
    // A throwing action must not leave the proxy running for ever.
    struct CStopRunning
    {
        Self* proxy;
        ~CStopRunning() { proxy->StopRunning(); }
    } stop {this};
    m_ownerInvoker->Invoke(&m_executeCommand, false);
}

// Owner's side.
void CConstActionMTProxy::RefreshInfo()
{
    m_infoStale = false;
    auto* events = dynamic_cast<Velk::Core::CEventProvider*>(m_cachedInfo.GetEventProvider());
    if (events)
        events->EnableNotifications(false);
    m_cachedInfo.Assign(m_source->GetInfo());
    if (events)
        events->EnableNotifications(true);
}

void CConstActionMTProxy::RefreshEnabled()
{
    m_enableStale = false;
    m_cachedEnabled = m_source->IsEnabled();
}

void CConstActionMTProxy::ExecuteSource()
{
    m_executingFromProxy = true;
    // Cleared on every exit, or the proxy would ignore the source's running
    // changes from then on.
    struct CClear
    {
        std::atomic<bool>& flag;
        ~CClear() { flag = false; }
    } clear {m_executingFromProxy};
    m_source->Execute();
}

} // namespace Velk::DataModel::Objects
