#pragma once

#include "core/events/TCommand.h"
#include "core/system/CLifeLine.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/objects/CObjectInfo.h"

#include <atomic>

namespace Velk::DataModel {

// The name, comment and metadata of a description owned by another thread.
// Its listeners may register from any thread; without a notification
// invoker they are told on the owner's thread, at the moment of the change.
class CConstObjectInfoProxy : public virtual IConstObjectInfo
{
public:
    CConstObjectInfoProxy(const IConstObjectInfo* source, Velk::System::IThreadInvoker* proxyInvoker,
                          Velk::System::IThreadInvoker* ownerInvoker);
    ~CConstObjectInfoProxy() override;
    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;

    const char* GetName() const override;
    const char* GetComment() const override;
    const Velk::Runtime::IClonableNamedObjectsFactory* GetMetaDataFactory() const override;
    Velk::Core::IEventProvider* GetEventProvider() const override;

private:
    void Attach();
    void Detach();
    void OnInfoChanged();
    void NotifyIfStale();
    void RunQueuedNotify();
    void RefreshInfo();
    void Refresh() const;

    const IConstObjectInfo* m_source;
    Velk::System::IThreadInvoker* m_ownerInvoker;
    CObjectInfo m_cachedInfo;
    Velk::System::IThreadInvoker* m_proxyInvoker;
    mutable Velk::System::CMTEventProvider m_infoEvents;
    Velk::Core::ICommand* m_infoRelay = nullptr;
    Velk::Core::IEventProvider* m_sourceEvents = nullptr;
    std::atomic<bool> m_infoStale {true};
    std::atomic<bool> m_notifyQueued {false};
    mutable Velk::Core::TCommand<CConstObjectInfoProxy> m_refreshInfoCommand;
    Velk::System::LifeLinePtr m_lifeLine;
    mutable Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::ModelProxy};
};

} // namespace Velk::DataModel
