#pragma once

#include "core/ownership/CDeferredDeletions.h"

#include <cstdint>

namespace Velk::Audio::Plugin {

// The plug-in core's one place that frees what its audio thread let go of.
// Each block runs inside a CProcessingScope: a shared value (string, curve,
// surface or custom property item) whose last reference goes during the block,
// whoever held it before, waits here instead of being freed on the audio
// thread. Drain frees it, on a thread that may block: the core's timer, the end
// of processing, or whoever drives blocks offline between them.
class CAudioThreadReleases
{
public:
    CAudioThreadReleases() = default;
    CAudioThreadReleases(const CAudioThreadReleases&) = delete;
    CAudioThreadReleases& operator=(const CAudioThreadReleases&) = delete;
    // Frees what is left; no block may run any more.
    ~CAudioThreadReleases() = default;

    // Around one block on the audio thread.
    class CProcessingScope
    {
    public:
        explicit CProcessingScope(CAudioThreadReleases& releases)
            : m_scope(releases.m_deletions)
        {
        }

    private:
        Velk::Core::CDeferredDeletions::CThreadScope m_scope;
    };

    // Never on the audio thread: frees what blocks let go of; returns how many.
    int32_t Drain() { return m_deletions.DeleteAll(); }
    bool HasPending() const { return !m_deletions.IsEmpty(); }

private:
    Velk::Core::CDeferredDeletions m_deletions;
};

} // namespace Velk::Audio::Plugin
