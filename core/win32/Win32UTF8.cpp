#include "core/win32/Win32UTF8.h"
#include "core/system/HeldLocks.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velk::System::Win32UTF8 {

namespace {

DWORD ErrnoToLastError(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTEMPTY:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG:
    case ERANGE: return ERROR_INSUFFICIENT_BUFFER;
    default: return ERROR_INVALID_PARAMETER;
    }
}

BOOL FailFromErrno()
{
    SetLastError(ErrnoToLastError(errno));
    return FALSE;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Length of the strict UTF-8 sequence at s (n bytes left), 0 when invalid;
// the code point goes to cp.
int DecodeUTF8(const unsigned char* s, int n, uint32_t& cp)
{
    const unsigned char c = s[0];
    int len;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Strict conversion; false when the text is not UTF-8.
bool UTF8ToUnits(const unsigned char* s, int n, std::u16string& out)
{
    out.clear();
    for (int i = 0; i < n;) {
        uint32_t cp;
        const int len = DecodeUTF8(s + i, n - i, cp);
        if (len == 0)
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return true;
}

void UnitsToUTF8(const WCHAR* s, int n, std::string& out)
{
    out.clear();
    for (int i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

// Copies text with its terminator into buffer when it fits in size bytes.
// Returns the length without terminator, or 0 (buffer left empty) when it
// does not fit.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (text.size() + 1 > size) {
        buffer[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

// The text-result scheme: the length when it fits, else the size needed.
DWORD TextResult(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size == 0 || text.size() + 1 > size)
        return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

bool CurrentDirectory(std::string& out)
{
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            out = buffer.data();
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 24))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

// Resolves "." and ".." and folds separators; a leading '/' (or a leading
// "//", a network-style root) stays, a trailing separator stays, and ".."
// never climbs above the root.
std::string Canonicalize(const char* path)
{
    const bool rooted = IsSeparator(path[0]);
    const bool doubleRoot = rooted && IsSeparator(path[1]) && path[2] && !IsSeparator(path[2]);
    const size_t length = std::strlen(path);
    const bool trailing = length > 0 && IsSeparator(path[length - 1]);
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        part.clear();
    };
    for (const char* p = path; *p; ++p) {
        if (IsSeparator(*p))
            flush();
        else
            part.push_back(*p);
    }
    flush();
    // "//" alone would come back as "/" from a second call: it stays only before a name.
    std::string out = doubleRoot && !parts.empty() ? "//" : rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.push_back('/');
        out += parts[i];
    }
    if (trailing && !parts.empty())
        out.push_back('/');
    return out;
}

bool ExecutableBase(const void*& base)
{
    struct Search
    {
        const void* base = nullptr;
        bool found = false;
    } search;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            // The first object listed is the program itself.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    s->base = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    break;
                }
            }
            s->found = true;
            return 1;
        },
        &search);
    base = search.base;
    return search.found;
}

bool ModuleFileName(HMODULE module, std::string& out)
{
    const void* exeBase = nullptr;
    ExecutableBase(exeBase);
    if (module && module != exeBase) {
        Dl_info info{};
        // Only a module's own handle (its base address) names it.
        if (!dladdr(module, &info) || info.dli_fbase != module || !info.dli_fname || !*info.dli_fname) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        out = info.dli_fname;
        return true;
    }
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return FailFromErrno();
        if (size_t(n) < buffer.size()) {
            out.assign(buffer.data(), size_t(n));
            return true;
        }
        if (buffer.size() > (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool CopyFileContents(const char* from, const char* to, bool failIfExists)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st{};
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            errno = EISDIR;
        const int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    // No O_TRUNC: the target may be the source under another name, which
    // must be found before anything is cut.
    const int out = ::open(to, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0), st.st_mode & 0777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    struct stat target{};
    bool ready = fstat(out, &target) == 0;
    if (ready && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
        errno = ETXTBSY; // reported as a sharing violation
        ready = false;
    }
    if (ready && ftruncate(out, 0) != 0)
        ready = false;
    if (!ready) {
        const int e = errno;
        ::close(in);
        ::close(out);
        errno = e;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    const int e = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    errno = e;
    return ok;
}

} // namespace

int MultiByteToWideChar(UINT, DWORD, const char* text, int byteCount, WCHAR* out, int outSize)
{
    if (!text || byteCount == 0 || byteCount < -1 || outSize < 0 || (outSize > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int n = byteCount == -1 ? int(std::strlen(text)) + 1 : byteCount;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u16string units;
    if (!UTF8ToUnits(bytes, n, units)) {
        // Not UTF-8: the whole text is in the fallback code page.
        units.assign(size_t(n), u'\0');
        for (int i = 0; i < n; ++i)
            units[size_t(i)] = char16_t(bytes[i]);
    }
    if (outSize == 0)
        return int(units.size());
    if (units.size() > size_t(outSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, units.data(), units.size() * sizeof(WCHAR));
    return int(units.size());
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* text, int unitCount, char* out, int outSize, const char*,
                        BOOL* usedDefault)
{
    if (usedDefault)
        *usedDefault = FALSE;
    if (!text || unitCount == 0 || unitCount < -1 || outSize < 0 || (outSize > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = unitCount;
    if (n == -1) {
        n = 0;
        while (text[n])
            ++n;
        ++n;
    }
    std::string bytes;
    UnitsToUTF8(text, n, bytes);
    if (outSize == 0)
        return int(bytes.size());
    if (bytes.size() > size_t(outSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return int(bytes.size());
}

FILE* fopen(const char* fileName, const char* mode)
{
    if (!fileName || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return ::fopen(fileName, mode);
}

int fopen_s(FILE** file, const char* fileName, const char* mode)
{
    if (!file)
        return EINVAL;
    *file = fopen(fileName, mode);
    return *file ? 0 : errno;
}

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(path, 0777) != 0) {
        if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastError(ErrnoToLastError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path)
{
    if (!path || ::rmdir(path) != 0)
        return path ? FailFromErrno() : (SetLastError(ERROR_PATH_NOT_FOUND), FALSE);
    return TRUE;
}

BOOL DeleteFileA(const char* path)
{
    if (!path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    struct stat st{};
    if (::lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(path) == 0 ? TRUE : FailFromErrno();
}

BOOL CopyFileA(const char* existing, const char* newName, BOOL failIfExists)
{
    if (!existing || !newName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyFileContents(existing, newName, failIfExists != 0) ? TRUE : FailFromErrno();
}

BOOL MoveFileA(const char* existing, const char* newName)
{
    return MoveFileExA(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags)
{
    if (!existing || !newName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st{};
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(newName, &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::rename(existing, newName) == 0)
        return TRUE;
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyFileContents(existing, newName, !(flags & MOVEFILE_REPLACE_EXISTING)))
            return FailFromErrno();
        if (::unlink(existing) != 0)
            return FailFromErrno();
        return TRUE;
    }
    return FailFromErrno();
}

DWORD GetFileAttributesA(const char* path)
{
    struct stat st{};
    if (!path || ::stat(path, &st) != 0) {
        if (path)
            FailFromErrno();
        else
            SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (::access(path, W_OK) != 0 && errno != ENOENT)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetCurrentDirectoryA(const char* path)
{
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return ::chdir(path) == 0 ? TRUE : FailFromErrno();
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    std::string cwd;
    if (!CurrentDirectory(cwd)) {
        FailFromErrno();
        return 0;
    }
    return TextResult(cwd, buffer, size);
}

DWORD GetTempPathA(DWORD size, char* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/')
        path.push_back('/');
    return TextResult(path, buffer, size);
}

UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* name)
{
    if (!path || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    name[0] = 0;
    std::string base(path);
    if (!base.empty() && !IsSeparator(base.back()))
        base.push_back('/');
    base.append(prefix ? prefix : "", prefix ? std::min<size_t>(std::strlen(prefix), 3) : 0);
    auto makeName = [&](UINT number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", number & 0xFFFF);
        return base + hex;
    };
    if (unique != 0) {
        const std::string text = makeName(unique);
        if (text.size() + 1 > MAX_PATH) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(name, text.c_str(), text.size() + 1);
        return unique & 0xFFFF;
    }
    const UINT start = UINT(::getpid() ^ ::time(nullptr)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT number = ((start + i) & 0xFFFF) ? (start + i) & 0xFFFF : 1;
        const std::string text = makeName(number);
        if (text.size() + 1 > MAX_PATH) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        const int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(name, text.c_str(), text.size() + 1);
            return number;
        }
        if (errno != EEXIST) {
            FailFromErrno();
            return 0;
        }
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return 0;
}

DWORD GetFullPathNameA(const char* path, DWORD size, char* buffer, char** filePart)
{
    if (filePart)
        *filePart = nullptr;
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string full;
    if (!IsSeparator(path[0])) {
        if (!CurrentDirectory(full)) {
            FailFromErrno();
            return 0;
        }
        full.push_back('/');
    }
    full += path;
    const bool trailing = IsSeparator(full.back());
    full = Canonicalize(full.c_str());
    if (trailing && full.back() != '/')
        full.push_back('/');
    const DWORD result = TextResult(full, buffer, size);
    if (filePart && buffer && result < size) {
        char* last = std::strrchr(buffer, '/');
        if (last && last[1])
            *filePart = last + 1;
    }
    return result;
}

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* value = std::getenv(name);
    if (!value) {
        SetLastError(203); // ERROR_ENVVAR_NOT_FOUND
        return 0;
    }
    const std::string text(value);
    // A value that does not fit (no buffer counts as none) is a failure, not a size query.
    if (!buffer || text.size() + 1 > size) {
        if (buffer && size > 0)
            buffer[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return CopyOut(text, buffer, size);
}

BOOL SetEnvironmentVariableA(const char* name, const char* value)
{
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int r = value ? ::setenv(name, value, 1) : ::unsetenv(name);
    return r == 0 ? TRUE : FailFromErrno();
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    std::string path;
    if (!ModuleFileName(module, path)) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!buffer || size == 0)
        return DWORD(path.size());
    return CopyOut(path, buffer, size);
}

HMODULE GetModuleHandleA(const char* moduleName)
{
    if (!moduleName) {
        const void* base = nullptr;
        ExecutableBase(base);
        return const_cast<void*>(base);
    }
    struct Search
    {
        const char* name;
        const void* base = nullptr;
    } search{moduleName};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* baseName = slash ? slash + 1 : info->dlpi_name;
            if (std::strcmp(info->dlpi_name, s->name) != 0 && std::strcmp(baseName, s->name) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    s->base = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.base)
        SetLastError(126); // ERROR_MOD_NOT_FOUND
    return const_cast<void*>(search.base);
}

namespace {

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// Loader handles behind the module handles that the layer counted.
struct CLoadedModules
{
    Velk::System::TMutex<Velk::System::ELockKind::Leaf> mutex;
    struct CEntry
    {
        void* loader = nullptr;
        int count = 0;
    };
    std::vector<std::pair<HMODULE, CEntry>> entries;

    CEntry* Find(HMODULE module)
    {
        for (auto& e : entries)
            if (e.first == module)
                return &e.second;
        return nullptr;
    }
};

CLoadedModules& LoadedModules()
{
    static CLoadedModules* modules = new CLoadedModules; // outlives every static destructor
    return *modules;
}

// Base address of the module behind a loader handle.
HMODULE BaseOfLoaderHandle(void* loader)
{
    link_map* map = nullptr;
    if (dlinfo(loader, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    if (!map->l_name || !*map->l_name)
        return GetModuleHandleA(nullptr);
    return GetModuleHandleA(map->l_name);
}

// Counts one more reference on module, held through loader (which the
// table now owns).
void AddReference(HMODULE module, void* loader)
{
    CLoadedModules& modules = LoadedModules();
    std::lock_guard lock(modules.mutex);
    if (CLoadedModules::CEntry* entry = modules.Find(module)) {
        // The loader keeps one reference for us; our count tracks the rest.
        ++entry->count;
        dlclose(loader);
        return;
    }
    modules.entries.push_back({module, CLoadedModules::CEntry{loader, 1}});
}

} // namespace

HMODULE LoadLibraryA(const char* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* loader = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!loader) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = BaseOfLoaderHandle(loader);
    if (!module) {
        dlclose(loader);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    AddReference(module, loader);
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    CLoadedModules& modules = LoadedModules();
    void* loader = nullptr;
    {
        std::lock_guard lock(modules.mutex);
        for (auto it = modules.entries.begin(); it != modules.entries.end(); ++it) {
            if (it->first != module)
                continue;
            if (--it->second.count == 0) {
                loader = it->second.loader;
                modules.entries.erase(it);
            }
            return loader ? (dlclose(loader) == 0 ? TRUE : FALSE) : TRUE;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* loader = nullptr;
    if (!module || module == GetModuleHandleA(nullptr)) {
        loader = dlopen(nullptr, RTLD_NOW);
    } else {
        Dl_info info{};
        if (dladdr(module, &info) && info.dli_fbase == module && info.dli_fname)
            loader = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
    if (!loader) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(loader, name);
    dlclose(loader);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return symbol;
}

BOOL GetModuleHandleEx(DWORD flags, const char* moduleName, HMODULE* module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    HMODULE found = nullptr;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info{};
        if (moduleName && dladdr(moduleName, &info))
            found = info.dli_fbase;
    } else {
        found = GetModuleHandleA(moduleName);
    }
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    const bool counted = !(flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN));
    if (counted && found != GetModuleHandleA(nullptr)) {
        Dl_info info{};
        void* loader = dladdr(found, &info) && info.dli_fname ? dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)
                                                              : nullptr;
        if (!loader) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        AddReference(found, loader);
    }
    *module = found;
    return TRUE;
}

const char* GetCommandLineA()
{
    static std::once_flag once;
    static std::string* commandLine = nullptr;
    std::call_once(once, []() {
        commandLine = new std::string; // kept until the process ends
        FILE* f = ::fopen("/proc/self/cmdline", "rb");
        if (!f)
            return;
        std::string raw;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            raw.append(chunk, n);
        std::fclose(f);
        size_t start = 0;
        while (start < raw.size()) {
            const size_t end = raw.find('\0', start);
            const std::string arg = raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!commandLine->empty())
                commandLine->push_back(' ');
            if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
                *commandLine += "\"" + arg + "\"";
            else
                *commandLine += arg;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    });
    return commandLine->c_str();
}

BOOL IsDBCSLeadByte(BYTE)
{
    return FALSE;
}

BOOL PathFileExistsA(const char* path)
{
    struct stat st{};
    return path && ::stat(path, &st) == 0 ? TRUE : FALSE;
}

UINT PathIsDirectoryA(const char* path)
{
    struct stat st{};
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

BOOL PathIsRelativeA(const char* path)
{
    return path && IsSeparator(path[0]) ? FALSE : TRUE;
}

char* CharNextA(const char* text)
{
    if (!text || !*text)
        return const_cast<char*>(text);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int follow = 0;
    if ((s[0] & 0xE0) == 0xC0)
        follow = 1;
    else if ((s[0] & 0xF0) == 0xE0)
        follow = 2;
    else if ((s[0] & 0xF8) == 0xF0)
        follow = 3;
    for (int i = 1; i <= follow; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return const_cast<char*>(text + 1);
    return const_cast<char*>(text + 1 + follow);
}

const char* PathFindFileNameA(const char* path)
{
    if (!path)
        return nullptr;
    const char* result = path;
    for (const char* p = path; *p; p = CharNextA(p))
        if (IsSeparator(*p) && p[1] && !IsSeparator(p[1]))
            result = p + 1;
    return result;
}

char* PathFindFileNameA(char* path)
{
    return const_cast<char*>(PathFindFileNameA(static_cast<const char*>(path)));
}

BOOL PathRemoveFileSpecA(char* path)
{
    if (!path)
        return FALSE;
    char* name = PathFindFileNameA(path);
    if (name == path || name - 1 == path)
        return FALSE;
    name[-1] = 0;
    return TRUE;
}

char* PathAddBackslashA(char* path)
{
    if (!path || !*path)
        return nullptr;
    const size_t n = std::strlen(path);
    if (IsSeparator(path[n - 1]))
        return path + n;
    if (n + 1 >= MAX_PATH)
        return nullptr;
    path[n] = '/';
    path[n + 1] = 0;
    return path + n + 1;
}

BOOL PathCanonicalizeA(char* destination, const char* path)
{
    if (!destination || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string text = Canonicalize(path);
    if (text.size() + 1 > MAX_PATH) {
        destination[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return TRUE;
}

char* PathCombineA(char* destination, const char* folder, const char* file)
{
    if (!destination)
        return nullptr;
    std::string joined = folder ? folder : "";
    if (file && !PathIsRelativeA(file)) {
        joined = file;
    } else if (file && *file) {
        if (!joined.empty() && !IsSeparator(joined.back()))
            joined.push_back('/');
        joined += file;
    }
    char temporary[MAX_PATH];
    if (!PathCanonicalizeA(temporary, joined.c_str())) {
        destination[0] = 0;
        return nullptr;
    }
    std::memcpy(destination, temporary, std::strlen(temporary) + 1);
    return destination;
}

BOOL PathAppendA(char* path, const char* more)
{
    return PathCombineA(path, path, more) == path ? TRUE : FALSE;
}

BOOL PathMatchSpecA(const char* file, const char* spec)
{
    if (!file || !spec)
        return FALSE;
    std::string specs(spec);
    size_t start = 0;
    while (start <= specs.size()) {
        size_t end = specs.find(';', start);
        if (end == std::string::npos)
            end = specs.size();
        std::string one = specs.substr(start, end - start);
        while (!one.empty() && one.front() == ' ')
            one.erase(0, 1);
        if (one == "*.*" || (!one.empty() && ::fnmatch(one.c_str(), file, 0) == 0))
            return TRUE;
        start = end + 1;
    }
    return FALSE;
}

BOOL OnModuleAttachDetach(HMODULE, DWORD, void*)
{
    return TRUE;
}

} // namespace Velk::System::Win32UTF8
