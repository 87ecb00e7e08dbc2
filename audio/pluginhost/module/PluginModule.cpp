#include "audio/pluginhost/module/PluginModule.h"

#include <dlfcn.h>
#include <link.h>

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
    std::mutex mutex;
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
    std::lock_guard<std::mutex> lock(table.mutex);
    if (CModuleEntry* entry = table.Find(base)) {
        ++entry->count;
        dlclose(loader);
        return base;
    }
    table.entries.push_back({base, loader, 1});
    return base;
}

} // namespace

HMODULE LoadPluginModule(const char* path, bool* newlyLoaded)
{
    if (!path || !*path)
        return nullptr;
    if (newlyLoaded) {
        // RTLD_NOLOAD finds a module the process has, under any path naming the same file.
        if (void* loaded = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
            *newlyLoaded = false;
            return AddReference(loaded);
        }
        *newlyLoaded = true;
    }
    void* loader = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!loader)
        return nullptr;
    return AddReference(loader);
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
        std::lock_guard<std::mutex> lock(table.mutex);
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
    std::lock_guard<std::mutex> lock(table.mutex);
    const CModuleEntry* entry = table.Find(module);
    return entry ? entry->count : 0;
}

void* GetPluginModuleLoaderHandle(HMODULE module)
{
    CModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const CModuleEntry* entry = table.Find(module);
    return entry ? entry->loader : nullptr;
}

} // namespace Velk::Audio::PluginHost
