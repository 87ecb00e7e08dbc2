#pragma once

#include "core/system/HeldLocks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace Velk::GUI {
class ICursor;
}

namespace Velk::AppEngine {

// Why an opened file content names cannot be read as a cursor file ("not a
// file", "larger than N bytes"), or "" when it may be.
std::string RefuseCursorFile(int file);

// The cursor files the scripts of one skin window loaded: one cursor per file
// opened, whatever name reached it, a file that held no cursor counted too,
// at most ContentBudgets::kMaxScriptCursorsPerWindow; freed with the window
// (the cursors scripts still hold stay theirs). Used from any thread.
class CContentCursors
{
public:
    CContentCursors();
    ~CContentCursors();
    CContentCursors(const CContentCursors&) = delete;
    CContentCursors& operator=(const CContentCursors&) = delete;

    // A new cursor (the caller's) of an opened file (left open), or null;
    // reason says why the first time a file gives none, and the first time
    // the window holds as many as it may.
    Velk::GUI::ICursor* Load(int file, std::string& reason);
    // The files kept.
    size_t GetCount() const;

private:
    // Device, inode, size and change time: a file written again is read again.
    using Key = std::tuple<uint64_t, uint64_t, int64_t, int64_t>;

    mutable Velk::System::TMutex<Velk::System::ELockKind::Access> m_lock;
    std::map<Key, std::unique_ptr<Velk::GUI::ICursor>> m_cursors;
    bool m_fullTold = false;
};

} // namespace Velk::AppEngine
