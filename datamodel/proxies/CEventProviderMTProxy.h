#pragma once

#include "core/events/TCommand.h"
#include "core/events/TConstCommand.h"
#include "core/system/CLifeLine.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/capture/TIValue.h"

#include <atomic>

namespace Velk::DataModel {

// An event provider of another thread seen from the proxy's thread: the
// source's notifications reach the proxy's own listeners on the proxy's
// thread (at once when already there, or without a notification invoker).
// Notifications that pile up before the proxy's thread runs are delivered
// once.
class CEventProviderMTProxy : public Velk::System::CMTEventProvider
{
public:
    CEventProviderMTProxy(Velk::Core::IEventProvider* source, Velk::System::IThreadInvoker* proxyInvoker,
                          Velk::System::IThreadInvoker* ownerInvoker);
    ~CEventProviderMTProxy() override;

    // Run by the source's notification, on the owner's thread.
    void OnSourceNotified();

private:
    void AttachRelay();
    void DetachRelay();
    void RunQueuedNotify();

    Velk::System::IThreadInvoker* m_ownerInvoker;
    Velk::System::IThreadInvoker* m_proxyInvoker;
    Velk::Core::IEventProvider* m_source;
    Velk::Core::TCommand<CEventProviderMTProxy> m_relayCommand;
    std::atomic<bool> m_notifyQueued {false};
    Velk::System::LifeLinePtr m_lifeLine;
};

class CValueChangedEventProviderMTProxy : public virtual Velk::Core::IValueChangedEventProvider
{
public:
    CValueChangedEventProviderMTProxy(const Velk::Core::IValueChangedEventProvider* source,
                                      Velk::System::IThreadInvoker* proxyInvoker,
                                      Velk::System::IThreadInvoker* ownerInvoker)
        : m_events(&source->GetValueChangedEventProvider(), proxyInvoker, ownerInvoker)
    {
    }
    ~CValueChangedEventProviderMTProxy() override = default;

    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_events; }

private:
    mutable CEventProviderMTProxy m_events;
};

} // namespace Velk::DataModel
