#include "datamodel/proxies/CConstObjectInfoProxy.h"

#include <memory>

namespace Velk::DataModel {

using Velk::Core::TCommand;

CConstObjectInfoProxy::CConstObjectInfoProxy(const IConstObjectInfo* source,
                                             Velk::System::IThreadInvoker* proxyInvoker,
                                             Velk::System::IThreadInvoker* ownerInvoker)
    : m_source(source)
    , m_ownerInvoker(ownerInvoker)
    , m_proxyInvoker(proxyInvoker)
    , m_refreshInfoCommand(this, &CConstObjectInfoProxy::RefreshInfo)
    , m_lifeLine(std::make_shared<Velk::System::CLifeLine>())
{
    m_ownerInvoker->Invoke(new TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::Attach), true);
}

CConstObjectInfoProxy::~CConstObjectInfoProxy()
{
    if (!m_ownerInvoker->Invoke(new TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::Detach), true))
        Detach();
    m_lifeLine->Cut();
}

const char* CConstObjectInfoProxy::GetName() const
{
    Refresh();
    return m_cachedInfo.GetName();
}

const char* CConstObjectInfoProxy::GetComment() const
{
    Refresh();
    return m_cachedInfo.GetComment();
}

const Velk::Runtime::IClonableNamedObjectsFactory* CConstObjectInfoProxy::GetMetaDataFactory() const
{
    return m_cachedInfo.GetMetaDataFactory();
}

Velk::Core::IEventProvider* CConstObjectInfoProxy::GetEventProvider() const
{
    return &m_infoEvents;
}

void CConstObjectInfoProxy::Attach()
{
    m_sourceEvents = m_source->GetEventProvider();
    if (m_sourceEvents) {
        m_infoRelay = new TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnInfoChanged);
        m_sourceEvents->AddListener(m_infoRelay);
    }
    RefreshInfo();
}

void CConstObjectInfoProxy::Detach()
{
    if (m_infoRelay && m_sourceEvents)
        m_sourceEvents->RemoveListener(m_infoRelay, true);
}

// Owner's thread, inside the source's notification.
void CConstObjectInfoProxy::OnInfoChanged()
{
    m_infoStale = true;
    if (!m_proxyInvoker) {
        m_infoEvents.Notify();
        return;
    }
    if (m_notifyQueued.exchange(true))
        return;
    auto* command = new Velk::System::TLifeLineCommand<CConstObjectInfoProxy>(
        m_lifeLine, this, &CConstObjectInfoProxy::RunQueuedNotify);
    if (!m_proxyInvoker->Post(command, true)) {
        delete command;
        m_notifyQueued = false;
    }
}

void CConstObjectInfoProxy::RunQueuedNotify()
{
    m_notifyQueued = false;
    NotifyIfStale();
}

void CConstObjectInfoProxy::NotifyIfStale()
{
    if (m_infoStale)
        m_infoEvents.Notify();
}

// Owner's side. The metadata is the source's own (thread-safe) set, so that
// what is written through it reaches the owner.
void CConstObjectInfoProxy::RefreshInfo()
{
    m_infoStale = false;
    auto* events = dynamic_cast<Velk::Core::CEventProvider*>(m_cachedInfo.GetEventProvider());
    if (events)
        events->EnableNotifications(false);
    m_cachedInfo.Assign(*m_source);
    m_cachedInfo.SetMetaDataFactory(m_source->GetMetaDataFactory(), false);
    if (events)
        events->EnableNotifications(true);
}

void CConstObjectInfoProxy::Refresh() const
{
    if (!m_infoStale)
        return;
    Velk::Core::CScopedLock lock(m_lock);
    if (m_infoStale)
        m_ownerInvoker->Invoke(&m_refreshInfoCommand, false);
}

} // namespace Velk::DataModel
