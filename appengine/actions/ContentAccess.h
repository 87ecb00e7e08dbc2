#pragma once

// How the GUI actions reach files for a skin, which is content from anyone:
// the folders come from the product (the skin's own folder, the product's
// data, documents and factory folders, what the user chose in a dialog); a
// skin's "root_path" may only narrow them. What is refused is reported.
#include "core/files/CSearchPathList.h"
#include "core/serialization/IMessageLog.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velk::System {
class CConfinedEntry;
}

namespace Velk::AppEngine {
class CDataFolderAccount;
class CSkinAuthority;
}

namespace Velk::GUI::Dialogs {
class CFileDialog;
}

namespace Velk::AppEngine::GUIActions {

// Passes each distinct message on once (at most a few hundred): an action
// that a timer repeats reports its refusal once, not on every tick.
class COnceLog : public Velk::Core::IMessageLog
{
public:
    COnceLog* To(Velk::Core::IMessageLog* target)
    {
        m_target = target;
        return this;
    }
    void Log(int type, const char* text, int level) override;

private:
    Velk::Core::IMessageLog* m_target = nullptr;
    std::set<std::string> m_seen;
};

// Reports a refusal as "'<what>': <reason>" (control characters escaped).
void ReportRefusal(Velk::Core::IMessageLog* log, const std::string& what, const std::string& reason);

// The one folder where the content of the skin in skinFolder writes: in
// "Skin Data" of the product's data folder, one folder named after the skin
// folder's name and an id of its absolute path. So each skin folder has its
// own, none holds the product's files nor another skin's data folder. ""
// when the skin has no folder or the product none.
std::string SkinDataFolderFor(const std::string& skinFolder);

// Opens the entry of path, a file in a skin's data folder, for writing: the
// folders above it are made down from the product's writable folders, one
// level at a time and following no link. False (errno set) outside them,
// through a link or when one cannot be made.
bool OpenDataFolderEntry(const std::string& path, Velk::System::CConfinedEntry& entry);

// The data folder (SkinDataFolderFor) that path lies in, or "".
std::string DataFolderOf(const std::string& path);

// Replaces the file path in a skin's data folder with data, whole or not at
// all (WriteConfinedEntry), its folders made as OpenDataFolderEntry makes
// them, the bytes reserved in the account of the folder (errno EDQUOT when
// the folder would pass its total; the account of the data folder path lies
// in when none is given). False with errno set.
bool WriteDataFolderFile(const std::string& path, const void* data, size_t size);
bool WriteDataFolderFile(const std::string& path, const void* data, size_t size,
                         const std::shared_ptr<CDataFolderAccount>& account);

// The bytes the regular files below a data folder hold together (0 when it
// is missing), links not followed; ContentBudgets::kMaxDataFolderBytes when
// it holds more entries than are measured.
size_t DataFolderBytes(const std::string& dataFolder);

// Skins name the folders that dialogs open in: one that is missing is made
// once the user confirms the dialog, only below the product's writable
// folders and following no link. True when it exists after.
bool MakeDialogFolder(const std::string& path);

// Runs a file dialog that a skin's action opens, its answer given to the
// skin's window alone: a file chosen to open is read from then on, a file
// chosen to save to may also be written until the window's next save dialog
// (which ends that right as it opens, chosen or not). The product's own
// dialogs give content nothing. True and a new copy (delete[]) in chosen.
bool RunContentFileDialog(Velk::GUI::Dialogs::CFileDialog& dialog, CSkinAuthority& authority, char*& chosen);

// What an action keeps of the folders of the skin that declares it, worked
// out once per load (the product's folders are looked up once, not on every
// run of a timer's action); what the user chose in the window's dialogs is
// added as it comes.
class CContentFolders
{
public:
    // Where content may read: the skin's folder first, then its data
    // folder, then the product's, then what the user chose in a dialog of
    // the skin's window (its authority's).
    std::vector<std::string> Readable(const std::string& skinFolder, const CSkinAuthority& authority);
    // SkinDataFolderFor the skin folder.
    const std::string& DataFolder(const std::string& skinFolder);

private:
    void Learn(const std::string& skinFolder);

    bool m_known = false;
    std::string m_skinFolder;
    std::vector<std::string> m_readable;
    std::string m_dataFolder;
};

// True when path is one of folders or lies below one.
bool IsAtOrBelowFolders(const std::string& path, const std::vector<std::string>& folders);

// Fills roots with the folders a skin's "root_path" names that are (or lie
// inside) one of allowed, reporting each other one; when the skin names
// none, with allowed itself.
void FillAllowedRootFolders(Velk::System::CSearchPathList& roots, const std::string& rootPath,
                            const std::vector<std::string>& allowed, Velk::Core::IMessageLog* log);

// The folders of a search path list, in order.
std::vector<std::string> FoldersOf(const Velk::System::CSearchPathList& roots);

} // namespace Velk::AppEngine::GUIActions
