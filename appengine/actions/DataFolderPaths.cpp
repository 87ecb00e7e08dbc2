#include "appengine/actions/DataFolderPaths.h"

#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/shell/CModulePath.h"
#include "core/utilities/StringFunctions.h"

#include <atomic>
#include <memory>

namespace Velk::AppEngine {

namespace {

std::atomic<const void*> g_moduleAddress {nullptr};

// The module file's path, or empty.
Velk::System::CFilePath ModuleFilePath()
{
    Velk::System::CModulePath module;
    module.FromAddress(g_moduleAddress.load());
    return Velk::System::CFilePath(module.GetPath() ? module.GetPath() : "");
}

Velk::Core::CCharString ModuleName()
{
    const Velk::System::CFilePath path = ModuleFilePath();
    if (path.IsEmpty())
        return Velk::Core::CCharString();
    std::unique_ptr<char[]> name(path.GetFileNameWithoutExtension());
    return Velk::Core::CCharString(name ? name.get() : "");
}

bool EnsureFolder(const Velk::System::CFilePath& path, bool create)
{
    return !create || Velk::System::CreateFolder(path.GetString());
}

// Root, subfolder, leaf, each made when create is set. The result must stay
// inside the root: skins and settings name the subfolder.
bool BuildUserFolderPath(char* root, const char* subfolder, const char* leaf, char*& out, bool create)
{
    out = nullptr;
    std::unique_ptr<char[]> owned(root);
    if (Velk::CoreUtilities::IsNullOrEmpty(root) || Velk::CoreUtilities::IsNullOrEmpty(leaf))
        return false;
    Velk::System::CFilePath base(root);
    base.Normalize();
    Velk::System::CFilePath sub(Velk::CoreUtilities::NonNull(subfolder));
    Velk::System::CFilePath name(leaf);
    for (Velk::System::CFilePath* part : {&sub, &name}) {
        Velk::System::CFilePath probe(*part);
        probe.Normalize();
        const char* text = probe.GetString();
        if (probe.IsAbsolute() || (text[0] == '.' && text[1] == '.' && (text[2] == '\0' || text[2] == '/')))
            return false;
    }
    bool ok = EnsureFolder(base, create);
    Velk::System::CFilePath path(base);
    sub.Normalize();
    if (!sub.IsEmpty()) {
        path.Append(sub.GetString());
        path.Normalize();
        ok = EnsureFolder(path, create) && ok;
    }
    path.Append(leaf);
    path.Normalize();
    ok = EnsureFolder(path, create) && ok;
    out = Velk::CoreUtilities::DuplicateString(path.GetString());
    return ok;
}

} // namespace

void SetDataFolderModuleAddress(const void* address)
{
    g_moduleAddress.store(address);
}

bool CreateModuleDataFolderPath(char*& out)
{
    out = nullptr;
    Velk::System::CFilePath path = ModuleFilePath();
    if (path.IsEmpty())
        return false;
    const Velk::Core::CCharString name = ModuleName();
    path.GoToParent();
    Velk::Core::CCharString leaf(name);
    leaf.Append(" data");
    path.Append(leaf.GetString());
    out = Velk::CoreUtilities::DuplicateString(path.GetString());
    return true;
}

bool CreateUserAppDataFolderPath(const char* subfolder, char*& out, bool create)
{
    return BuildUserFolderPath(Velk::System::GetAppDataFolder(), subfolder, ModuleName().GetString(), out, create);
}

bool CreateUserDocumentsFolderPath(const char* subfolder, char*& out, bool create)
{
    return BuildUserFolderPath(Velk::System::GetDocumentsFolder(), subfolder, ModuleName().GetString(), out,
                               create);
}

bool CreateUserDocumentsSubfolderPath(const char* subfolder, const char* name, char*& out, bool create)
{
    return BuildUserFolderPath(Velk::System::GetDocumentsFolder(), subfolder, name, out, create);
}

} // namespace Velk::AppEngine
