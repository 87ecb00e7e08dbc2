#include "appengine/access/ContentFolders.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/actions/DataFolderPaths.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "core/shell/CModulePath.h"

#include <algorithm>
#include <filesystem>
#include <memory>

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

} // namespace

std::vector<std::string> GetContentWritableFolders()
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
