#include "audio/pluginhost/module/PluginModule.h"
#include "core/system/HeldLocks.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace Velk::Audio::PluginHost {
namespace {

struct CModuleEntry
{
    HMODULE base = nullptr;
    void* loader = nullptr;
    int32_t count = 0;
};

struct CModuleTable
{
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> mutex;
    std::vector<CModuleEntry> entries;

    CModuleEntry* Find(HMODULE module)
    {
        for (auto& e : entries)
            if (e.base == module)
                return &e;
        return nullptr;
    }
};

CModuleTable& Table()
{
    static CModuleTable* table = new CModuleTable; // outlives static destructors of late unloads
    return *table;
}

// The address of the first loaded segment of the object behind a loader handle.
HMODULE BaseOf(void* loader)
{
    link_map* map = nullptr;
    if (dlinfo(loader, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    struct Search
    {
        ElfW(Addr) bias;
        const void* base = nullptr;
    } search {map->l_addr};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_addr != s->bias)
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
    return const_cast<void*>(search.base);
}

// Counts a reference held through loader (the table keeps one loader handle
// per module and closes the others).
HMODULE AddReference(void* loader)
{
    HMODULE base = BaseOf(loader);
    if (!base) {
        dlclose(loader);
        return nullptr;
    }
    CModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (CModuleEntry* entry = table.Find(base)) {
        ++entry->count;
        dlclose(loader);
        return base;
    }
    table.entries.push_back({base, loader, 1});
    return base;
}

thread_local std::string t_lastError;
std::atomic<bool> g_keepMapped {false};

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#else
constexpr uint16_t kMachine = EM_NONE;
#endif

const char* MachineName(uint16_t machine)
{
    switch (machine) {
    case EM_X86_64: return "x86-64";
    case EM_386: return "x86 (32-bit)";
    case EM_AARCH64: return "AArch64";
    case EM_ARM: return "ARM (32-bit)";
    default: return nullptr;
    }
}

class CFile
{
public:
    explicit CFile(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~CFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    int Get() const { return m_fd; }
    bool ReadAt(void* buffer, size_t size, uint64_t offset) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    int m_fd;
};

// The path as dlopen must see it: with a folder, so that it is never searched for.
std::string LoaderPath(const char* path)
{
    return std::strchr(path, '/') ? std::string(path) : "./" + std::string(path);
}

} // namespace

std::string CheckPluginModuleFile(const char* path)
{
    if (!path || !*path)
        return "no file named";
    CFile file(path);
    struct stat st {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0)
        return std::string("cannot be opened: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    const uint64_t size = uint64_t(st.st_size);
    ElfW(Ehdr) header {};
    if (size < EI_NIDENT || !file.ReadAt(header.e_ident, EI_NIDENT, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    const unsigned char wantedClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (header.e_ident[EI_CLASS] != wantedClass)
        return header.e_ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit module (this host is 64-bit)"
                                                      : "a module of another word size";
    const unsigned char wantedData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_DATA] != wantedData)
        return "a module of the other byte order";
    if (size < sizeof header || !file.ReadAt(&header, sizeof header, 0))
        return "truncated ELF header";
    if (header.e_machine != kMachine) {
        const char* name = MachineName(header.e_machine);
        return std::string("a module for another processor (") +
               (name ? name : ("machine " + std::to_string(header.e_machine)).c_str()) + ")";
    }
    if (header.e_type != ET_DYN)
        return "not a shared object";
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return "no valid program headers";
    const uint64_t tableEnd = uint64_t(header.e_phoff) + uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || tableEnd > size)
        return "truncated: the program headers end past the file (" + std::to_string(size) + " bytes)";
    std::vector<ElfW(Phdr)> headers(header.e_phnum);
    if (!file.ReadAt(headers.data(), headers.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return "the program headers cannot be read";
    bool loadable = false;
    for (const ElfW(Phdr)& segment : headers) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        loadable = loadable || segment.p_type == PT_LOAD;
        const uint64_t end = uint64_t(segment.p_offset) + uint64_t(segment.p_filesz);
        if (end < segment.p_offset || end > size)
            return "truncated: a segment ends at byte " + std::to_string(end) + " of a file of " +
                   std::to_string(size) + " bytes";
    }
    if (!loadable)
        return "no loadable segment";
    return std::string();
}

void KeepPluginModulesMapped(bool keep)
{
    g_keepMapped.store(keep);
}

std::string GetPluginModuleError()
{
    return t_lastError;
}

void SetPluginModuleError(const std::string& reason)
{
    t_lastError = reason;
}

HMODULE LoadPluginModule(const char* path, bool* newlyLoaded)
{
    t_lastError.clear();
    if (!path || !*path) {
        t_lastError = "no file named";
        return nullptr;
    }
    const std::string loaderPath = LoaderPath(path);
    // RTLD_NOLOAD finds a module the process has, under any path naming the same file.
    if (void* loaded = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        // New to the host when it holds no reference yet: a module kept mapped
        // after the host's last release has been through its exit function
        // and needs its entry function again.
        HMODULE module = AddReference(loaded);
        if (newlyLoaded)
            *newlyLoaded = module && GetModuleLoadCount(module) == 1;
        return module;
    }
    if (newlyLoaded)
        *newlyLoaded = true;
    // A damaged file (a broken download) would be mapped past its end and
    // fault inside the loader.
    t_lastError = CheckPluginModuleFile(loaderPath.c_str());
    if (!t_lastError.empty())
        return nullptr;
    void* loader = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL | (g_keepMapped.load() ? RTLD_NODELETE : 0));
    if (!loader) {
        const char* why = dlerror();
        t_lastError = why ? why : "the loader refused it";
        return nullptr;
    }
    HMODULE module = AddReference(loader);
    if (!module)
        t_lastError = "the loader gave no address";
    return module;
}

void* GetPluginModuleEntry(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    void* loader = GetPluginModuleLoaderHandle(module);
    return loader ? dlsym(loader, name) : nullptr;
}

BOOL FreePluginModule(HMODULE module)
{
    CModuleTable& table = Table();
    void* loader = nullptr;
    {
        std::lock_guard lock(table.mutex);
        for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
            if (it->base != module)
                continue;
            if (--it->count > 0)
                return TRUE;
            loader = it->loader;
            table.entries.erase(it);
            break;
        }
    }
    if (!loader)
        return FALSE;
    return dlclose(loader) == 0 ? TRUE : FALSE;
}

int32_t GetModuleLoadCount(HMODULE module)
{
    if (!module)
        return 0;
    CModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const CModuleEntry* entry = table.Find(module);
    return entry ? entry->count : 0;
}

void* GetPluginModuleLoaderHandle(HMODULE module)
{
    CModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const CModuleEntry* entry = table.Find(module);
    return entry ? entry->loader : nullptr;
}

} // namespace Velk::Audio::PluginHost

namespace Velk::Audio::PluginHost {

bool PluginModuleUsesStandIn(HMODULE module)
{
    void* loader = GetPluginModuleLoaderHandle(module);
    link_map* map = nullptr;
    if (!loader || dlinfo(loader, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld)
        return true; // unknown: nothing foreign is assumed
    const char* strings = nullptr;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(d->d_un.d_ptr < map->l_addr ? d->d_un.d_ptr + map->l_addr
                                                                                 : d->d_un.d_ptr);
    if (!strings)
        return true;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag != DT_NEEDED)
            continue;
        const char* name = strings + d->d_un.d_val;
        const char* slash = std::strrchr(name, '/');
        if (std::strncmp(slash ? slash + 1 : name, "libvelk.so", 10) == 0)
            return true;
    }
    return false;
}

} // namespace Velk::Audio::PluginHost
