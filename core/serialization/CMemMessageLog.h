#pragma once

#include "core/serialization/IMessageLog.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Velk::CoreUtilities {

// Keeps every message of a load in memory, in logging order, so that it can be
// reported once the load is over.
class CMemMessageLog : public Velk::Core::IMessageLog
{
public:
    struct SEntry
    {
        int type;
        std::unique_ptr<char[]> text;
        unsigned level;
        const char* GetText() const { return text ? text.get() : ""; }
    };

    CMemMessageLog() = default;
    CMemMessageLog(const CMemMessageLog&) = delete;
    CMemMessageLog& operator=(const CMemMessageLog&) = delete;
    ~CMemMessageLog() override = default;

    // Dropped when level is above the maximum level.
    void Log(int type, const char* text, int level) override;

    virtual void RemoveMessages(int type);
    virtual void Clear();
    virtual int CountMessages(int type) const;
    virtual int CountAllMessages() const;

    unsigned GetMaxLevel() const { return m_maxLevel; }
    void SetMaxLevel(unsigned level) { m_maxLevel = level; }
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

    // At most so many messages and bytes of text are kept, the oldest
    // dropped for a new one (and counted until the log is cleared); 0: no
    // bound. A log kept while something runs stays this small.
    void SetBounds(size_t messages, size_t bytes);
    size_t GetDroppedCount() const { return m_dropped; }

    // Errors any memory log took on the calling thread so far: what a call
    // logged itself, told apart from what other threads log meanwhile.
    static size_t GetErrorsLoggedOnThisThread();

private:
    void DropOldest(size_t count);

    unsigned m_maxLevel = ~0u;
    std::vector<SEntry> m_entries;
    size_t m_maxEntries = 0;
    size_t m_maxBytes = 0;
    size_t m_bytes = 0;
    size_t m_dropped = 0;
};

} // namespace Velk::CoreUtilities
