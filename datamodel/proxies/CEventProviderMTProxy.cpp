#include "datamodel/proxies/CEventProviderMTProxy.h"

#include <memory>

namespace Velk::DataModel {

using Velk::Core::TCommand;

CEventProviderMTProxy::CEventProviderMTProxy(Velk::Core::IEventProvider* source,
                                             Velk::System::IThreadInvoker* proxyInvoker,
                                             Velk::System::IThreadInvoker* ownerInvoker)
    : m_ownerInvoker(ownerInvoker)
    , m_proxyInvoker(proxyInvoker)
    , m_source(source)
    , m_relayCommand(this, &CEventProviderMTProxy::OnSourceNotified)
    , m_lifeLine(std::make_shared<Velk::System::CLifeLine>())
{
    m_ownerInvoker->Invoke(new TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::AttachRelay), true);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    if (!m_ownerInvoker->Invoke(new TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::DetachRelay),
                                true))
        DetachRelay();
    m_lifeLine->Cut();
}

void CEventProviderMTProxy::AttachRelay()
{
    if (m_source)
        m_source->AddListener(&m_relayCommand);
}

void CEventProviderMTProxy::DetachRelay()
{
    if (m_source)
        m_source->RemoveListener(&m_relayCommand);
}

void CEventProviderMTProxy::OnSourceNotified()
{
    if (!m_proxyInvoker || m_proxyInvoker->IsInvokerThread()) {
        CMTEventProvider::Notify();
        return;
    }
    if (m_notifyQueued.exchange(true))
        return;
    auto* command = new Velk::System::TLifeLineCommand<CEventProviderMTProxy>(
        m_lifeLine, this, &CEventProviderMTProxy::RunQueuedNotify);
    if (!m_proxyInvoker->Post(command, true)) {
        delete command;
        m_notifyQueued = false;
    }
}

void CEventProviderMTProxy::RunQueuedNotify()
{
    m_notifyQueued = false;
    CMTEventProvider::Notify();
}

} // namespace Velk::DataModel
