#include "script/engine/ScriptAccess.h"

#include "audio/dsp/filters/FilterCommon.h"
#include "core/files/FileSystem.h"
#include "core/shell/CModulePath.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::AngelScriptEngine {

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

CFolder MakeFolder(const fs::path& path)
{
    CFolder folder;
    folder.named = path.lexically_normal();
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (!error)
        folder.real = real;
    return folder;
}

fs::path KnownFolder(char* (*get)())
{
    std::unique_ptr<char[]> folder(get());
    if (!folder || !*folder.get())
        return fs::path();
    return fs::path(folder.get());
}

// True when path lies strictly below root (both absolute and normal); rest
// gets the part below it.
bool IsBelow(const fs::path& path, const fs::path& root, fs::path& rest)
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
    return !rest.empty();
}

// The path as a message shows it: control characters written "\xNN".
std::string Printable(const std::string& path)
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

void RaiseWriteRefusal(const std::string& path)
{
    RaiseScriptException(("Writing outside the user's data folders is not allowed: " + Printable(path)).c_str());
}

void RaiseReadRefusal(const std::string& path)
{
    RaiseScriptException(
        ("Reading outside the skin's and the product's folders is not allowed: " + Printable(path)).c_str());
}

std::vector<std::string> ModuleDataFolders()
{
    Velk::System::CModulePath module;
    module.FromAddress(nullptr);
    const char* path = module.GetPath();
    if (!path || !*path)
        return {};
    const fs::path file(path);
    return {(file.parent_path() / (file.stem().string() + " data")).string()};
}

// An error of the walk that means "a link or something else stands in the
// way", as opposed to a missing file.
bool IsRefusal(int error)
{
    return error == EACCES || error == ELOOP || error == ENOTDIR || error == EXDEV;
}

} // namespace

void RaiseScriptException(const char* text)
{
    if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
        context->SetException(text);
}

bool CheckSystemAccess(AngelScript::asIScriptEngine* engine, const char* what)
{
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->HasSystemAccess())
        return true;
    RaiseScriptException((std::string(what) + " is disabled for scripts").c_str());
    return false;
}

std::vector<std::string> GetWritableFolders()
{
    std::vector<std::string> folders;
    const char* product = Velk::Audio::DSP::Filters::kMakerName;
    for (auto get : {&Velk::System::GetAppDataFolder, &Velk::System::GetDocumentsFolder}) {
        const fs::path root = KnownFolder(get);
        if (!root.empty())
            folders.push_back((root / product).string());
    }
    return folders;
}

std::vector<std::string> GetReadableFolders(AngelScript::asIScriptEngine* engine)
{
    std::vector<std::string> folders = GetWritableFolders();
    for (const std::string& folder : ModuleDataFolders())
        folders.push_back(folder);
    if (const CASEngine* wrapper = CASEngine::FromEngine(engine)) {
        for (const std::string& folder : wrapper->GetReadableFolders())
            folders.push_back(folder);
    }
    return folders;
}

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

std::string AbsoluteScriptPath(const std::string& path, const std::string& base)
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

CConfinedEntry::~CConfinedEntry()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

bool OpenConfinedEntry(const std::string& path, const std::string& base, const std::vector<std::string>& folders,
                       CConfinedEntry& entry)
{
    const std::string absolute = AbsoluteScriptPath(path, base);
    if (absolute.empty()) {
        errno = EACCES;
        return false;
    }
    const fs::path target(absolute);
    for (const std::string& name : folders) {
        const CFolder folder = MakeFolder(name);
        fs::path rest;
        if (!IsBelow(target, folder.named, rest) && !IsBelow(target, folder.real, rest))
            continue;
        if (folder.real.empty()) {
            errno = ENOENT;
            return false;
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
    errno = EACCES;
    return false;
}

bool IsInUserDataFolders(const std::string& path, const std::string& base)
{
    const std::string absolute = AbsoluteScriptPath(path, base);
    if (absolute.empty())
        return false;
    for (const std::string& name : GetWritableFolders()) {
        const CFolder folder = MakeFolder(name);
        fs::path rest;
        if (IsBelow(fs::path(absolute), folder.named, rest) || IsBelow(fs::path(absolute), folder.real, rest))
            return true;
    }
    return false;
}

bool CheckWritablePath(const std::string& path, const std::string& base)
{
    if (IsInUserDataFolders(path, base))
        return true;
    RaiseWriteRefusal(path);
    return false;
}

int OpenWritableFile(const std::string& path, int flags, const std::string& base)
{
    CConfinedEntry entry;
    if (!OpenConfinedEntry(path, base, GetWritableFolders(), entry)) {
        if (IsRefusal(errno))
            RaiseWriteRefusal(path);
        return -1;
    }
    const int file = ::openat(entry.Folder(), entry.Name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0 && IsRefusal(errno))
        RaiseWriteRefusal(path);
    return file;
}

int OpenReadableFile(AngelScript::asIScriptEngine* engine, const std::string& path, const std::string& base)
{
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->HasSystemAccess()) {
        const std::string absolute = AbsoluteScriptPath(path, base);
        if (absolute.empty()) {
            RaiseReadRefusal(path);
            return -1;
        }
        return ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
    }
    CConfinedEntry entry;
    if (!OpenConfinedEntry(path, base, GetReadableFolders(engine), entry)) {
        if (IsRefusal(errno))
            RaiseReadRefusal(path);
        return -1;
    }
    const int file = ::openat(entry.Folder(), entry.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0 && IsRefusal(errno))
        RaiseReadRefusal(path);
    return file;
}

bool ReadWholeFile(int file, std::string& text, size_t maxSize)
{
    text.clear();
    if (file < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && size_t(status.st_size) <= maxSize;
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
        }
    }
    ::close(file);
    return ok;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    CConfinedEntry entry;
    if (!OpenConfinedEntry(path, std::string(), GetWritableFolders(), entry)) {
        if (IsRefusal(errno))
            RaiseWriteRefusal(path);
        return false;
    }
    static std::atomic<unsigned> counter {0};
    const std::string temporary =
        "." + entry.Name() + ".part" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int file = ::openat(entry.Folder(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0666);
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
    if (!written)
        ::unlinkat(entry.Folder(), temporary.c_str(), 0);
    return written;
}

std::string OpenedFilePath(int file)
{
    return "/proc/self/fd/" + std::to_string(file);
}

} // namespace Velk::AngelScriptEngine
