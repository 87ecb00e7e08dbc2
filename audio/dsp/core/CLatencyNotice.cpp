#include "audio/dsp/core/CLatencyNotice.h"

#include "audio/dsp/core/IFilter.h"

namespace Velk::Audio::DSP {

std::atomic<uint64_t> CLatencyNotice::s_changes {0};

const CLatencyNotice* CLatencyNotice::NoticeOf(const IFilter& filter)
{
    return dynamic_cast<const CLatencyNotice*>(&filter);
}

int32_t CLatencyNotice::Ask(const IFilter& filter, bool* lasting)
{
    return Ask(filter, NoticeOf(filter), lasting);
}

int32_t CLatencyNotice::Ask(const IFilter& filter, const CLatencyNotice* notice, bool* lasting)
{
    if (!notice) {
        *lasting = false;
        return filter.GetLatency();
    }
    // Only the answer of this call counts: an override that does not answer through
    // Answer() leaves kNone.
    notice->m_answer.store(kNone, std::memory_order_relaxed);
    const int32_t latency = filter.GetLatency();
    *lasting = notice->m_answer.load(std::memory_order_relaxed) == kLasting;
    return latency;
}

} // namespace Velk::Audio::DSP
