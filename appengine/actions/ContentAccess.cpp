#include "appengine/actions/ContentAccess.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/GUIActionSupport.h"
#include "core/files/ConfinedFiles.h"

#include <algorithm>

namespace Velk::AppEngine::GUIActions {

void COnceLog::Log(int type, const char* text, int level)
{
    constexpr size_t kMaxKept = 256;
    if (!m_target || !text || m_seen.size() >= kMaxKept || !m_seen.insert(text).second)
        return;
    m_target->Log(type, text, level);
}

void ReportRefusal(Velk::Core::IMessageLog* log, const std::string& what, const std::string& reason)
{
    if (log)
        log->Log(0, ("'" + Velk::System::PrintablePath(what) + "': " + reason).c_str(), 0);
}

namespace {

// Absolute, normalised, without a trailing separator ("" when it fails).
std::string FolderForm(const std::string& path)
{
    std::string absolute = Velk::System::AbsoluteContentPath(path);
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

} // namespace

std::vector<std::string> ReadableFoldersFor(const std::string& skinFolder)
{
    std::vector<std::string> folders;
    std::vector<std::string> all{skinFolder};
    for (const std::string& folder : GetContentReadableFolders())
        all.push_back(folder);
    for (const std::string& folder : all) {
        const std::string form = folder.empty() ? std::string() : FolderForm(folder);
        if (!form.empty() && std::find(folders.begin(), folders.end(), form) == folders.end())
            folders.push_back(form);
    }
    return folders;
}

bool IsAtOrBelowFolders(const std::string& path, const std::vector<std::string>& folders)
{
    const std::string absolute = FolderForm(path);
    if (absolute.empty())
        return false;
    for (const std::string& folder : folders)
        if (FolderForm(folder) == absolute)
            return true;
    return Velk::System::IsBelowFolders(absolute, std::string(), folders);
}

void FillAllowedRootFolders(Velk::System::CSearchPathList& roots, const std::string& rootPath,
                            const std::vector<std::string>& allowed, Velk::Core::IMessageLog* log)
{
    roots = Velk::System::CSearchPathList();
    Velk::System::CSearchPathList named;
    FillRootFolders(named, rootPath);
    for (int i = 0; i < named.GetCount(); ++i) {
        const std::string folder = named.GetPath(i);
        if (Velk::System::IsAcceptablePathText(folder) && IsAtOrBelowFolders(folder, allowed))
            roots.AddPaths(folder.c_str(), '\0');
        else
            ReportRefusal(log, folder, "root folder refused, it lies outside the folders the product gives the skin.");
    }
    if (named.IsEmpty())
        for (const std::string& folder : allowed)
            roots.AddPaths(folder.c_str(), '\0');
}

std::vector<std::string> FoldersOf(const Velk::System::CSearchPathList& roots)
{
    std::vector<std::string> folders;
    for (int i = 0; i < roots.GetCount(); ++i)
        folders.emplace_back(roots.GetPath(i));
    return folders;
}

} // namespace Velk::AppEngine::GUIActions
