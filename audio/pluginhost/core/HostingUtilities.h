#pragma once

#include "core/containers/CCharString.h"
#include "core/system/HeldLocks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Audio::PluginHost {

// Texts from hosted plug-ins: kept when valid UTF-8, else read as Latin-1 (the
// fallback code page), with anything still invalid replaced.
std::string MakeValidUTF8(const char* text);
// The same over a fixed buffer that may lack its terminator.
std::string MakeValidUTF8(const char* buffer, size_t size);
// Valid UTF-8 text cut to at most maxBytes, before a character that would
// not fit whole.
std::string CutValidUTF8(std::string text, size_t maxBytes);

// Plug-in folders: a colon-separated environment variable replaces the
// defaults (VST_PATH for VST2, VST3_PATH for VST3).
inline constexpr const char* kVSTPathVariable = "VST_PATH";
inline constexpr const char* kVST3PathVariable = "VST3_PATH";
std::vector<std::string> GetDefaultVSTFolders();
std::vector<std::string> GetDefaultVST3Folders();

// The path made absolute and lexically normalised ('/' separators, "." and
// ".." resolved); symbolic links are not followed, so a link placed inside a
// folder counts as inside it.
std::string NormalizePath(const char* path);
// True when the normalised absolute path lies inside one of the folders (a
// case-sensitive comparison on whole components); a relative path is inside
// none.
bool IsInsideFolders(const char* path, const std::vector<std::string>& folders);
// Index of the first folder that holds path; relative gets the rest.
int FindContainingFolder(const char* path, const std::vector<std::string>& folders, std::string& relative);
// Walks each folder depth-first, entries in name order: the visitor gets the
// folder, the entry's name and whether it is a folder (through a link too),
// and says whether to enter it, skip it or stop. Symbolic links to folders are
// entered, every folder once (a link loop ends), and paths keep the link's
// name, so a module found through a link counts as inside its folder.
enum class EWalk
{
    Enter,
    Skip,
    Stop
};
using FolderVisitor = std::function<EWalk(const std::string& folder, const std::string& name, bool isFolder)>;
void WalkFolders(const std::vector<std::string>& folders, const FolderVisitor& visitor);
// Searches the folders as WalkFolders walks them for an entry (file or bundle
// folder) that the matcher accepts (folder, name). Empty when nothing is found.
using FolderEntryMatcher = std::function<bool(const std::string& folder, const std::string& name)>;
std::string FindInFolders(const std::vector<std::string>& folders, const FolderEntryMatcher& matcher);
// The same for an exact name.
std::string FindInFolders(const std::vector<std::string>& folders, const std::string& fileName);

// A stored module path ("<stored>.<extension>") made absolute: a relative one
// in the first folder where it exists, else (when asked) in the first folder;
// otherwise it stays relative, and a relative path is never loaded by itself.
std::string ResolveStoredModulePath(const std::string& stored, const char* extension,
                                    const std::vector<std::string>& folders, bool fallbackToFirst);
// The stored form of a module path: relative to the folder that holds it,
// without its extension, with '/' separators.
std::string PortableModulePath(const std::string& path, const std::vector<std::string>& folders);

class CRelocationCache;
// Finds a missing module again: the cache, a file of the same name in the
// folders, then one whose name shares more than minimumPrefix leading
// characters, has the same extension and holds the plug-in. The cache learns
// what a search found. Empty when nothing is found.
std::string RelocateModule(const std::string& path, const std::vector<std::string>& folders, CRelocationCache& cache,
                           int32_t minimumPrefix, const std::function<bool(const std::string& candidate)>& holds);

// Identifier strings compared as text; null matches nothing.
bool SameId(const char* a, const char* b);

// File name without folder and extension.
std::string FileStem(const char* path);
// The extension without its dot, empty when none.
std::string FileExtension(const char* path);

// Missing module paths and where they were found again: least recently used
// entries go first beyond the capacity. Safe across threads.
class CRelocationCache
{
public:
    static constexpr size_t kCapacity = 64;

    bool Lookup(const std::string& key, std::string& value);
    void Insert(const std::string& key, const std::string& value);
    size_t GetCount();
    void Clear();

private:
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> m_mutex;
    std::list<std::pair<std::string, std::string>> m_entries;
};

// Bounds on what a hosted plug-in may declare. A latency above the bound (or
// below 0) is not believed: nothing is sized for it. A plug-in with more
// channels than the bound is refused before its buffers are made.
inline constexpr double kMaxLatencySeconds = 10.0;
inline constexpr int32_t kMaxHostedChannels = 1024;
// The longest latency believed at the rate (10 s of it).
int64_t MaxLatencySamples(double sampleRate);
// The latency when believable at the rate, else 0.
int32_t BoundedLatency(int64_t latency, double sampleRate);

// The message of a module that cannot be loaded.
std::string MakeLoadErrorText(const char* moduleName, const char* formatName);

} // namespace Velk::Audio::PluginHost
