#pragma once

#include <atomic>
#include <cstdint>

namespace Velk::Audio::DSP {

class IFilter;

// Lets aggregates keep their members' latency from block to block instead of asking
// every member again. Every change of a filter's latency, and every change of an
// aggregate's members, advances one process-wide count. A filter whose GetLatency
// answers through Answer() tells the aggregate asking it whether the answer holds until
// that count moves; a filter that answers otherwise is asked every time, as before (an
// override that changes what its base answered calls Answer(false) after it).
class CLatencyNotice
{
public:
    CLatencyNotice() = default;
    CLatencyNotice(const CLatencyNotice&) : CLatencyNotice() {}
    CLatencyNotice& operator=(const CLatencyNotice&) { return *this; }
    ~CLatencyNotice() = default;

    static uint64_t GetChangesCount() { return s_changes.load(std::memory_order_acquire); }
    static void NoteChange() { s_changes.fetch_add(1, std::memory_order_acq_rel); }
    // The filter's GetLatency(); *lasting true when the answer holds until the count moves.
    static int32_t Ask(const IFilter& filter, bool* lasting);
    // The same with the filter's notice looked up beforehand (NoticeOf; null when none).
    static int32_t Ask(const IFilter& filter, const CLatencyNotice* notice, bool* lasting);
    static const CLatencyNotice* NoticeOf(const IFilter& filter);

protected:
    void Answer(bool lasting) const { m_answer.store(lasting ? kLasting : kPassing, std::memory_order_relaxed); }

private:
    enum : uint8_t { kNone, kPassing, kLasting };
    static std::atomic<uint64_t> s_changes;
    mutable std::atomic<uint8_t> m_answer {kNone};
};

} // namespace Velk::Audio::DSP
