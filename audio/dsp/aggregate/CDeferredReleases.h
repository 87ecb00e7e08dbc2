#pragma once

#include "audio/dsp/core/CFilterProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Velk::Audio::DSP {

// Hands references of shared value items from the audio thread to a
// non-audio thread, so that the audio thread never frees one: whoever else
// holds an item may let go of it at any moment, so every reference the audio
// thread drops goes to the queue (except one of two that it holds itself);
// Drain, on another thread (or while no block runs), releases them, and must
// run often enough to keep room. One producer, one consumer, no lock.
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
    void ReleaseAllValues(CFilterPropertiesVariations& pair);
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
    void ReleaseItem(Velk::Core::RefCountItemPtr<X>& slot);
    template <class X>
    void ReleaseItems(TItemValues<X>& values);
    template <class X>
    static void ReleaseSharedItems(TItemValues<X>& first, TItemValues<X>& second);
    bool Push(void* item, void (*release)(void*));

    std::unique_ptr<CEntry[]> m_entries;
    uint32_t m_capacity = 0;
    std::atomic<uint32_t> m_head {0}; // written by the audio thread
    std::atomic<uint32_t> m_tail {0}; // written by the draining thread
};

} // namespace Velk::Audio::DSP
