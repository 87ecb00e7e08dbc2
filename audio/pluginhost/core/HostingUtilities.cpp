#include "audio/pluginhost/core/HostingUtilities.h"

#include "core/files/CFilePath.h"
#include "core/system/HeldLocks.h"
#include "core/utilities/StringFunctions.h"

#include <utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Velk::Audio::PluginHost {
namespace {

std::string Latin1ToUTF8(const char* text, size_t size)
{
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> SplitColonList(const char* text)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* p = text;; ++p) {
        if (*p == ':' || *p == '\0') {
            if (!current.empty())
                out.push_back(NormalizePath(current.c_str()));
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return out;
}

// A relative entry of a path variable is made absolute against the working
// folder the first time that value is seen, so that later changes of the
// working folder do not move the plug-in folders.
std::vector<std::string> AbsoluteFoldersOf(const char* value)
{
    static Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> mutex;
    static std::map<std::string, std::vector<std::string>> seen;
    std::lock_guard lock(mutex);
    auto it = seen.find(value);
    if (it == seen.end()) {
        if (seen.size() > 64)
            seen.clear();
        it = seen.emplace(value, SplitColonList(value)).first;
    }
    return it->second;
}

std::vector<std::string> FoldersFrom(const char* variable, std::initializer_list<const char*> homeRelative,
                                     std::initializer_list<const char*> system)
{
    const char* value = std::getenv(variable);
    if (value && *value)
        return AbsoluteFoldersOf(value);
    std::vector<std::string> out;
    const char* home = std::getenv("HOME");
    if (home && *home)
        for (const char* sub : homeRelative)
            out.push_back(NormalizePath((std::string(home) + "/" + sub).c_str()));
    for (const char* folder : system)
        out.emplace_back(folder);
    return out;
}

struct CFolderKey
{
    dev_t device;
    ino_t inode;
    bool operator<(const CFolderKey& o) const
    {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};

// Depth-first, in name order; symbolic links to folders are entered, each
// folder (by device and inode) once, so that a link loop ends.
bool WalkFolder(const std::string& folder, const FolderVisitor& visitor, std::set<CFolderKey>& visited, int depth)
{
    // Bounded, so that hostile trees cannot exhaust the stack.
    if (depth > 64)
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!visited.insert({st.st_dev, st.st_ino}).second)
        return false;
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat entry {};
        const bool isFolder = ::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
        switch (visitor(folder, name, isFolder)) {
        case EWalk::Stop:
            return true;
        case EWalk::Skip:
            break;
        case EWalk::Enter:
            if (isFolder && WalkFolder(path, visitor, visited, depth + 1))
                return true;
            break;
        }
    }
    return false;
}

} // namespace

std::string MakeValidUTF8(const char* text)
{
    return text ? MakeValidUTF8(text, std::strlen(text)) : std::string();
}

std::string MakeValidUTF8(const char* buffer, size_t size)
{
    if (!buffer)
        return std::string();
    size = strnlen(buffer, size);
    if (utf8::is_valid(buffer, buffer + size))
        return std::string(buffer, size);
    std::string converted = Latin1ToUTF8(buffer, size);
    if (utf8::is_valid(converted.begin(), converted.end()))
        return converted;
    std::string repaired;
    utf8::replace_invalid(converted.begin(), converted.end(), std::back_inserter(repaired));
    return repaired;
}

std::string CutValidUTF8(std::string text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

std::vector<std::string> GetDefaultVSTFolders()
{
    return FoldersFrom(kVSTPathVariable, {".vst", ".lxvst"},
                       {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"});
}

std::vector<std::string> GetDefaultVST3Folders()
{
    return FoldersFrom(kVST3PathVariable, {".vst3"}, {"/usr/lib/vst3", "/usr/local/lib/vst3"});
}

std::string NormalizePath(const char* path)
{
    if (!path || !*path)
        return std::string();
    std::string text = path;
    if (text[0] != '/' && text[0] != '\\') {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (!ec)
            text = cwd.string() + "/" + text;
    }
    Velk::System::CFilePath normalized(text.c_str());
    normalized.Normalize();
    return normalized.GetString();
}

int FindContainingFolder(const char* path, const std::vector<std::string>& folders, std::string& relative)
{
    // A relative path would depend on the working folder (and the loader's
    // search): it is inside nothing.
    if (!path || (*path != '/' && *path != '\\'))
        return -1;
    const std::string normalized = NormalizePath(path);
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = NormalizePath(folders[i].c_str());
        if (folder.empty())
            continue;
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (normalized.size() > prefix.size() && normalized.compare(0, prefix.size(), prefix) == 0) {
            relative = normalized.substr(prefix.size());
            return int(i);
        }
    }
    return -1;
}

bool IsInsideFolders(const char* path, const std::vector<std::string>& folders)
{
    std::string relative;
    return FindContainingFolder(path, folders, relative) >= 0;
}

void WalkFolders(const std::vector<std::string>& folders, const FolderVisitor& visitor)
{
    std::set<CFolderKey> visited;
    for (const std::string& folder : folders)
        if (!folder.empty() && WalkFolder(NormalizePath(folder.c_str()), visitor, visited, 0))
            return;
}

std::string FindInFolders(const std::vector<std::string>& folders, const FolderEntryMatcher& matcher)
{
    std::string found;
    WalkFolders(folders, [&](const std::string& folder, const std::string& name, bool) {
        if (!matcher(folder, name))
            return EWalk::Enter;
        found = folder + "/" + name;
        return EWalk::Stop;
    });
    return found;
}

std::string FindInFolders(const std::vector<std::string>& folders, const std::string& fileName)
{
    return FindInFolders(folders, [&](const std::string&, const std::string& name) { return name == fileName; });
}

std::string ResolveStoredModulePath(const std::string& stored, const char* extension,
                                    const std::vector<std::string>& folders, bool fallbackToFirst)
{
    Velk::System::CFilePath normalized((stored + "." + extension).c_str());
    normalized.Normalize();
    const std::string path = normalized.GetString();
    if (normalized.IsAbsolute())
        return path;
    for (const std::string& folder : folders) {
        const std::string candidate = NormalizePath((folder + "/" + path).c_str());
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec))
            return candidate;
    }
    if (fallbackToFirst && !folders.empty())
        return NormalizePath((folders.front() + "/" + path).c_str());
    return path;
}

std::string PortableModulePath(const std::string& path, const std::vector<std::string>& folders)
{
    std::string portable = path;
    std::string relative;
    if (FindContainingFolder(path.c_str(), folders, relative) >= 0)
        portable = relative;
    const std::string extension = FileExtension(portable.c_str());
    if (!extension.empty())
        portable.resize(portable.size() - extension.size() - 1);
    std::replace(portable.begin(), portable.end(), '\\', '/');
    return portable;
}

std::string RelocateModule(const std::string& path, const std::vector<std::string>& folders, CRelocationCache& cache,
                           int32_t minimumPrefix, const std::function<bool(const std::string& candidate)>& holds)
{
    std::string found;
    std::error_code ec;
    if (cache.Lookup(path, found) && std::filesystem::exists(found, ec))
        return found;
    const std::string fileName = std::filesystem::path(path).filename().string();
    found = FindInFolders(folders, fileName);
    if (found.empty()) {
        const std::string extension = FileExtension(fileName.c_str());
        found = FindInFolders(folders, [&](const std::string& folder, const std::string& name) {
            return Velk::CoreUtilities::CommonPrefixLength(name.c_str(), fileName.c_str()) > minimumPrefix &&
                   FileExtension(name.c_str()) == extension && holds(folder + "/" + name);
        });
    }
    if (!found.empty() && found != path)
        cache.Insert(path, found);
    return found;
}

bool SameId(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

std::string FileStem(const char* path)
{
    Velk::System::CFilePath p(path);
    char* stem = p.GetFileNameWithoutExtension();
    std::string out = stem ? stem : "";
    delete[] stem;
    return out;
}

std::string FileExtension(const char* path)
{
    Velk::System::CFilePath p(path);
    char* ext = p.GetExtension();
    std::string out = ext && *ext == '.' ? ext + 1 : "";
    delete[] ext;
    return out;
}

bool CRelocationCache::Lookup(const std::string& key, std::string& value)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            value = m_entries.front().second;
            return true;
        }
    }
    return false;
}

void CRelocationCache::Insert(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            it->second = value;
            m_entries.splice(m_entries.begin(), m_entries, it);
            return;
        }
    }
    m_entries.emplace_front(key, value);
    while (m_entries.size() > kCapacity)
        m_entries.pop_back();
}

size_t CRelocationCache::GetCount()
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void CRelocationCache::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

std::string MakeLoadErrorText(const char* moduleName, const char* formatName)
{
    // The platform words name this build: a 64-bit Linux module.
    std::string text = "Could not load \"";
    text += moduleName ? moduleName : "";
    text += "\"\n\nPlease check that this is a compatible ";
    text += std::to_string(sizeof(void*) * 8) + "-bit ";
    text += "Linux ";
    text += formatName ? formatName : "";
    text += " plug-in.";
    return text;
}

int64_t MaxLatencySamples(double sampleRate)
{
    const double rate = sampleRate > 0.0 && sampleRate < 1e7 ? sampleRate : 44100.0;
    return int64_t(kMaxLatencySeconds * rate);
}

int32_t BoundedLatency(int64_t latency, double sampleRate)
{
    return latency >= 0 && latency <= MaxLatencySamples(sampleRate) ? int32_t(latency) : 0;
}

} // namespace Velk::Audio::PluginHost
