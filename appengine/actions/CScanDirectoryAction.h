#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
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
// model thread, one publication per completed scan).
class CScanDirectoryAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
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

protected:
    // Called on the scanning thread before each folder entry.
    virtual void OnEntry() {}
    bool IsScanRunning() const { return m_running.load(); }

private:
    class CPublication;
    using FoundList = std::vector<SFoundEntry>;

    void RunScan();
    void Walk(const std::string& root, const std::string& relative, FoundList* files, FoundList* folders);
    bool MatchesWildcards(const char* path) const;
    void Publish(FoundList& files, FoundList& folders);
    void WriteElement(Velk::DataModel::ICollection& collection, int index, const SFoundEntry& entry);
    void DeclareMembers(IAppModelConnect& connection, const std::string& collectionId);

    SSettings m_settings;
    Velk::System::CSearchPathList m_roots;
    Velk::Runtime::ModelInterfaces::IConstCaptureString* m_directoryString = nullptr;
    Velk::Runtime::ModelInterfaces::IConstCaptureString* m_wildcardsString = nullptr;
    Velk::DataModel::ICollection* m_files = nullptr;
    Velk::DataModel::ICollection* m_folders = nullptr;
    std::unique_ptr<Velk::System::CCancellableThreadInvoker> m_invoker;
    // Read by the walk; set only while no walk runs.
    std::string m_directory;
    bool m_directoryBound = false;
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
