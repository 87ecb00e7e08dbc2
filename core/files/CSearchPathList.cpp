#include "core/files/CSearchPathList.h"

#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"

#include <memory>

namespace Velk::System {

namespace {

// Index of the first folder attempt accepts, trying preferred (when valid) before the
// others in order; -1 when none does.
template <class Attempt>
int TryPreferredFirst(int count, int preferred, Attempt&& attempt)
{
    const bool hasPreferred = preferred >= 0 && preferred < count;
    if (hasPreferred && attempt(preferred))
        return preferred;
    for (int i = 0; i < count; ++i)
        if ((!hasPreferred || i != preferred) && attempt(i))
            return i;
    return -1;
}

} // namespace

void CSearchPathList::AddPaths(const char* text, char separator)
{
    if (!text || !*text)
        return;
    const char* start = text;
    for (;;) {
        const char* end = start;
        while (*end && *end != separator)
            ++end;
        Velk::Core::CCharString piece;
        piece.Append(start, int32_t(end - start), false);
        CFilePath path(piece);
        path.Normalize();
        if (!path.IsEmpty())
            m_paths.push_back(path);
        if (!*end)
            break;
        start = end + 1;
    }
}

bool CSearchPathList::IsEmpty() const
{
    return m_paths.empty();
}

int CSearchPathList::GetCount() const
{
    return int(m_paths.size());
}

const char* CSearchPathList::GetPath(int index) const
{
    if (m_paths.empty())
        return nullptr;
    if (index < 0 || index >= int(m_paths.size()))
        index = 0;
    return m_paths[size_t(index)].GetString();
}

bool CSearchPathList::TryResolve(int index, Velk::Core::CCharString& path, bool mustExist) const
{
    CFilePath candidate(path);
    if (!candidate.MakeAbsolute(m_paths[size_t(index)].GetString()))
        return false;
    if (mustExist && !PathExists(candidate.GetString()))
        return false;
    path = candidate;
    return true;
}

int CSearchPathList::ResolvePath(Velk::Core::CCharString& path, bool mustExist, int preferred) const
{
    if (CFilePath(path).IsAbsolute())
        return -1;
    return TryPreferredFirst(int(m_paths.size()), preferred,
                             [&](int i) { return TryResolve(i, path, mustExist); });
}

bool CSearchPathList::TryFind(int index, const char* fileName, Velk::Core::CCharString& path,
                              IFileMatcher* matcher) const
{
    char* found = nullptr;
    if (!FindFileRecursive(m_paths[size_t(index)].GetString(), fileName, found, matcher))
        return false;
    path.Adopt(found);
    return true;
}

int CSearchPathList::FindFile(Velk::Core::CCharString& path, int preferred, IFileMatcher* matcher) const
{
    const std::unique_ptr<char[]> fileName(CFilePath(path).GetFileName());
    if (!fileName[0])
        return -1;
    return TryPreferredFirst(int(m_paths.size()), preferred,
                             [&](int i) { return TryFind(i, fileName.get(), path, matcher); });
}

int CSearchPathList::FindContainingFolder(Velk::Core::CCharString& path) const
{
    CFilePath normalised(path);
    normalised.Normalize();
    for (size_t i = 0; i < m_paths.size(); ++i) {
        CFilePath candidate(normalised);
        if (candidate.MakeRelativeTo(m_paths[i].GetString())) {
            path = candidate;
            return int(i);
        }
    }
    path = normalised;
    return -1;
}

} // namespace Velk::System
