#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CLifeLine.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/capture/CaptureEquals.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/objects/DefaultValueOf.h"
#include "datamodel/proxies/IProxyValueUpdate.h"

#include <atomic>
#include <memory>
#include <type_traits>

namespace Velk::DataModel {

template <class TIConstObject>
struct TCaptureObjectTraits;

template <class V, class TConstInfo>
struct TCaptureObjectTraits<TIConstCaptureObject<V, TConstInfo>>
{
    using Value = V;
    using ConstInfo = TConstInfo;
};

namespace ProxyDetail {

// Description events are switched off while the proxy copies into its cache
// on the owner's thread; its own listeners hear of it on the proxy's thread.
inline void EnableInfoNotifications(const IConstObjectInfo& info, bool enabled)
{
    if (auto* events = dynamic_cast<Velk::Core::CEventProvider*>(info.GetEventProvider()))
        events->EnableNotifications(enabled);
}

inline void NotifyInfoListeners(const IConstObjectInfo& info)
{
    if (auto* events = dynamic_cast<Velk::Core::INotify*>(info.GetEventProvider()))
        events->Notify();
}

} // namespace ProxyDetail

// The read-only proxy of a capture object owned by another thread (or lock).
// Every access to the source runs through the owner invoker; the source's
// listeners only set flags and post to the notification invoker, whose
// thread then tells the proxy's own listeners.
//
// Posted commands share a life line with the proxy: one that is still queued
// when the proxy goes runs nothing. At most one update and one capture report
// are queued at a time.
//
// Lock order: the proxy's lock, then whatever the owner invoker takes (the
// owner's lock, or the owner's thread). The relays run inside the owner's
// locks, take no lock of the proxy and never wait for the proxy's thread.
template <class TIConstObject, class CInfo>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<TIConstObject>
{
public:
    using Self = TConstCaptureObjectMTProxy;
    using Value = typename TCaptureObjectTraits<TIConstObject>::Value;
    using ConstInfo = typename TCaptureObjectTraits<TIConstObject>::ConstInfo;
    using Equals = typename TCaptureKind<ConstInfo>::Equals;
    using Cache = Velk::Core::TValue<Value, Velk::Core::CEventProvider, Equals>;

    TConstCaptureObjectMTProxy(const TIConstObject* source, Velk::System::IThreadInvoker* proxyInvoker,
                               Velk::System::IThreadInvoker* ownerInvoker)
        : m_proxyInvoker(proxyInvoker)
        , m_ownerInvoker(ownerInvoker)
        , m_source(source)
        , m_refreshValueCommand(this, &Self::RefreshValue)
        , m_refreshTextCommand(this, &Self::RefreshText)
        , m_refreshInfoCommand(this, &Self::RefreshInfo)
        , m_lifeLine(std::make_shared<Velk::System::CLifeLine>())
    {
        m_ownerInvoker->Invoke(new Velk::Core::TCommand<Self>(this, &Self::Attach), true);
    }

    ~TConstCaptureObjectMTProxy() override
    {
        // A stopped owner loop refuses the detach: nothing runs on the owner's
        // thread then, so the relays are taken off here.
        if (!m_ownerInvoker->Invoke(new Velk::Core::TCommand<Self>(this, &Self::Detach), true))
            Detach();
        m_lifeLine->Cut();
    }

    TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
    TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

    // Values
    Value GetValue() const override
    {
        Self* self = const_cast<Self*>(this);
        if (!m_proxyInvoker)
            self->Self::Update();
        self->RefreshStep(m_valueStale, m_refreshValueCommand);
        return CachedValue();
    }

    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }

    // Captures
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }

    bool IsCaptured() const override
    {
        if (!m_proxyInvoker)
            const_cast<Self*>(this)->ApplyCapture();
        return m_proxyCaptured.load();
    }

    // Description and text
    const ConstInfo& GetInfo() const override
    {
        if (!m_proxyInvoker)
            const_cast<Self*>(this)->RefreshStep(m_infoStale, m_refreshInfoCommand);
        return m_cachedInfo;
    }

    const ConstInfo& GetConstInfo() const override { return GetInfo(); }

    char* GetValueAsText() const override
    {
        Self* self = const_cast<Self*>(this);
        if (!m_proxyInvoker)
            self->Self::Update();
        self->RefreshStep(m_textStale, m_refreshTextCommand);
        return m_textIsNull ? nullptr : m_cachedText.CreateCopy();
    }

    // IProxyValueUpdate
    // The listeners are told with the proxy's lock let go: one may wait for
    // another thread that updates or reads the proxy.
    void Update() override
    {
        bool value = false, info = false;
        {
            Velk::Core::CScopedLock lock(m_proxyLock);
            if (!m_attached)
                return;
            value = m_valueChangedPending.exchange(false);
            info = m_infoChangedPending.exchange(false);
            if (info)
                RefreshStep(m_infoStale, m_refreshInfoCommand);
        }
        if (value)
            m_valueEvents.Notify();
        if (info)
            ProxyDetail::NotifyInfoListeners(m_cachedInfo);
    }

    void SetAttached(bool attached) override
    {
        Velk::Core::CScopedLock lock(m_proxyLock);
        m_attached = attached;
    }

protected:
    // Only under the owner's invoker.
    void Attach()
    {
        m_beginCaptureRelay = new Velk::Core::TCommand<Self>(this, &Self::OnBeginCapture);
        m_source->GetBeginCaptureEventProvider().AddListener(m_beginCaptureRelay);
        m_endCaptureRelay = new Velk::Core::TCommand<Self>(this, &Self::OnEndCapture);
        m_source->GetEndCaptureEventProvider().AddListener(m_endCaptureRelay);
        m_valueRelay = new Velk::Core::TCommand<Self>(this, &Self::OnValueChanged);
        m_source->GetValueChangedEventProvider().AddListener(m_valueRelay);
        m_infoEvents = m_source->GetInfo().GetEventProvider();
        if (m_infoEvents) {
            m_infoRelay = new Velk::Core::TCommand<Self>(this, &Self::OnInfoChanged);
            m_infoEvents->AddListener(m_infoRelay);
        }
        m_valueStale = false;
        m_cache.SetValue(m_source->GetValue());
        RefreshInfo();
        const bool captured = m_source->IsCaptured();
        m_proxyCaptured = captured;
        m_ownerCaptured = captured;
    }

    void Detach()
    {
        if (m_beginCaptureRelay)
            m_source->GetBeginCaptureEventProvider().RemoveListener(m_beginCaptureRelay, true);
        if (m_endCaptureRelay)
            m_source->GetEndCaptureEventProvider().RemoveListener(m_endCaptureRelay, true);
        if (m_valueRelay)
            m_source->GetValueChangedEventProvider().RemoveListener(m_valueRelay, true);
        if (m_infoRelay && m_infoEvents)
            m_infoEvents->RemoveListener(m_infoRelay, true);
    }

    // Relays: on the owner's thread, inside the source's locks. They take no
    // lock of the proxy.
    void OnValueChanged()
    {
        m_textStale = true;
        m_valueStale = true;
        m_valueChangedPending = true;
        PostUpdate();
    }

    void OnInfoChanged()
    {
        m_infoStale = true;
        m_infoChangedPending = true;
        PostUpdate();
    }

    void OnBeginCapture()
    {
        m_ownerCaptured = true;
        if (!m_proxyCaptured)
            PostApplyCapture();
    }

    void OnEndCapture()
    {
        m_ownerCaptured = false;
        if (m_proxyCaptured)
            PostApplyCapture();
    }

    void PostUpdate() { Post(m_updateQueued, &Self::RunQueuedUpdate); }
    void PostApplyCapture() { Post(m_captureQueued, &Self::RunQueuedApplyCapture); }

    void Post(std::atomic<bool>& queued, void (Self::*function)())
    {
        if (!m_proxyInvoker || m_pushing || queued.exchange(true))
            return;
        auto* command = new Velk::System::TLifeLineCommand<Self>(m_lifeLine, this, function);
        if (!m_proxyInvoker->Post(command, true)) {
            delete command;
            queued = false;
        }
    }

    // Posted runs: on the proxy's thread, under the life line. Non-virtual
    // calls: a derived part may be going away on another thread.
    void RunQueuedUpdate()
    {
        m_updateQueued = false;
        Self::Update();
    }

    void RunQueuedApplyCapture()
    {
        m_captureQueued = false;
        ApplyCapture();
    }

    // On the proxy's thread.
    void ApplyCapture()
    {
        const bool owner = m_ownerCaptured.load();
        if (owner == m_proxyCaptured.load())
            return;
        m_proxyCaptured = owner;
        if (owner)
            m_beginCaptureEvents.Notify();
        else
            m_endCaptureEvents.Notify();
    }

    // A lazy refresh: fetch through the owner only when stale and attached.
    void RefreshStep(const std::atomic<bool>& stale, Velk::Core::TCommand<Self>& command)
    {
        if (!stale)
            return;
        Velk::Core::CScopedLock lock(m_proxyLock);
        if (m_attached && stale)
            m_ownerInvoker->Invoke(&command, false);
    }

    // Refresh commands, on the owner's thread. The stale flag is cleared
    // before the read so that a change during the read is not lost.
    void RefreshValue()
    {
        m_valueStale = false;
        m_cache.SetValue(m_source->GetValue());
    }

    void RefreshText()
    {
        m_textStale = false;
        char* text = m_source->GetValueAsText();
        m_textIsNull = text == nullptr;
        if (text)
            m_cachedText.Adopt(text);
        else
            m_cachedText.Clear();
    }

    void RefreshInfo()
    {
        m_infoStale = false;
        ProxyDetail::EnableInfoNotifications(m_cachedInfo, false);
        const ConstInfo& info = m_source->GetInfo();
        m_cachedInfo.CopyFrom(&info);
        // The metadata is the source's own (thread-safe) set, so that what
        // is written through it reaches the owner.
        m_cachedInfo.SetMetaDataFactory(info.GetMetaDataFactory(), false);
        ProxyDetail::EnableInfoNotifications(m_cachedInfo, true);
    }

    // An object kind shows its description's default until it could read its source.
    Value CachedValue() const
    {
        if constexpr (std::is_reference_v<Value>) {
            if (const auto* object = m_cache.GetObject())
                return *object;
            return Objects::DefaultValueOf(m_cachedInfo);
        } else {
            return m_cache.GetValue();
        }
    }

    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    Velk::System::IThreadInvoker* m_proxyInvoker;
    Velk::System::IThreadInvoker* m_ownerInvoker;
    Cache m_cache;
    CInfo m_cachedInfo;
    std::atomic<bool> m_valueStale {true};
    std::atomic<bool> m_infoStale {true};
    std::atomic<bool> m_textStale {true};
    std::atomic<bool> m_valueChangedPending {false};
    std::atomic<bool> m_infoChangedPending {false};
    std::atomic<bool> m_proxyCaptured {false};
    std::atomic<bool> m_ownerCaptured {false};
    Velk::Core::CCharString m_cachedText;
    bool m_textIsNull = false;
    const TIConstObject* m_source;
    Velk::Core::ICommand* m_valueRelay = nullptr;
    Velk::Core::ICommand* m_beginCaptureRelay = nullptr;
    Velk::Core::ICommand* m_endCaptureRelay = nullptr;
    Velk::Core::ICommand* m_infoRelay = nullptr;
    Velk::Core::IEventProvider* m_infoEvents = nullptr;
    mutable Velk::Core::TCommand<Self> m_refreshValueCommand;
    mutable Velk::Core::TCommand<Self> m_refreshTextCommand;
    mutable Velk::Core::TCommand<Self> m_refreshInfoCommand;
    bool m_attached = true; // under m_proxyLock
    // Set while the proxy's own write runs on the owner's side: its relays
    // then post nothing (the writer has notified already).
    std::atomic<bool> m_pushing {false};
    std::atomic<bool> m_updateQueued {false};
    std::atomic<bool> m_captureQueued {false};
    Velk::System::LifeLinePtr m_lifeLine;
    mutable Velk::System::CCriticalSection m_proxyLock;
};

// The writable proxy: writes go to the source through the owner invoker,
// and the writer's listeners hear of its own write at once.
template <class TIObject, class TIConstObject, class CInfo>
class TCaptureObjectMTProxy : public TConstCaptureObjectMTProxy<TIConstObject, CInfo>,
                              public virtual TICaptureObjectProxy<TIConstObject, TIObject>
{
public:
    using Base = TConstCaptureObjectMTProxy<TIConstObject, CInfo>;
    using Self = TCaptureObjectMTProxy;
    using typename Base::Value;
    using typename Base::Equals;

    TCaptureObjectMTProxy(TIObject* source, Velk::System::IThreadInvoker* proxyInvoker,
                          Velk::System::IThreadInvoker* ownerInvoker)
        : Base(source, proxyInvoker, ownerInvoker)
        , m_pushValueCommand(this, &Self::PushValue)
        , m_pushTextCommand(this, &Self::PushText)
        , m_writableSource(source)
    {
    }

    ~TCaptureObjectMTProxy() override = default;

    // Final overriders of the read side, which the base implements.
    Value GetValue() const override { return Base::GetValue(); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override
    {
        return Base::GetValueChangedEventProvider();
    }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override
    {
        return Base::GetBeginCaptureEventProvider();
    }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override
    {
        return Base::GetEndCaptureEventProvider();
    }
    bool IsCaptured() const override { return Base::IsCaptured(); }
    const typename Base::ConstInfo& GetInfo() const override { return Base::GetInfo(); }
    const typename Base::ConstInfo& GetConstInfo() const override { return Base::GetConstInfo(); }
    char* GetValueAsText() const override { return Base::GetValueAsText(); }
    void Update() override { Base::Update(); }
    void SetAttached(bool attached) override { Base::SetAttached(attached); }

    void SetValue(Value value) override
    {
        this->RefreshStep(this->m_valueStale, this->m_refreshValueCommand);
        const bool changed = !this->m_cache.IsEqual(value);
        if (changed)
            this->m_cache.SetValue(value);
        m_corrected = false;
        this->m_ownerInvoker->Invoke(&m_pushValueCommand, false);
        if (changed || m_corrected)
            this->m_valueEvents.Notify();
    }

    void SetValueFromText(const char* text) override
    {
        this->m_cachedText = text;
        this->m_ownerInvoker->Invoke(&m_pushTextCommand, false);
    }

    void BeginCapture() override
    {
        const bool was = this->m_proxyCaptured.exchange(true);
        this->m_ownerInvoker->Invoke(
            new Velk::Core::TCommand<Velk::Core::ICapture>(m_writableSource, &Velk::Core::ICapture::BeginCapture),
            true);
        if (!was)
            this->m_beginCaptureEvents.Notify();
    }

    void EndCapture() override
    {
        const bool was = this->m_proxyCaptured.exchange(false);
        this->m_ownerInvoker->Invoke(
            new Velk::Core::TCommand<Velk::Core::ICapture>(m_writableSource, &Velk::Core::ICapture::EndCapture),
            true);
        if (was)
            this->m_endCaptureEvents.Notify();
    }

private:
    struct CPushingScope
    {
        explicit CPushingScope(std::atomic<bool>& flag)
            : m_flag(flag)
        {
            m_flag = true;
        }
        ~CPushingScope() { m_flag = false; }
        CPushingScope(const CPushingScope&) = delete;
        CPushingScope& operator=(const CPushingScope&) = delete;
        std::atomic<bool>& m_flag;
    };

    // On the owner's side.
    void PushValue()
    {
        {
            // Cleared on every exit: a throwing source listener must not
            // leave the proxy deaf to later changes.
            CPushingScope pushing(this->m_pushing);
            m_writableSource->SetValue(this->CachedValue());
        }
        this->m_valueStale = false;
        // A source may settle on another value than the one written (a
        // parameter clamps): show what the source holds. Functions are
        // stored as given, so they are not fetched again.
        if constexpr (!std::is_same_v<Equals, Objects::MathFunctionEquals> &&
                      !std::is_same_v<Equals, Objects::MathBinaryFunctionEquals>) {
            Value held = m_writableSource->GetValue();
            if (!this->m_cache.IsEqual(held)) {
                this->m_cache.SetValue(held);
                m_corrected = true;
            }
        }
    }

    void PushText()
    {
        this->m_textStale = true;
        m_writableSource->SetValueFromText(this->m_cachedText.GetString());
    }

    Velk::Core::TCommand<Self> m_pushValueCommand;
    Velk::Core::TCommand<Self> m_pushTextCommand;
    TIObject* m_writableSource;
    bool m_corrected = false;
};

} // namespace Velk::DataModel
