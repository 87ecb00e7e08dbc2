#pragma once

#include "audio/plugin/gui/publishing/TCaptureObjectFactory.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"
#include "math/functions/IFunction.h"

#include <atomic>
#include <type_traits>

namespace Velk::DataModel {

// The GUI's copy of a value: empty, or one value the proxy owns.
template <class T>
class TOwnedValueCache
{
public:
    using Object = std::remove_cv_t<std::remove_reference_t<T>>;
    TOwnedValueCache() = default;
    TOwnedValueCache(const TOwnedValueCache&) = delete;
    TOwnedValueCache& operator=(const TOwnedValueCache&) = delete;
    ~TOwnedValueCache() { Clear(); }
    bool IsEmpty() const { return m_value == nullptr; }
    // Takes a value CreateValue returned.
    void Store(T value)
    {
        const Object* next = &value;
        if (next != m_value)
            Clear();
        m_value = next;
    }
    T Get() const { return *m_value; }
    void Clear()
    {
        delete m_value;
        m_value = nullptr;
    }

private:
    const Object* m_value = nullptr;
};

template <>
class TOwnedValueCache<const char*>
{
public:
    TOwnedValueCache() = default;
    TOwnedValueCache(const TOwnedValueCache&) = delete;
    TOwnedValueCache& operator=(const TOwnedValueCache&) = delete;
    ~TOwnedValueCache() { Clear(); }
    bool IsEmpty() const { return m_value == nullptr; }
    void Store(char* value)
    {
        if (value != m_value)
            Clear();
        m_value = value;
    }
    const char* Get() const { return m_value; }
    void Clear()
    {
        delete[] m_value;
        m_value = nullptr;
    }

private:
    char* m_value = nullptr;
};

// Stands in a skin model for an object that another thread owns and
// changes: the source's events only raise flags; a tick of the timer
// provider turns them into the proxy's events; the value is copied from the
// source at the first read after a tick dropped the copy.
template <class T, class TInfo>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, TInfo>>
{
public:
    using Source = TIConstCaptureObjectFactory<T, TInfo>;
    static constexpr int kDefaultRefreshTime = 50;

    TConstCaptureObjectTimerProxy(const Source* source, Velk::System::ITimerProvider* timers)
        : m_source(source)
        , m_timers(timers)
    {
        m_captureBeginListener = new Velk::Core::TCommand<Self>(this, &Self::OnSourceBeginCapture);
        m_source->GetBeginCaptureEventProvider().AddListener(m_captureBeginListener);
        m_captureEndListener = new Velk::Core::TCommand<Self>(this, &Self::OnSourceEndCapture);
        m_source->GetEndCaptureEventProvider().AddListener(m_captureEndListener);
        m_valueChangedListener = new Velk::Core::TCommand<Self>(this, &Self::OnSourceChanged);
        m_source->GetValueChangedEventProvider().AddListener(m_valueChangedListener);
        m_timerCommand = new Velk::Core::TCommand<Self>(this, &Self::Tick);
        if (m_timers)
            m_timers->AddTimer(m_refreshTime, m_timerCommand);
        m_cachedValue.Clear();
        m_publishedCaptured = m_sourceCaptured = m_source->IsCaptured();
    }
    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;
    ~TConstCaptureObjectTimerProxy() override
    {
        m_source->GetBeginCaptureEventProvider().RemoveListener(m_captureBeginListener, true);
        m_source->GetEndCaptureEventProvider().RemoveListener(m_captureEndListener, true);
        m_source->GetValueChangedEventProvider().RemoveListener(m_valueChangedListener, true);
        if (m_timers)
            m_timers->RemoveTimer(m_timerCommand, true);
        else
            delete m_timerCommand;
    }

    void Tick()
    {
        if (!m_running)
            return;
        const bool previous = m_publishedCaptured;
        const bool next = m_sourceCaptured;
        m_publishedCaptured = next;
        if (previous != next && next)
            m_captureBeginEvents.Notify();
        Update();
        if (previous != next && !m_publishedCaptured)
            m_captureEndEvents.Notify();
    }

    // TIConstValue
    T GetValue() const override
    {
        if (m_cachedValue.IsEmpty())
            m_cachedValue.Store(m_source->CreateValue());
        return m_cachedValue.Get();
    }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChangedEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_captureBeginEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_captureEndEvents; }
    bool IsCaptured() const override { return m_publishedCaptured; }
    const TInfo& GetInfo() const override { return m_source->GetInfo(); }
    const TInfo& GetConstInfo() const override { return m_source->GetInfo(); }
    char* GetValueAsText() const override { return m_source->GetValueAsText(); }

    // IProxyValueUpdate: applies a pending source change by dropping the copy.
    void Update() override
    {
        bool notify = false;
        {
            Velk::Core::CScopedLock lock(m_lock);
            if (m_changePending && m_resetOnChange) {
                m_changePending = false;
                m_cachedValue.Clear();
                notify = true;
            }
        }
        if (notify)
            m_valueChangedEvents.Notify();
    }
    // While false, changes are held back and the copy kept.
    void SetAttached(bool enabled) override
    {
        Velk::Core::CScopedLock lock(m_lock);
        m_resetOnChange = enabled;
    }

    void SetRefreshTime(int milliseconds) override
    {
        if (m_timers) {
            m_timers->RemoveTimer(m_timerCommand, true);
            m_timerCommand = new Velk::Core::TCommand<Self>(this, &Self::Tick);
            m_timers->AddTimer(milliseconds, m_timerCommand);
        }
        m_refreshTime = milliseconds;
    }
    int GetRefreshTime() const override { return m_refreshTime; }

    bool IsPaused() const { return !m_running; }
    void SetPaused(bool paused) { m_running = !paused; }

protected:
    using Self = TConstCaptureObjectTimerProxy<T, TInfo>;

    void OnSourceBeginCapture() { m_sourceCaptured = true; }
    void OnSourceEndCapture() { m_sourceCaptured = false; }
    void OnSourceChanged() { m_changePending = true; }

    // A write's steps after the source took it: the copy is the source's
    // value at once, and listeners hear of it without waiting for a tick.
    void AfterWrite()
    {
        m_cachedValue.Store(m_source->CreateValue());
        m_changePending = false;
        m_valueChangedEvents.Notify();
    }

    mutable Velk::Core::CEventProvider m_valueChangedEvents;
    mutable Velk::Core::CEventProvider m_captureBeginEvents;
    mutable Velk::Core::CEventProvider m_captureEndEvents;
    std::atomic<bool> m_changePending {false};
    std::atomic<bool> m_publishedCaptured {false};
    std::atomic<bool> m_sourceCaptured {false};
    mutable TOwnedValueCache<T> m_cachedValue;
    const Source* m_source;
    Velk::System::ITimerProvider* m_timers;
    Velk::Core::ICommand* m_timerCommand = nullptr;
    Velk::Core::ICommand* m_valueChangedListener = nullptr;
    Velk::Core::ICommand* m_captureBeginListener = nullptr;
    Velk::Core::ICommand* m_captureEndListener = nullptr;
    std::atomic<bool> m_running {true};
    int m_refreshTime = kDefaultRefreshTime;
    Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::CaptureProxy};
    bool m_resetOnChange = true;
};

// The read-write form: writes and captures go straight to the source.
template <class T, class TInfo>
class TCaptureObjectTimerProxy
    : public TConstCaptureObjectTimerProxy<T, TInfo>,
      public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, TInfo>, TICaptureObject<T, TInfo>>
{
    using Base = TConstCaptureObjectTimerProxy<T, TInfo>;

public:
    using WritableSource = TICaptureObjectFactory<T, TInfo>;

    TCaptureObjectTimerProxy(WritableSource* source, Velk::System::ITimerProvider* timers)
        : Base(source, timers)
        , m_writableSource(source)
    {
    }
    ~TCaptureObjectTimerProxy() override = default;

    T GetValue() const override { return Base::GetValue(); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return this->m_valueChangedEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return this->m_captureBeginEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return this->m_captureEndEvents; }
    bool IsCaptured() const override { return Base::IsCaptured(); }
    const TInfo& GetInfo() const override { return Base::GetInfo(); }
    const TInfo& GetConstInfo() const override { return Base::GetConstInfo(); }
    char* GetValueAsText() const override { return Base::GetValueAsText(); }
    void Update() override { Base::Update(); }
    void SetAttached(bool enabled) override { Base::SetAttached(enabled); }
    void SetRefreshTime(int milliseconds) override { Base::SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return Base::GetRefreshTime(); }

    void SetValue(T value) override
    {
        m_writableSource->SetValue(value);
        this->AfterWrite();
    }
    void SetValueFromText(const char* text) override
    {
        m_writableSource->SetValueFromText(text);
        this->AfterWrite();
    }
    void BeginCapture() override
    {
        const bool previous = this->m_publishedCaptured.exchange(true);
        m_writableSource->BeginCapture();
        if (!previous)
            this->m_captureBeginEvents.Notify();
    }
    void EndCapture() override
    {
        const bool previous = this->m_publishedCaptured.exchange(false);
        m_writableSource->EndCapture();
        if (previous)
            this->m_captureEndEvents.Notify();
    }

private:
    WritableSource* m_writableSource;
};

} // namespace Velk::DataModel
