#include "core/files/CDirectoryWalker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace Velk::System {

namespace {

// '\' is accepted as a separator in input.
std::string ForwardSlashes(const char* text)
{
    std::string copy(text ? text : "");
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    return copy;
}

} // namespace

CDirectoryWalker::CDirectoryWalker(const char* folder)
    : m_folder(ForwardSlashes(folder).c_str())
{
}

CDirectoryWalker::~CDirectoryWalker()
{
    Close();
}

void CDirectoryWalker::Close()
{
    if (m_search)
        closedir(static_cast<DIR*>(m_search));
    m_search = nullptr;
    m_name.clear();
    m_isDirectory = false;
    m_isLink = false;
}

bool CDirectoryWalker::IsDone() const
{
    return m_search == nullptr;
}

void CDirectoryWalker::Stop()
{
    Close();
}

void CDirectoryWalker::Start()
{
    Close();
    if (m_folder.IsEmpty())
        return;
    m_search = opendir(m_folder.GetString());
    if (m_search && !ReadEntry())
        Close();
}

void CDirectoryWalker::Next()
{
    if (m_search && !ReadEntry())
        Close();
}

const char* CDirectoryWalker::GetValue() const
{
    return m_name.c_str();
}

bool CDirectoryWalker::IsDirectory() const
{
    return m_isDirectory;
}

bool CDirectoryWalker::IsSymbolicLink() const
{
    return m_isLink;
}

bool CDirectoryWalker::ReadEntry()
{
    const dirent* entry = readdir(static_cast<DIR*>(m_search));
    if (!entry)
        return false;
    m_name = entry->d_name;
    m_isLink = entry->d_type == DT_LNK;
    m_isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        std::string full(m_folder.GetString());
        if (full.back() != '/')
            full.push_back('/');
        full += m_name;
        struct stat st{};
        if (entry->d_type == DT_UNKNOWN && lstat(full.c_str(), &st) == 0)
            m_isLink = S_ISLNK(st.st_mode);
        m_isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return true;
}

} // namespace Velk::System
