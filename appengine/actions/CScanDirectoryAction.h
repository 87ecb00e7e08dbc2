#pragma once

#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/events/CEventProvider.h"
#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "core/files/CSearchPathList.h"
#include "core/system/CThread.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Velk::DataModel {
class ICollection;
}

namespace Velk::System {
class CCancellableThreadInvoker;
}

namespace Velk::AppEngine::ModelActions {

// Lists files and folders into model collections, on the calling thread or
// on a worker thread of its own (the collections are then written on the
// model thread, one publication per completed scan, and a threaded scan
// reports its end through its completion events).
//
// Only folders the product gives to content are listed: the skin's own
// folder, the product's data, documents and factory folders, and what the
// user chose. A folder is opened below them without following links, a
// linked folder is listed but never walked into, and a scan stops at its
// budgets of entries and depth; each refusal is logged and publishes
// nothing.
class CScanDirectoryAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string id; // for messages
        std::string directoryStringId;
        std::string wildcardsStringId;
        std::string wildcards;
        std::string fileTypes;
        std::string rootPath;
        bool recursive = false;
        bool threaded = false;
        bool fileExtensions = false;
        std::string filesCollectionId;
        std::string dirsCollectionId;
        // Entries listed by one scan (all roots and levels) and folder
        // levels walked below the scanned folder.
        size_t maxEntries = ContentBudgets::kMaxScanEntries;
        size_t maxDepth = ContentBudgets::kMaxScanDepth;
    };
    // Root folder, folder relative to it ("" directly in it), name.
    struct SFoundEntry
    {
        std::string root;
        std::string relative;
        std::string name;
    };

    explicit CScanDirectoryAction(SSettings settings);
    ~CScanDirectoryAction() override;

    void Execute() override;
    // True when the files collection was found.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    // Threaded scans only (none otherwise): one notification per run, on
    // the model thread; a run stopped by the next is reported with it.
    Velk::Core::IEventProvider* GetCompletionEvents() override;

protected:
    // Called on the scanning thread before each folder entry.
    virtual void OnEntry() {}
    bool IsScanRunning() const { return m_running.load(); }

private:
    class CPublication;
    using FoundList = std::vector<SFoundEntry>;

    void RunScan();
    void WalkRoot(const std::string& root, FoundList* files, FoundList* folders);
    void Walk(int folder, const std::string& root, const std::string& relative, size_t depth, FoundList* files,
              FoundList* folders);
    bool IsWalking() const { return m_running && m_refusal.empty(); }
    bool MatchesWildcards(const char* path) const;
    void Publish(FoundList& files, FoundList& folders);
    void Finish(const std::string& refusal, const std::vector<std::string>& missing, int runs);
    void WriteElement(const TModelObjectRef<Velk::DataModel::ICollection>& collection, int index,
                      const SFoundEntry& entry);
    void DeclareMembers(IAppModelConnect& connection, const std::string& collectionId);

    SSettings m_settings;
    Velk::System::CSearchPathList m_roots;
    // Looked up on the model thread when used (see TModelObjectRef); the walk
    // asks only whether they were connected.
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_directoryString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_wildcardsString;
    TModelObjectRef<Velk::DataModel::ICollection> m_files;
    TModelObjectRef<Velk::DataModel::ICollection> m_folders;
    std::unique_ptr<Velk::System::CCancellableThreadInvoker> m_invoker;
    // Read by the walk; set only while no walk runs.
    std::string m_directory;
    bool m_directoryBound = false;
    std::vector<std::string> m_readableFolders;
    GUIActions::CContentFolders m_contentFolders;
    // Runs not reported yet; written by the walk only when it publishes.
    int m_unreportedRuns = 0;
    // Written by the walk only.
    size_t m_entries = 0;
    std::string m_refusal;
    // Folders of this walk that do not exist, one line each.
    std::vector<std::string> m_missing;
    // Model thread: the missing folders told since the connection, so that a
    // scan a timer repeats tells each once.
    std::vector<std::string> m_missingTold;
    Velk::Core::CEventProvider m_completionEvents;
    bool m_reportsCompletion = false;
    Velk::Core::TCommand<CScanDirectoryAction> m_scanCommand;
    std::atomic<bool> m_running {false};
    Velk::System::CCommandThread m_thread;
};

// "ScanDirectory": never fails.
class CScanDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CScanDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;

    // Reads the settings of the element's attributes.
    static CScanDirectoryAction::SSettings ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes);
};

} // namespace Velk::AppEngine::ModelActions
