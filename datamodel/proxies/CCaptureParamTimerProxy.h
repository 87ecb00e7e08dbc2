#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/IRefreshTime.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/proxies/IProxyValueUpdate.h"

#include <atomic>

namespace Velk::DataModel {

template <class TIConstObject>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<TIConstObject>,
                                       public virtual Velk::Core::IRefreshTime
{
public:
    ~TIConstCaptureObjectTimerProxy() override = default;
};

template <class TIConstObject, class TIObject>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstObject>,
                                  public virtual TICaptureObjectProxy<TIConstObject, TIObject>
{
public:
    ~TICaptureObjectTimerProxy() override = default;
};

} // namespace Velk::DataModel

namespace Velk::DataModel::Objects {

using IConstCaptureParamObject = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParamObject = TICaptureObject<double, IConstParamInfo>;

// Mirrors a parameter that another thread (the audio thread) changes: the
// source's listeners only raise flags, and a timer of the proxy's thread
// refreshes the proxy and tells its listeners, several changes within one
// period giving one notification with the latest value. A report of the
// value the proxy shows already is no change. The proxy's lock covers only
// its own fields: listeners are told once it is let go, so one may wait for
// another thread that updates the proxy.
class CConstCaptureParamTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureParamObject>
{
public:
    static constexpr int kDefaultRefreshTime = 50;

    CConstCaptureParamTimerProxy(const IConstCaptureParamObject* source, Velk::System::ITimerProvider* timers);
    ~CConstCaptureParamTimerProxy() override;
    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;

    double GetValue() const override { return m_cachedValue.load(); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return m_captured.load(); }
    // The source's current description and text, not cached.
    const IConstParamInfo& GetInfo() const override { return m_source->GetInfo(); }
    const IConstParamInfo& GetConstInfo() const override { return m_source->GetConstInfo(); }
    char* GetValueAsText() const override { return m_source->GetValueAsText(); }

    void Update() override { Deliver(false); }
    void Refresh() override { Deliver(true); }
    void SetAttached(bool attached) override;

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    virtual void OnTimer();

    void SetPaused(bool paused) { m_refreshing = !paused; }
    bool IsPaused() const { return !m_refreshing; }
    // Polling: every refresh reads the source and reports only real changes.
    void SetPolling(bool polling) { m_polling = polling; }
    bool IsPolling() const { return m_polling; }

protected:
    void OnSourceChanged();
    // Brings the copy up to date under the lock, then tells: what was
    // reported, or with `read` whatever the source holds now.
    void Deliver(bool read);
    void OnSourceBeginCapture() { m_pendingCaptured = true; }
    void OnSourceEndCapture() { m_pendingCaptured = false; }

    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    std::atomic<bool> m_captured;
    std::atomic<bool> m_pendingCaptured;
    std::atomic<bool> m_dirty {false};
    // Odd while a delivery reads the source and stores the copy: a report
    // meanwhile counts as a change.
    std::atomic<unsigned> m_delivering {0};
    std::atomic<double> m_cachedValue;
    const IConstCaptureParamObject* m_source;
    Velk::System::ITimerProvider* m_timers;
    Velk::Core::ICommand* m_valueListener = nullptr;
    Velk::Core::ICommand* m_timerCommand = nullptr;
    Velk::Core::ICommand* m_beginListener = nullptr;
    Velk::Core::ICommand* m_endListener = nullptr;
    std::atomic<bool> m_refreshing {true};
    int m_refreshTime = kDefaultRefreshTime;
    Velk::System::CCriticalSection m_lock;
    bool m_attached = true; // under m_lock
    std::atomic<bool> m_polling {false};
};

// Adds writing, which goes straight to the source on the writer's thread.
class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual TICaptureObjectTimerProxy<IConstCaptureParamObject, ICaptureParamObject>
{
public:
    CCaptureParamTimerProxy(ICaptureParamObject* source, Velk::System::ITimerProvider* timers);
    ~CCaptureParamTimerProxy() override = default;

    double GetValue() const override { return CConstCaptureParamTimerProxy::GetValue(); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return CConstCaptureParamTimerProxy::IsCaptured(); }
    const IConstParamInfo& GetInfo() const override { return CConstCaptureParamTimerProxy::GetInfo(); }
    const IConstParamInfo& GetConstInfo() const override { return CConstCaptureParamTimerProxy::GetConstInfo(); }
    char* GetValueAsText() const override { return CConstCaptureParamTimerProxy::GetValueAsText(); }
    void Update() override { CConstCaptureParamTimerProxy::Update(); }
    void Refresh() override { CConstCaptureParamTimerProxy::Refresh(); }
    void SetAttached(bool attached) override { CConstCaptureParamTimerProxy::SetAttached(attached); }
    void SetRefreshTime(int milliseconds) override { CConstCaptureParamTimerProxy::SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return CConstCaptureParamTimerProxy::GetRefreshTime(); }

    void SetValue(double value) override;
    void SetValueFromText(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    ICaptureParamObject* m_writableSource;
};

} // namespace Velk::DataModel::Objects
