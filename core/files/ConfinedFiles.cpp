#include "core/files/ConfinedFiles.h"

#include "core/files/CSortedDirectoryWalker.h"
#include "core/files/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::System {

namespace fs = std::filesystem;

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder as named and as it really is (links resolved); the real one is
// empty when the folder does not exist.
struct CFolder
{
    fs::path named;
    fs::path real;
};

CFolder MakeFolder(const std::string& path)
{
    CFolder folder;
    if (path.empty())
        return folder;
    folder.named = fs::path(path).lexically_normal();
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (!error)
        folder.real = real;
    return folder;
}

// True when path lies below root or is root (both absolute and normal); rest
// gets the part below it (empty for root itself).
bool IsAtOrBelow(const fs::path& path, const fs::path& root, fs::path& rest)
{
    if (root.empty() || path.empty())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r) {
        if (r->empty())
            continue; // a trailing separator of the root
        if (p == path.end() || *p != *r)
            return false;
        ++p;
    }
    rest.clear();
    for (; p != path.end(); ++p) {
        if (!p->empty())
            rest /= *p;
    }
    return true;
}

// The folder of folders that target lies at or below; rest as above.
bool FindFolder(const fs::path& target, const std::vector<std::string>& folders, CFolder& found, fs::path& rest)
{
    for (const std::string& name : folders) {
        CFolder folder = MakeFolder(name);
        if (IsAtOrBelow(target, folder.named, rest) || IsAtOrBelow(target, folder.real, rest)) {
            found = std::move(folder);
            return true;
        }
    }
    return false;
}

} // namespace

bool IsAcceptablePathText(const std::string& path)
{
    if (path.empty())
        return false;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string PrintablePath(const std::string& path)
{
    std::string text;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

std::string AbsoluteContentPath(const std::string& path, const std::string& base)
{
    if (!IsAcceptablePathText(path))
        return std::string();
    fs::path target(path);
    if (target.is_relative()) {
        std::error_code error;
        const fs::path from = base.empty() ? fs::current_path(error) : fs::path(base);
        if (error || from.is_relative())
            return std::string();
        target = from / target;
    }
    return target.lexically_normal().string();
}

bool IsBelowFolders(const std::string& path, const std::string& base, const std::vector<std::string>& folders)
{
    const std::string absolute = AbsoluteContentPath(path, base);
    if (absolute.empty())
        return false;
    CFolder folder;
    fs::path rest;
    return FindFolder(fs::path(absolute), folders, folder, rest) && !rest.empty();
}

bool IsConfinementRefusal(int error)
{
    return error == EACCES || error == ELOOP || error == ENOTDIR || error == EXDEV;
}

CConfinedEntry::~CConfinedEntry()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

bool OpenConfinedEntry(const std::string& path, const std::string& base, const std::vector<std::string>& folders,
                       CConfinedEntry& entry)
{
    const std::string absolute = AbsoluteContentPath(path, base);
    CFolder folder;
    fs::path rest;
    if (absolute.empty() || !FindFolder(fs::path(absolute), folders, folder, rest)) {
        errno = EACCES;
        return false;
    }
    if (folder.real.empty()) {
        errno = ENOENT;
        return false;
    }
    if (rest.empty()) {
        // A root that is a file (one the user chose): its folder and name.
        std::error_code error;
        if (!fs::is_regular_file(folder.real, error)) {
            errno = EACCES;
            return false;
        }
        const int parent = ::open(folder.real.parent_path().c_str(), kDirectoryFlags);
        if (parent < 0)
            return false;
        if (entry.m_folder >= 0)
            ::close(entry.m_folder);
        entry.m_folder = parent;
        entry.m_name = folder.real.filename().string();
        return true;
    }
    int current = ::open(folder.real.c_str(), kDirectoryFlags);
    if (current < 0)
        return false;
    std::vector<fs::path> parts(rest.begin(), rest.end());
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(current, parts[i].c_str(), kDirectoryFlags);
        const int error = errno;
        ::close(current);
        if (next < 0) {
            errno = error;
            return false;
        }
        current = next;
    }
    if (entry.m_folder >= 0)
        ::close(entry.m_folder);
    entry.m_folder = current;
    entry.m_name = parts.back().string();
    return true;
}

bool MakeConfinedFolders(const std::string& path, const std::vector<std::string>& folders)
{
    const std::string absolute = AbsoluteContentPath(path);
    CFolder folder;
    fs::path rest;
    if (absolute.empty() || !FindFolder(fs::path(absolute), folders, folder, rest)) {
        errno = EACCES;
        return false;
    }
    // The root is the product's: made as it is named.
    const std::string root = folder.named.string();
    if (!IsDirectory(root.c_str()) && !CreateFolderRecursive(root.c_str()))
        return false;
    int current = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto part = rest.begin(); current >= 0 && part != rest.end(); ++part) {
        if (::mkdirat(current, part->c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(current);
            errno = error;
            return false;
        }
        const int next = ::openat(current, part->c_str(), kDirectoryFlags);
        const int error = errno;
        ::close(current);
        errno = error;
        current = next;
    }
    if (current < 0)
        return false;
    ::close(current);
    return true;
}

int CheckOpenedKind(int file, int flags)
{
    if (file < 0)
        return -1;
    struct stat status {};
    const bool folder = (flags & O_DIRECTORY) != 0;
    if (::fstat(file, &status) != 0 || (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode))) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : folder ? ENOTDIR : ENXIO;
        ::close(file);
        errno = error;
        return -1;
    }
    // Reads and writes wait as usual once the file is known to be one.
    if (!(flags & O_NONBLOCK)) {
        const int current = ::fcntl(file, F_GETFL);
        if (current < 0 || ::fcntl(file, F_SETFL, current & ~O_NONBLOCK) < 0) {
            const int error = errno;
            ::close(file);
            errno = error;
            return -1;
        }
    }
    return file;
}

int OpenRegularFile(const std::string& path, int flags)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    return CheckOpenedKind(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666), flags);
}

int OpenConfinedFile(const std::string& path, const std::string& base, const std::vector<std::string>& folders,
                     int flags)
{
    CConfinedEntry entry;
    if (!OpenConfinedEntry(path, base, folders, entry))
        return -1;
    return CheckOpenedKind(
        ::openat(entry.Folder(), entry.Name().c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666), flags);
}

int OpenConfinedFolder(const std::string& path, const std::string& base, const std::vector<std::string>& folders)
{
    const std::string absolute = AbsoluteContentPath(path, base);
    CFolder folder;
    fs::path rest;
    if (absolute.empty() || !FindFolder(fs::path(absolute), folders, folder, rest)) {
        errno = EACCES;
        return -1;
    }
    if (folder.real.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (rest.empty())
        return CheckOpenedKind(::open(folder.real.c_str(), kDirectoryFlags | O_NONBLOCK), O_DIRECTORY);
    CConfinedEntry entry;
    if (!OpenConfinedEntry(absolute, std::string(), folders, entry))
        return -1;
    return CheckOpenedKind(::openat(entry.Folder(), entry.Name().c_str(), kDirectoryFlags | O_NONBLOCK), O_DIRECTORY);
}

std::vector<SFolderEntry> ListOpenedFolder(int folder, size_t most)
{
    std::vector<SFolderEntry> entries;
    // The listing has its own handle (closedir closes it), which shares the
    // folder's position: it starts from the first entry.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* directory = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!directory) {
        if (listed >= 0)
            ::close(listed);
        return entries;
    }
    ::rewinddir(directory);
    while (entries.size() < most) {
        const dirent* entry = ::readdir(directory);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        SFolderEntry listedEntry {name, entry->d_type == DT_DIR, entry->d_type == DT_LNK};
        struct stat status {};
        if (entry->d_type == DT_UNKNOWN && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            listedEntry.isDirectory = S_ISDIR(status.st_mode);
            listedEntry.isLink = S_ISLNK(status.st_mode);
        }
        if (listedEntry.isLink)
            listedEntry.isDirectory = ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
        entries.push_back(std::move(listedEntry));
    }
    ::closedir(directory);
    std::stable_sort(entries.begin(), entries.end(), [](const SFolderEntry& a, const SFolderEntry& b) {
        return CSortedDirectoryWalker::ComesBefore(a.name.c_str(), b.name.c_str(), 1);
    });
    return entries;
}

bool ReadWholeFile(int file, std::string& text, size_t maxSize)
{
    return ReadWholeFile(file, text, maxSize, {});
}

bool ReadWholeFile(int file, std::string& text, size_t maxSize,
                   const std::function<bool(std::string_view)>& decided)
{
    text.clear();
    if (file < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && size_t(status.st_size) <= maxSize;
    // One allocation for the size the file has now: growing by doubling copies a large file several times.
    if (ok)
        text.reserve(size_t(status.st_size) + 1);
    constexpr size_t kFirstAsk = size_t(2) << 20;
    size_t nextAsk = kFirstAsk;
    char buffer[65536];
    while (ok) {
        const ssize_t count = ::read(file, buffer, sizeof(buffer));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (text.size() + size_t(count) > maxSize) {
            ok = false;
        } else {
            text.append(buffer, size_t(count));
            if (decided && text.size() >= nextAsk) {
                nextAsk = text.size() * 2;
                // Whole code units of any encoding a reader may find.
                if (decided(std::string_view(text.data(), text.size() & ~size_t(3))))
                    break;
            }
        }
    }
    ::close(file);
    return ok;
}

int CreateFileBeside(const CConfinedEntry& entry, std::string& name)
{
    static std::atomic<unsigned> counter {0};
    name = "." + entry.Name() + ".part" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int file = ::openat(entry.Folder(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0666);
    if (file < 0)
        name.clear();
    return file;
}

bool WriteConfinedEntry(const CConfinedEntry& entry, const void* data, size_t size)
{
    std::string temporary;
    const int file = CreateFileBeside(entry, temporary);
    if (file < 0)
        return false;
    bool written = true;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; written && done < size;) {
        const ssize_t count = ::write(file, bytes + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            done += size_t(count);
    }
    written = ::close(file) == 0 && written;
    // Renaming replaces a link of that name, never what it points to.
    written = written && ::renameat(entry.Folder(), temporary.c_str(), entry.Folder(), entry.Name().c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlinkat(entry.Folder(), temporary.c_str(), 0);
        errno = error;
    }
    return written;
}

bool WriteConfinedFile(const std::string& path, const std::vector<std::string>& folders, const void* data,
                       size_t size)
{
    CConfinedEntry entry;
    return OpenConfinedEntry(path, std::string(), folders, entry) && WriteConfinedEntry(entry, data, size);
}

std::string OpenedFilePath(int file)
{
    return "/proc/self/fd/" + std::to_string(file);
}

} // namespace Velk::System
