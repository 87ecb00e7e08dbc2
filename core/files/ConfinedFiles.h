#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Files reached on behalf of content that comes from anyone (skins, model
// files, presets, scripts): a path is checked as text, the allowed folder it
// lies below is found, and the file is opened below a handle of that folder
// with no symbolic link followed, so the file checked is the file used.
namespace Velk::System {

// True for a path text content may name at all: not empty, and without NUL
// or other control characters.
bool IsAcceptablePathText(const std::string& path);

// The path as a message shows it: control characters written "\xNN".
std::string PrintablePath(const std::string& path);

// The path made absolute (against base, or the current folder without one)
// and normalised without touching the file system; empty when that fails.
std::string AbsoluteContentPath(const std::string& path, const std::string& base = std::string());

// True when path (made absolute against base) lies strictly below one of
// folders, compared with each folder as named and as it really is.
bool IsBelowFolders(const std::string& path, const std::string& base, const std::vector<std::string>& folders);

// True when the error of a confined open means "refused" (a link or
// something else in the way, or outside every folder) rather than "missing".
bool IsConfinementRefusal(int error);

// An entry below an allowed folder: an open handle of its parent folder,
// reached without following any link, and its own name there.
class CConfinedEntry
{
public:
    CConfinedEntry() = default;
    CConfinedEntry(const CConfinedEntry&) = delete;
    CConfinedEntry& operator=(const CConfinedEntry&) = delete;
    ~CConfinedEntry();

    bool IsOpen() const { return m_folder >= 0; }
    int Folder() const { return m_folder; }
    const std::string& Name() const { return m_name; }

private:
    friend bool OpenConfinedEntry(const std::string&, const std::string&, const std::vector<std::string>&,
                                  CConfinedEntry&);
    int m_folder = -1;
    std::string m_name;
};

// Finds the allowed folder the path lies strictly below and opens the
// entry's parent folder component by component, refusing links. False (errno
// set) when the path is outside every folder or a component is missing or a
// link.
bool OpenConfinedEntry(const std::string& path, const std::string& base, const std::vector<std::string>& folders,
                       CConfinedEntry& entry);

// Makes the folder path and the missing folders above it, down from the one
// of folders it lies at or below (made as named when missing: the roots are
// the product's), one level at a time and following no link. False (errno
// set) outside folders, through a link or when one cannot be made.
bool MakeConfinedFolders(const std::string& path, const std::vector<std::string>& folders);

// Checks what an open(2) with flags gave: a folder for O_DIRECTORY, else a
// regular file, switched back to blocking reads unless flags asked for
// O_NONBLOCK. The file, or -1 (closed; errno ENXIO for a pipe, device or
// socket, EISDIR or ENOTDIR for the wrong kind).
int CheckOpenedKind(int file, int flags);

// A regular file opened as named with flags of open(2). Opened without
// waiting (O_NONBLOCK, then switched back), so that a named pipe or a device
// in its place is refused instead of blocking the caller for ever.
int OpenRegularFile(const std::string& path, int flags);

// A regular file below folders opened with flags of open(2) (O_NOFOLLOW and
// O_CLOEXEC added, opened without waiting as OpenRegularFile does), or -1
// with errno set.
int OpenConfinedFile(const std::string& path, const std::string& base, const std::vector<std::string>& folders,
                     int flags);

// A folder below (or being one of) folders, opened without following links
// (O_DIRECTORY), or -1 with errno set.
int OpenConfinedFolder(const std::string& path, const std::string& base, const std::vector<std::string>& folders);

// An entry of a listed folder. A link is marked, and isDirectory tells
// whether it leads to a folder.
struct SFolderEntry
{
    std::string name;
    bool isDirectory = false;
    bool isLink = false;
};

// The entries of an opened folder ("." and ".." left out), the first most
// of them the file system gives, sorted by name without its extension as
// CSortedDirectoryWalker's sort mode 1 does. The folder stays open, and each
// listing of it starts from its first entry.
std::vector<SFolderEntry> ListOpenedFolder(int folder, size_t most);

// Reads a whole opened file (closing it) into text; false beyond maxSize
// bytes, for anything but a regular file, or on a read error.
bool ReadWholeFile(int file, std::string& text, size_t maxSize);

// The same, asking decided at each doubling of what was read from 2 MiB on
// whether that beginning already settles what the reader will do with the
// file (a part of it too long to read, say). When it does, the read ends
// there: true, with text holding that beginning, so that a file refused by
// its first megabytes is not read whole first.
bool ReadWholeFile(int file, std::string& text, size_t maxSize,
                   const std::function<bool(std::string_view)>& decided);

// A new file beside the entry, opened for writing under a name of its own
// (set in name, "" on failure) that no other writer takes and that no link
// stands in for: what is written there is renamed over the entry once whole.
// The file, or -1 with errno set.
int CreateFileBeside(const CConfinedEntry& entry, std::string& name);

// Replaces the entry's file with data: written to a new file beside it, then
// renamed over it, so that a failure leaves the old file whole and a link of
// that name is replaced, never followed. False with errno set.
bool WriteConfinedEntry(const CConfinedEntry& entry, const void* data, size_t size);

// WriteConfinedEntry for a file below folders.
bool WriteConfinedFile(const std::string& path, const std::vector<std::string>& folders, const void* data,
                       size_t size);

// The path a library that only takes names can open an already opened file
// by ("/proc/self/fd/<n>").
std::string OpenedFilePath(int file);

} // namespace Velk::System
