#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/IConstValueIterator.h"

#include <string>

namespace Velk::System {

// The entries of one folder in the order the file system lists them,
// "." and ".." included. Only the current entry is kept.
class CDirectoryWalker : public virtual Velk::Containers::IConstValueIterator<const char*>
{
public:
    explicit CDirectoryWalker(const char* folder);
    ~CDirectoryWalker() override;
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;

    bool IsDone() const override;
    void Stop() override;
    void Start() override;
    void Next() override;
    const char* GetValue() const override;

    // The current entry is a folder (a link to a folder counts as one).
    bool IsDirectory() const;
    // The current entry is a symbolic link (searches do not descend into these).
    bool IsSymbolicLink() const;

private:
    void Close();
    bool ReadEntry();

    void* m_search = nullptr; // DIR*
    std::string m_name;
    bool m_isDirectory = false;
    bool m_isLink = false;
    Velk::Core::CCharString m_folder;
};

} // namespace Velk::System
