#pragma once

#include <cstdint>

namespace Velk::System {

class IPerformanceClock;

// Stopwatch on the performance counter (by default the monotonic clock).
class CPreciseCPUWatch
{
public:
    // Reads the frequency and the measuring overhead; stopped at 0.
    explicit CPreciseCPUWatch(IPerformanceClock* clock = nullptr);
    virtual ~CPreciseCPUWatch();

    // (now while running, else the stop count) - overhead - start, at least 0.
    int64_t GetElapsedTicks() const;

    void Start();             // running, start count = now
    void Stop();              // stop count = now
    void RestartStopped();    // stopped, reading 0 from now on
    void SetStartCount(int64_t count) { m_startCount = count; }
    int64_t GetStartCount() const { return m_startCount; }
    bool IsRunning() const { return m_running != 0; }
    int64_t GetFrequency() const { return m_frequency; }
    bool HasFrequency() const { return m_frequencyRead != 0; }
    int64_t GetOverhead() const { return m_overhead; }
    IPerformanceClock& GetClock() const { return *m_clock; }

private:
    int64_t m_startCount = 0;
    int64_t m_stopCount = 0;
    uint8_t m_running = 0;
    int64_t m_frequency = 0;
    uint8_t m_frequencyRead = 0;
    int64_t m_overhead = 0;
    IPerformanceClock* m_clock;
};

} // namespace Velk::System
