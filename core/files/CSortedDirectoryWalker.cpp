#include "core/files/CSortedDirectoryWalker.h"

#include "core/files/CDirectoryWalker.h"

#include <algorithm>
#include <cstring>

namespace Velk::System {

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* folder, int sortMode)
    : m_position(m_entries.end())
    , m_folder(folder)
    , m_sortMode(sortMode)
{
}

bool CSortedDirectoryWalker::ComesBefore(const char* a, const char* b, int sortMode)
{
    if (sortMode == 1) {
        const char* da = std::strrchr(a, '.');
        const char* db = std::strrchr(b, '.');
        if (da && db) {
            const size_t pa = size_t(da - a);
            const size_t pb = size_t(db - b);
            const int c = std::memcmp(a, b, std::min(pa, pb)); // memcmp compares unsigned bytes
            return c < 0 || (c == 0 && pa < pb);
        }
    }
    return std::strcmp(a, b) < 0; // strcmp compares unsigned bytes
}

void CSortedDirectoryWalker::Start()
{
    m_entries.clear();
    CDirectoryWalker walker(m_folder.GetString());
    for (walker.Start(); !walker.IsDone(); walker.Next())
        m_entries.push_back(CEntry{Velk::Core::CCharString(walker.GetValue()), walker.IsDirectory()});
    const int mode = m_sortMode;
    // list::sort is a stable merge sort that splices nodes.
    m_entries.sort([mode](const CEntry& x, const CEntry& y) {
        return ComesBefore(x.name.GetString(), y.name.GetString(), mode);
    });
    m_position = m_entries.begin();
}

bool CSortedDirectoryWalker::IsDone() const
{
    return m_position == m_entries.end();
}

void CSortedDirectoryWalker::Stop()
{
    m_position = m_entries.end();
}

void CSortedDirectoryWalker::Next()
{
    if (m_position != m_entries.end())
        ++m_position;
}

const char* CSortedDirectoryWalker::GetValue() const
{
    return m_position->name.GetString();
}

bool CSortedDirectoryWalker::IsDirectory() const
{
    return m_position->isDirectory;
}

} // namespace Velk::System
