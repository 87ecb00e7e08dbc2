#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace Velk::AppEngine {

// What the scripts of one skin window keep (their strings, arrays,
// dictionaries and bitmaps), in bytes, counted on any thread: every engine
// of the window (the skin's, its sub-skins', and the script threads that run
// on them) charges the same account, and each byte freed is given back. One
// string or array is bounded by its engine; this bounds them all together,
// so that a script that keeps many cannot take the computer's memory.
class CScriptMemoryAccount
{
public:
    // ContentBudgets::kMaxScriptMemoryPerWindow.
    CScriptMemoryAccount();
    explicit CScriptMemoryAccount(size_t limit);
    CScriptMemoryAccount(const CScriptMemoryAccount&) = delete;
    CScriptMemoryAccount& operator=(const CScriptMemoryAccount&) = delete;

    // Counts bytes; false, nothing counted, when the account would pass its
    // limit.
    bool Charge(size_t bytes);
    // Counts bytes even past the limit: what an operation already made
    // beyond what it was allowed for (a string's spare room).
    void ForceCharge(size_t bytes);
    void Credit(size_t bytes);

    size_t GetUsed() const { return m_used.load(std::memory_order_relaxed); }
    size_t GetLimit() const { return m_limit; }
    // True when bytes more would still fit.
    bool HasRoom(size_t bytes) const;

    // True the first time it is asked: a refusal is logged once per window.
    bool ClaimRefusalReport() { return !m_told.exchange(true); }
    // The script exception of a refusal.
    static const char* GetExceptionText();
    // The line logged once for the window.
    std::string DescribeRefusal() const;

private:
    const size_t m_limit;
    std::atomic<size_t> m_used {0};
    std::atomic<bool> m_told {false};
};

} // namespace Velk::AppEngine
