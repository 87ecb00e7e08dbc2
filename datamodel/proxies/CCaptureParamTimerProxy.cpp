#include "datamodel/proxies/CCaptureParamTimerProxy.h"

#include "core/system/ILock.h"

namespace Velk::DataModel::Objects {

using Velk::Core::TCommand;

namespace {

// A NaN differs from everything, itself included.
bool Differs(double a, double b)
{
    return !(a == b);
}

} // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(const IConstCaptureParamObject* source,
                                                           Velk::System::ITimerProvider* timers)
    : m_captured(source->IsCaptured())
    , m_pendingCaptured(m_captured.load())
    , m_cachedValue(source->GetValue())
    , m_source(source)
    , m_timers(timers)
{
    m_beginListener = new TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceBeginCapture);
    m_source->GetBeginCaptureEventProvider().AddListener(m_beginListener);
    m_endListener = new TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceEndCapture);
    m_source->GetEndCaptureEventProvider().AddListener(m_endListener);
    m_valueListener = new TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceChanged);
    m_source->GetValueChangedEventProvider().AddListener(m_valueListener);
    m_timerCommand = new TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnTimer);
    if (m_timers)
        m_timers->AddTimer(m_refreshTime, m_timerCommand);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    m_source->GetBeginCaptureEventProvider().RemoveListener(m_beginListener, true);
    m_source->GetEndCaptureEventProvider().RemoveListener(m_endListener, true);
    m_source->GetValueChangedEventProvider().RemoveListener(m_valueListener, true);
    if (m_timers)
        m_timers->RemoveTimer(m_timerCommand, true);
    else
        delete m_timerCommand;
    m_timerCommand = nullptr;
}

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (m_refreshing)
        CConstCaptureParamTimerProxy::Update();
}

// A report of the value shown already is no change: a restore refreshes the
// proxy before its own reports are told, which then must not be delivered
// again. Unless a delivery overlapped the reads, which may store an older
// value after them.
void CConstCaptureParamTimerProxy::OnSourceChanged()
{
    const unsigned before = m_delivering.load();
    const double shown = m_cachedValue.load();
    const double value = m_source->GetValue();
    if ((before & 1u) != 0 || Differs(value, shown) || m_delivering.load() != before)
        m_dirty = true;
}

void CConstCaptureParamTimerProxy::Deliver(bool read)
{
    bool begin = false, end = false, notify = false;
    {
        Velk::Core::CScopedLock lock(m_lock);
        if (!m_attached)
            return;
        const bool pending = m_pendingCaptured.load();
        const bool captured = m_captured.exchange(pending);
        begin = pending && pending != captured;
        end = !pending && pending != captured;
        ++m_delivering;
        const bool reported = m_dirty.exchange(false);
        if (reported || m_polling || read) {
            const double value = m_source->GetValue();
            const bool changed = Differs(value, m_cachedValue.load());
            m_cachedValue = value;
            notify = changed || (reported && !m_polling);
        }
        ++m_delivering;
    }
    if (begin)
        m_beginCaptureEvents.Notify();
    if (notify)
        m_valueEvents.Notify();
    if (end)
        m_endCaptureEvents.Notify();
}

void CConstCaptureParamTimerProxy::SetAttached(bool attached)
{
    Velk::Core::CScopedLock lock(m_lock);
    m_attached = attached;
}

// The same command is re-timed: it may be the one running this call.
void CConstCaptureParamTimerProxy::SetRefreshTime(int milliseconds)
{
    if (m_timers) {
        m_timers->RemoveTimer(m_timerCommand, false);
        m_timers->AddTimer(milliseconds, m_timerCommand);
    }
    m_refreshTime = milliseconds;
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParamObject* source, Velk::System::ITimerProvider* timers)
    : CConstCaptureParamTimerProxy(source, timers)
    , m_writableSource(source)
{
}

void CCaptureParamTimerProxy::SetValue(double value)
{
    const double before = m_cachedValue.load();
    m_cachedValue = value;
    const bool dirty = m_dirty.load();
    m_writableSource->SetValue(value);
    m_dirty = false;
    // The source may have clamped the value: show what it holds.
    const double held = m_writableSource->GetValue();
    m_cachedValue = held;
    if (Differs(value, before) || dirty || Differs(held, before))
        m_valueEvents.Notify();
}

void CCaptureParamTimerProxy::SetValueFromText(const char* text)
{
    m_writableSource->SetValueFromText(text);
    OnTimer();
}

void CCaptureParamTimerProxy::BeginCapture()
{
    const bool was = m_captured.exchange(true);
    m_writableSource->BeginCapture();
    if (!was)
        m_beginCaptureEvents.Notify();
}

void CCaptureParamTimerProxy::EndCapture()
{
    const bool was = m_captured.exchange(false);
    m_writableSource->EndCapture();
    if (was)
        m_endCaptureEvents.Notify();
}

} // namespace Velk::DataModel::Objects
