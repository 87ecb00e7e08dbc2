#pragma once

#include "core/containers/CCharString.h"

#include <vector>

namespace Velk::System {

class IFileMatcher;

// Ordered folders against which relative paths are resolved; earlier folders
// take precedence. Indexes are zero-based, -1 means none.
class CSearchPathList
{
public:
    // Splits text at separator, normalises each piece and appends the
    // non-empty ones in order.
    void AddPaths(const char* text, char separator);
    bool IsEmpty() const;
    int GetCount() const;
    // An index out of range reads as 0; null for an empty list.
    const char* GetPath(int index) const;
    // Makes a relative path absolute against the preferred folder, else the
    // first suitable one; returns its index, or -1 with the path unchanged.
    int ResolvePath(Velk::Core::CCharString& path, bool mustExist, int preferred = -1) const;
    // Finds the path's file name below the folders; the path becomes the
    // found file. Returns the folder's index, or -1 with the path unchanged.
    int FindFile(Velk::Core::CCharString& path, int preferred = -1, IFileMatcher* matcher = nullptr) const;
    // The first folder that holds path; path is then made relative to it.
    // -1 leaves the path normalised.
    int FindContainingFolder(Velk::Core::CCharString& path) const;

private:
    bool TryResolve(int index, Velk::Core::CCharString& path, bool mustExist) const;
    bool TryFind(int index, const char* fileName, Velk::Core::CCharString& path, IFileMatcher* matcher) const;

    std::vector<Velk::Core::CCharString> m_paths;
};

} // namespace Velk::System
