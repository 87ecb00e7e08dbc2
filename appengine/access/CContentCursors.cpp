#include "appengine/access/CContentCursors.h"

#include "appengine/access/ContentBudgets.h"
#include "core/files/ConfinedFiles.h"
#include "graphics/images/CCursor.h"

#include <utility>

#include <sys/stat.h>

namespace Velk::AppEngine {

std::string RefuseCursorFile(int file)
{
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
        return "not a file";
    if (size_t(status.st_size) > ContentBudgets::kMaxCursorFileBytes)
        return "larger than " + std::to_string(ContentBudgets::kMaxCursorFileBytes) + " bytes";
    return std::string();
}

CContentCursors::CContentCursors() = default;

CContentCursors::~CContentCursors() = default;

Velk::GUI::ICursor* CContentCursors::Load(int file, std::string& reason)
{
    reason.clear();
    struct stat status {};
    if (fstat(file, &status) != 0)
        return nullptr;
    const Key key {uint64_t(status.st_dev), uint64_t(status.st_ino), int64_t(status.st_size),
                   int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
    std::lock_guard hold(m_lock);
    auto it = m_cursors.find(key);
    if (it == m_cursors.end()) {
        if (m_cursors.size() >= ContentBudgets::kMaxScriptCursorsPerWindow) {
            if (!std::exchange(m_fullTold, true))
                reason = "the window keeps " + std::to_string(ContentBudgets::kMaxScriptCursorsPerWindow) +
                         " cursor files already";
            return nullptr;
        }
        reason = RefuseCursorFile(file);
        Velk::GUI::ICursor* cursor =
            reason.empty() ? Velk::GUI::LoadFileCursor(Velk::System::OpenedFilePath(file).c_str()) : nullptr;
        if (!cursor && reason.empty())
            reason = "not a cursor file";
        it = m_cursors.emplace(key, cursor).first;
    }
    return it->second ? it->second->Clone() : nullptr;
}

size_t CContentCursors::GetCount() const
{
    std::lock_guard hold(m_lock);
    return m_cursors.size();
}

} // namespace Velk::AppEngine
