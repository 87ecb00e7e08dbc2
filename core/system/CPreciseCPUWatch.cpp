#include "core/system/CPreciseCPUWatch.h"
#include "core/system/IPerformanceClock.h"

namespace Velk::System {

CPreciseCPUWatch::CPreciseCPUWatch(IPerformanceClock* clock)
    : m_clock(clock ? clock : &GetDefaultPerformanceClock())
{
    m_frequency = m_clock->GetFrequency();
    m_frequencyRead = m_frequency > 0 ? 1 : 0;
    if (m_frequency <= 0)
        m_frequency = 1;
    const int64_t first = m_clock->GetCount();
    const int64_t second = m_clock->GetCount();
    m_overhead = second > first ? second - first : 0;
    m_startCount = m_stopCount = second;
    // Stopped at 0: the stop count already pays for the overhead.
    m_stopCount += m_overhead;
}

CPreciseCPUWatch::~CPreciseCPUWatch() = default;

int64_t CPreciseCPUWatch::GetElapsedTicks() const
{
    const int64_t end = m_running ? m_clock->GetCount() : m_stopCount;
    const int64_t elapsed = end - m_overhead - m_startCount;
    return elapsed > 0 ? elapsed : 0;
}

void CPreciseCPUWatch::Start()
{
    m_running = 1;
    m_startCount = m_clock->GetCount();
}

void CPreciseCPUWatch::Stop()
{
    m_stopCount = m_clock->GetCount();
    m_running = 0;
}

void CPreciseCPUWatch::RestartStopped()
{
    m_stopCount = m_clock->GetCount();
    m_startCount = m_stopCount;
    m_stopCount += m_overhead;
    m_running = 0;
}

} // namespace Velk::System
