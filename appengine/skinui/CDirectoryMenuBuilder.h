#pragma once

#include "appengine/skinui/CFakeMenu.h"
#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "core/files/CSearchPathList.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::AppEngine {

// Fills a menu (not owned) with what folders hold: a sub-menu per sub-folder,
// an item per file named without its extension. Choosing an item selects its
// file: the row, the path (relative to the first root folder holding it),
// the name and the root's index go to the model objects connected; writing
// the index or the path from elsewhere selects the same way. Entries added to
// the recorded menu are shown before or after the folder items. GUI thread.
//
// Folders come from users' disks: a refresh goes at most kMaxDepth folders
// deep, lists at most kMaxEntries files and folders, and never enters a
// folder it has walked already (a link back up the tree).
class CDirectoryMenuBuilder : public virtual Velk::Core::IDisconnect
{
public:
    using IParam = Velk::DataModel::ModelFaces::IParam;
    using IString = Velk::DataModel::ModelFaces::IString;

    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxEntries = 4096;

    struct SFileRecord
    {
        Velk::Core::CCharString path;
        Velk::Core::CCharString name;
        int32_t itemIndex = -1;
        Velk::GUI::IMenu* menu = nullptr;
        int32_t rootIndex = -1;
        std::vector<std::pair<Velk::GUI::IMenu*, int32_t>> chain;
    };

    explicit CDirectoryMenuBuilder(Velk::GUI::IMenu* menu);
    ~CDirectoryMenuBuilder() override;
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;

    // "directories", "file_types" and "root_path".
    void ReadAttributes(const Velk::Containers::IConstNamedAttributes& attributes);
    void SetShowTicks(bool show) { m_showTicks = show; }
    void SetSubItemsFirst(bool first) { m_subItemsFirst = first; }

    // Where a skin's own entries go (recorded, replayed at every refresh).
    CFakeMenu& GetRecordedMenu() { return m_recorded; }
    Velk::GUI::IMenu* GetMenu() const { return m_menu; }
    // Told when a file is chosen in the menu or through the index.
    Velk::Core::IEventProvider* GetItemSelectedEvent() const;

    void SetPathString(IString* string);
    void SetNameString(IString* string) { m_nameString = string; }
    void SetRootIndexParam(IParam* param) { m_rootIndexParam = param; }
    void SetIndexParam(IParam* param);

    // Lists the folders again.
    void Refresh();
    void Select(int row);
    void Disconnect() override;

    int GetCurrentRow() const { return m_currentRow; }
    const std::vector<SFileRecord>& GetRecords() const { return m_items; }
    const std::vector<Velk::Core::CCharString>& GetFolders() const { return m_folders; }
    const std::set<std::string>& GetFileTypes() const { return m_fileTypes; }

private:
    using Chain = std::vector<std::pair<Velk::GUI::IMenu*, int32_t>>;

    void Walk(const Velk::Core::CCharString& folder, Velk::GUI::IMenu& menu, Chain& chain);
    int Find(const char* path, int rootIndex) const;
    void UpdateTicks(int row);
    void TickRow(int row, bool ticked);
    void OnIndexChanged();
    void OnPathChanged();
    int ReadRootIndex() const;

    std::vector<Velk::Core::CCharString> m_folders;
    std::set<std::string> m_fileTypes;
    Velk::System::CSearchPathList m_roots;
    Velk::GUI::IMenu* m_menu;
    bool m_showTicks = true;
    bool m_subItemsFirst = false;
    CFakeMenu m_recorded;
    Velk::Core::TCommand<CDirectoryMenuBuilder> m_indexListener;
    Velk::Core::TCommand<CDirectoryMenuBuilder> m_pathListener;
    std::vector<SFileRecord> m_items;
    IString* m_pathString = nullptr;
    IString* m_nameString = nullptr;
    IParam* m_indexParam = nullptr;
    IParam* m_rootIndexParam = nullptr;
    int32_t m_currentRow = -1;
    // Walk budget of one refresh, and the folders it entered (device, inode).
    int m_entriesLeft = 0;
    std::set<std::pair<unsigned long long, unsigned long long>> m_walked;
    // Our own writes to the path string are not a selection from elsewhere.
    bool m_writing = false;
};

// The text under which builders of the same folders, types and roots are
// shared: "directories=[...]-filetypes=[...]-root_path=[...]".
Velk::Core::CCharString GetDirectoryMenuKey(const Velk::Containers::IConstNamedAttributes& attributes);

} // namespace Velk::AppEngine
