#pragma once

#include "audio/dsp/core/CLatencyNotice.h"

#include <cstdint>

namespace Velk::Audio::DSP {

// A leaf's latency: assigning a different value gives notice of the change.
class CNoticedLatency
{
public:
    CNoticedLatency(int32_t value = 0) : m_value(value) {}
    // A copy belongs to a new filter, which no aggregate has asked yet.
    CNoticedLatency(const CNoticedLatency& other) : m_value(other.m_value) {}
    CNoticedLatency& operator=(const CNoticedLatency& other) { return *this = other.m_value; }
    CNoticedLatency& operator=(int32_t value)
    {
        if (value != m_value) {
            m_value = value;
            CLatencyNotice::NoteChange();
        }
        return *this;
    }
    operator int32_t() const { return m_value; }

private:
    int32_t m_value;
};

} // namespace Velk::Audio::DSP
