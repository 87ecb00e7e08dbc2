#pragma once

#include "audio/dsp/core/CLatencyNotice.h"

#include <atomic>
#include <cstdint>

namespace Velk::Audio::DSP {

// A leaf's latency: assigning a different value gives notice of the change.
// A filter may set it while it processes and the GUI side read it at any
// time, so the value is atomic.
class CNoticedLatency
{
public:
    CNoticedLatency(int32_t value = 0) : m_value(value) {}
    // A copy belongs to a new filter, which no aggregate has asked yet.
    CNoticedLatency(const CNoticedLatency& other) : m_value(int32_t(other)) {}
    CNoticedLatency& operator=(const CNoticedLatency& other) { return *this = int32_t(other); }
    CNoticedLatency& operator=(int32_t value)
    {
        if (m_value.exchange(value, std::memory_order_acq_rel) != value)
            CLatencyNotice::NoteChange();
        return *this;
    }
    operator int32_t() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_value;
};

} // namespace Velk::Audio::DSP
