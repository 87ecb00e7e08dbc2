#pragma once

#include "audio/dsp/core/CFilterProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Velk::Audio::DSP {

// Hands the last reference of a shared value item from the audio thread to a
// non-audio thread: the audio thread lets go of items that others still hold
// at once and queues the ones it would free; Drain, on another thread (or
// while no block runs), frees them. One producer, one consumer, no lock.
class CDeferredReleases
{
public:
    CDeferredReleases() = default;
    CDeferredReleases(const CDeferredReleases&) = delete;
    CDeferredReleases& operator=(const CDeferredReleases&) = delete;
    ~CDeferredReleases() { Drain(); }

    // Outside processing: room for that many queued items (drains first).
    void Reserve(int32_t capacity);
    // Audio thread: lets go of every item that the set holds.
    void ReleaseValues(CFilterProperties& set);
    void ReleaseAllValues(CFilterPropertiesVariations& pair)
    {
        ReleaseValues(pair.GetCurrentSet());
        ReleaseValues(pair.GetPendingSet());
    }
    // Frees the queued items; returns how many.
    int32_t Drain();
    int32_t GetPendingCount() const;

private:
    struct CEntry
    {
        void* item = nullptr;
        void (*release)(void*) = nullptr;
    };
    template <class X>
    void ReleaseItems(TItemValues<X>& values);
    bool Push(void* item, void (*release)(void*));

    std::unique_ptr<CEntry[]> m_entries;
    uint32_t m_capacity = 0;
    std::atomic<uint32_t> m_head {0}; // written by the audio thread
    std::atomic<uint32_t> m_tail {0}; // written by the draining thread
};

} // namespace Velk::Audio::DSP
