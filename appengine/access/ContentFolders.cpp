#include "appengine/access/ContentFolders.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/actions/DataFolderPaths.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "core/shell/CModulePath.h"
#include "core/system/HeldLocks.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace Velk::AppEngine {

namespace fs = std::filesystem;

namespace {

fs::path KnownFolder(char* (*get)())
{
    std::unique_ptr<char[]> folder(get());
    if (!folder || !*folder.get())
        return fs::path();
    return fs::path(folder.get());
}

void AddOnce(std::vector<std::string>& folders, const std::string& folder)
{
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

Velk::System::TMutex<Velk::System::ELockKind::Access>& FolderNameLock()
{
    static Velk::System::TMutex<Velk::System::ELockKind::Access> s_lock;
    return s_lock;
}

std::string& FolderName()
{
    static std::string s_name;
    return s_name;
}

} // namespace

void SetContentFolderName(const char* name)
{
    const std::string_view given = name ? name : "";
    const bool oneFolder = !given.empty() && given != "." && given != ".." && given.find('/') == std::string_view::npos;
    const std::lock_guard hold(FolderNameLock());
    FolderName() = oneFolder ? std::string(given) : std::string();
}

std::vector<std::string> GetContentWritableFolders()
{
    std::vector<std::string> folders;
    std::string product;
    {
        const std::lock_guard hold(FolderNameLock());
        product = FolderName();
    }
    if (product.empty())
        return folders;
    for (auto get : {&Velk::System::GetAppDataFolder, &Velk::System::GetDocumentsFolder}) {
        const fs::path root = KnownFolder(get);
        if (!root.empty())
            folders.push_back((root / product).string());
    }
    return folders;
}

std::vector<std::string> GetFactoryFolders()
{
    std::vector<std::string> folders;
    // The framework's own module and the module the product's data folders
    // are named after (the plug-in's, when it is not the framework).
    Velk::System::CModulePath module;
    module.FromAddress(nullptr);
    if (const char* path = module.GetPath(); path && *path) {
        const fs::path file(path);
        AddOnce(folders, (file.parent_path() / (file.stem().string() + " data")).string());
    }
    char* data = nullptr;
    if (CreateModuleDataFolderPath(data) && data)
        AddOnce(folders, data);
    delete[] data;
    return folders;
}

std::vector<std::string> GetContentReadableFolders(const std::vector<std::string>& extra)
{
    std::vector<std::string> folders = GetContentWritableFolders();
    for (const std::string& folder : GetFactoryFolders())
        AddOnce(folders, folder);
    // What the user chose in a dialog of the window the load is for.
    if (const std::shared_ptr<CSkinAuthority> authority = CSkinAuthority::GetCurrent())
        for (const std::string& folder : authority->GetChosenPaths())
            AddOnce(folders, folder);
    for (const std::string& folder : extra)
        AddOnce(folders, Velk::System::AbsoluteContentPath(folder));
    return folders;
}

std::string ContentFolderOf(const std::string& file)
{
    const std::string absolute = Velk::System::AbsoluteContentPath(file);
    if (absolute.empty())
        return std::string();
    return fs::path(absolute).parent_path().string();
}

} // namespace Velk::AppEngine
