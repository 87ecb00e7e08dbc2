#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/IConstValueIterator.h"

#include <list>

namespace Velk::System {

// Reads the whole folder on Start and hands the entries out sorted. Sort mode
// 1 orders by the name without its extension, any other mode by the whole
// name (bytes, case-sensitive); equal entries keep the file system's order.
class CSortedDirectoryWalker : public virtual Velk::Containers::IConstValueIterator<const char*>
{
public:
    CSortedDirectoryWalker(const char* folder, int sortMode);
    ~CSortedDirectoryWalker() override = default;

    bool IsDone() const override;
    void Stop() override;
    void Start() override;
    void Next() override;
    const char* GetValue() const override;

    bool IsDirectory() const;

    // The order of the sort mode: true when a comes before b.
    static bool ComesBefore(const char* a, const char* b, int sortMode);

private:
    struct CEntry
    {
        Velk::Core::CCharString name;
        bool isDirectory = false;
    };

    std::list<CEntry> m_entries;
    std::list<CEntry>::const_iterator m_position;
    Velk::Core::CCharString m_folder;
    int m_sortMode;
};

} // namespace Velk::System
