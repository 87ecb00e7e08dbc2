#include "appengine/actions/ContentAccess.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/actions/GUIActionSupport.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "gui/dialogs/CFileDialog.h"
#include "platform/win32/WinUser.h"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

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

void AddFolderOnce(std::vector<std::string>& folders, const std::string& folder)
{
    const std::string form = folder.empty() ? std::string() : FolderForm(folder);
    if (!form.empty() && std::find(folders.begin(), folders.end(), form) == folders.end())
        folders.push_back(form);
}

// What the product gives the skin to read, without the user's choices.
std::vector<std::string> ProductReadableFoldersFor(const std::string& skinFolder)
{
    std::vector<std::string> folders;
    AddFolderOnce(folders, skinFolder);
    AddFolderOnce(folders, SkinDataFolderFor(skinFolder));
    for (const std::string& folder : GetContentWritableFolders())
        AddFolderOnce(folders, folder);
    for (const std::string& folder : GetFactoryFolders())
        AddFolderOnce(folders, folder);
    return folders;
}

void AddUserChoices(std::vector<std::string>& folders, const CSkinAuthority& authority)
{
    for (const std::string& folder : authority.GetChosenPaths())
        AddFolderOnce(folders, folder);
}

} // namespace

std::string SkinDataFolderFor(const std::string& skinFolder)
{
    const std::vector<std::string> writable = GetContentWritableFolders();
    const std::string skin = skinFolder.empty() ? std::string() : FolderForm(skinFolder);
    if (writable.empty() || skin.empty() || skin == "/")
        return std::string();
    // One folder name per skin folder, so that no skin's data folder lies in
    // another's (as a folder of skins holds its skins): the folder's own name
    // for people to find it, and a name-based id of its whole path.
    constexpr size_t kMaxNameBytes = 48;
    std::string name = skin.substr(skin.rfind('/') + 1);
    if (name.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    const boost::uuids::uuid id = boost::uuids::name_generator_sha1(boost::uuids::ns::url())(skin);
    return FolderForm(writable.front()) + "/Skin Data/" + name + " " + boost::uuids::to_string(id);
}

bool OpenDataFolderEntry(const std::string& path, Velk::System::CConfinedEntry& entry)
{
    const std::vector<std::string> writable = GetContentWritableFolders();
    return Velk::System::MakeConfinedFolders(std::filesystem::path(path).parent_path().string(), writable) &&
           Velk::System::OpenConfinedEntry(path, std::string(), writable, entry);
}

std::string DataFolderOf(const std::string& path)
{
    const std::string absolute = FolderForm(path);
    for (const std::string& writable : GetContentWritableFolders()) {
        const std::string skins = FolderForm(writable) + "/Skin Data/";
        if (absolute.compare(0, skins.size(), skins) != 0)
            continue;
        const size_t end = absolute.find('/', skins.size());
        if (end != std::string::npos && end > skins.size())
            return absolute.substr(0, end);
    }
    return std::string();
}

bool WriteDataFolderFile(const std::string& path, const void* data, size_t size)
{
    const std::string folder = DataFolderOf(path);
    return WriteDataFolderFile(path, data, size, folder.empty() ? nullptr : CDataFolderAccount::Of(folder));
}

bool WriteDataFolderFile(const std::string& path, const void* data, size_t size,
                         const std::shared_ptr<CDataFolderAccount>& account)
{
    Velk::System::CConfinedEntry entry;
    if (!OpenDataFolderEntry(path, entry))
        return false;
    // The folder's total holds what writers running together reserve.
    std::unique_ptr<CDataFolderAccount::CWrite> reservation = CDataFolderAccount::BeginWrite(account);
    if (reservation && !reservation->Reserve(size)) {
        errno = EDQUOT;
        return false;
    }
    struct stat replaced {};
    const bool existed = ::fstatat(entry.Folder(), entry.Name().c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(replaced.st_mode);
    if (!Velk::System::WriteConfinedEntry(entry, data, size))
        return false;
    if (reservation)
        reservation->Keep(existed ? size_t(replaced.st_size) : 0);
    return true;
}

size_t DataFolderBytes(const std::string& dataFolder)
{
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(dataFolder, error), end;
    size_t bytes = 0;
    for (size_t count = 0; !error && entry != end; entry.increment(error)) {
        if (++count > ContentBudgets::kMaxDataFolderEntries)
            return ContentBudgets::kMaxDataFolderBytes;
        // A file may go while it is looked at (a write renamed in place).
        std::error_code gone;
        if (entry->symlink_status(gone).type() == std::filesystem::file_type::regular) {
            const uintmax_t size = entry->file_size(gone);
            bytes += gone ? 0 : size_t(size);
        }
    }
    return bytes;
}

bool MakeDialogFolder(const std::string& path)
{
    if (Velk::System::IsDirectory(path.c_str()))
        return true;
    const std::vector<std::string> writable = GetContentWritableFolders();
    return Velk::System::IsAcceptablePathText(path) && Velk::System::IsBelowFolders(path, std::string(), writable) &&
           Velk::System::MakeConfinedFolders(path, writable);
}

bool RunContentFileDialog(Velk::GUI::Dialogs::CFileDialog& dialog, CSkinAuthority& authority, char*& chosen)
{
    if (dialog.ChoosesFileToWrite())
        authority.OpenSaveDialog();
    // It answers a click or key given to the skin's window, the active one:
    // owned by it, which takes no input while it is up.
    if (!dialog.RunOwnedBy(GetActiveWindow(), chosen) || !chosen)
        return false;
    if (dialog.ChoosesFileToWrite())
        authority.GrantFileToWrite(chosen);
    else
        authority.GrantChosenPath(chosen);
    return true;
}

std::vector<std::string> CContentFolders::Readable(const std::string& skinFolder, const CSkinAuthority& authority)
{
    Learn(skinFolder);
    std::vector<std::string> folders = m_readable;
    AddUserChoices(folders, authority);
    return folders;
}

const std::string& CContentFolders::DataFolder(const std::string& skinFolder)
{
    Learn(skinFolder);
    return m_dataFolder;
}

void CContentFolders::Learn(const std::string& skinFolder)
{
    if (m_known && skinFolder == m_skinFolder)
        return;
    m_known = true;
    m_skinFolder = skinFolder;
    m_readable = ProductReadableFoldersFor(skinFolder);
    m_dataFolder = SkinDataFolderFor(skinFolder);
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
