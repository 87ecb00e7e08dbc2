#include "appengine/actions/CScanDirectoryAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/CSortedDirectoryWalker.h"
#include "core/system/CCancellableThreadInvoker.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/collections/ICollection.h"

#include <utility>

namespace Velk::AppEngine::ModelActions {

namespace {

using Velk::Runtime::ModelInterfaces::ICaptureString;
using Velk::Runtime::ModelInterfaces::IConstCaptureString;

const char* const kMembers[] = {"name", "path", "relative_path", "absolute_path"};

std::string Normalized(const std::string& path)
{
    Velk::System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetString();
}

std::string Join(const std::string& first, const std::string& second)
{
    if (first.empty() || first.back() == '/')
        return first + second;
    return first + "/" + second;
}

// The text from the last '.' of the name on; "" without one.
std::string Extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsTrue(const char* text)
{
    return Velk::CoreUtilities::StringEquals(text, "true") || Velk::CoreUtilities::StringEquals(text, "1");
}

std::string Attribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    return Velk::CoreUtilities::NonNull(attributes.GetValue(name));
}

} // namespace

// One completed scan's entries, written into the collections on the model
// thread; each publication owns its lists, so a new walk never touches them.
class CScanDirectoryAction::CPublication : public Velk::Core::ICommand
{
public:
    CPublication(CScanDirectoryAction& action, FoundList files, FoundList folders)
        : m_action(action)
        , m_files(std::move(files))
        , m_folders(std::move(folders))
    {
    }
    void Execute() override { m_action.Publish(m_files, m_folders); }

private:
    CScanDirectoryAction& m_action;
    FoundList m_files;
    FoundList m_folders;
};

CScanDirectoryAction::CScanDirectoryAction(SSettings settings)
    : m_settings(std::move(settings))
    , m_scanCommand(this, &CScanDirectoryAction::RunScan)
    , m_thread(&m_scanCommand, false, false)
{
    m_roots.AddPaths(Normalized(m_settings.rootPath).c_str(), ';');
    m_settings.wildcards = Normalized(m_settings.wildcards);
}

CScanDirectoryAction::~CScanDirectoryAction()
{
    m_running = false;
    m_thread.Wait(Velk::System::kWaitInfinite);
}

bool CScanDirectoryAction::Connect(IAppModelConnect& connection)
{
    if (m_settings.threaded && connection.GetThreadInvoker())
        m_invoker = std::make_unique<Velk::System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
    Velk::Core::IMessageLog* log = GetMessageLog();
    if (!m_settings.wildcardsStringId.empty())
        m_wildcardsString = FindObjectOfType<IConstCaptureString>(
            connection, m_settings.wildcardsStringId.c_str(), log, Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
            "string");
    if (!m_settings.directoryStringId.empty())
        m_directoryString = FindObjectOfType<IConstCaptureString>(
            connection, m_settings.directoryStringId.c_str(), log, Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
            "string");
    if (!m_settings.filesCollectionId.empty()) {
        m_files = FindObjectOfType<Velk::DataModel::ICollection>(connection, m_settings.filesCollectionId.c_str(), log,
                                                                 Velk::Runtime::ModelInterfaceIds::kCollection,
                                                                 "collection");
        if (!m_files)
            DeclareMembers(connection, m_settings.filesCollectionId);
    }
    if (!m_settings.dirsCollectionId.empty()) {
        m_folders = FindObjectOfType<Velk::DataModel::ICollection>(connection, m_settings.dirsCollectionId.c_str(), log,
                                                                   Velk::Runtime::ModelInterfaceIds::kCollection,
                                                                   "collection");
        if (!m_folders)
            DeclareMembers(connection, m_settings.dirsCollectionId);
    }
    return m_files != nullptr;
}

void CScanDirectoryAction::DeclareMembers(IAppModelConnect& connection, const std::string& collectionId)
{
    for (const char* member : kMembers)
        connection.GetObject((collectionId + "[]." + member).c_str());
}

void CScanDirectoryAction::Disconnect()
{
    m_running = false;
    m_thread.Wait(Velk::System::kWaitInfinite);
    if (m_invoker)
        m_invoker->SetEnabled(false);
    m_wildcardsString = nullptr;
    m_directoryString = nullptr;
    m_files = nullptr;
    m_folders = nullptr;
    // Publications still queued are cancelled with it.
    m_invoker.reset();
}

void CScanDirectoryAction::Execute()
{
    if (!m_files && !m_folders)
        return;
    // Stops a scan a previous Execute started; it publishes nothing. The
    // settings the walk reads change only once it has ended.
    m_running = false;
    m_thread.Wait(Velk::System::kWaitInfinite);
    if (m_wildcardsString)
        m_settings.wildcards = Normalized(Velk::CoreUtilities::NonNull(m_wildcardsString->GetValue()));
    if (m_settings.fileTypes == "*.*")
        m_settings.fileTypes.clear();
    // The directory is read here, on the model thread, not by the walk.
    m_directoryBound = m_directoryString != nullptr;
    m_directory = m_directoryBound ? Velk::CoreUtilities::NonNull(m_directoryString->GetValue()) : "";
    m_running = true;
    if (m_settings.threaded)
        m_thread.Start(-1.0f);
    else
        RunScan();
}

void CScanDirectoryAction::RunScan()
{
    if (!m_files && !m_folders)
        return;
    FoundList files;
    FoundList folders;
    FoundList* fileList = m_files ? &files : nullptr;
    FoundList* folderList = m_folders == m_files ? fileList : (m_folders ? &folders : nullptr);
    if (m_directoryBound && (!m_directory.empty() || m_roots.IsEmpty())) {
        Velk::Core::CCharString directory(Normalized(m_directory).c_str());
        m_roots.ResolvePath(directory, true);
        Walk(directory.GetString(), std::string(), fileList, folderList);
    } else {
        for (int i = 0; i < m_roots.GetCount(); ++i)
            Walk(m_roots.GetPath(i), std::string(), fileList, folderList);
    }
    if (!m_running)
        return;
    auto* publication = new CPublication(*this, std::move(files), std::move(folders));
    if (m_settings.threaded && m_invoker) {
        m_invoker->Post(publication, true);
    } else {
        publication->Execute();
        delete publication;
    }
}

bool CScanDirectoryAction::MatchesWildcards(const char* path) const
{
    const std::string& wildcards = m_settings.wildcards;
    size_t start = 0;
    while (true) {
        const size_t end = wildcards.find(';', start);
        const std::string pattern =
            wildcards.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (Velk::CoreUtilities::WildcardMatch(path, pattern.c_str(), false))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

void CScanDirectoryAction::Walk(const std::string& root, const std::string& relative, FoundList* files,
                                FoundList* folders)
{
    Velk::System::CSortedDirectoryWalker walker(Join(root, relative).c_str(), 1);
    for (walker.Start(); !walker.IsDone(); walker.Next()) {
        OnEntry();
        if (!m_running)
            return;
        const std::string name = Velk::CoreUtilities::NonNull(walker.GetValue());
        if (name == "." || name == "..")
            continue;
        const std::string entryPath = Join(relative, name);
        if (walker.IsDirectory()) {
            if (folders && (m_settings.wildcards.empty() || MatchesWildcards(entryPath.c_str())))
                folders->push_back({root, relative, name});
            if (m_settings.recursive)
                Walk(root, entryPath, files, folders);
            continue;
        }
        // Without a files collection only folders are listed.
        if (!files)
            continue;
        if (!m_settings.wildcards.empty() && !MatchesWildcards(Normalized(entryPath).c_str()))
            continue;
        if (!m_settings.fileTypes.empty()) {
            const std::string type = "*" + Extension(name);
            if (!Velk::CoreUtilities::ContainsToken(type.c_str(), m_settings.fileTypes.c_str(), ';'))
                continue;
        }
        files->push_back({root, relative, name});
    }
}

void CScanDirectoryAction::Publish(FoundList& files, FoundList& folders)
{
    if (m_folders && m_folders != m_files) {
        m_folders->SetCount(static_cast<int32_t>(folders.size()));
        for (size_t i = 0; i < folders.size(); ++i)
            WriteElement(*m_folders, static_cast<int>(i), folders[i]);
        folders.clear();
    }
    if (m_files) {
        m_files->SetCount(static_cast<int32_t>(files.size()));
        for (size_t i = 0; i < files.size(); ++i)
            WriteElement(*m_files, static_cast<int>(i), files[i]);
        files.clear();
    }
}

void CScanDirectoryAction::WriteElement(Velk::DataModel::ICollection& collection, int index, const SFoundEntry& entry)
{
    if (index >= collection.GetCount())
        collection.SetCount(index + 1);
    Velk::DataModel::ICollectionItem* item = collection.GetItem(index);
    if (!item)
        return;
    const std::string name = m_settings.fileExtensions || entry.name.rfind('.') == std::string::npos
                                 ? entry.name
                                 : entry.name.substr(0, entry.name.rfind('.'));
    const std::string relativePath = Join(entry.relative, entry.name);
    const std::string absolutePath = Normalized(Join(Join(entry.root, entry.relative), entry.name));
    Velk::Core::CCharString path(absolutePath.c_str());
    m_roots.FindContainingFolder(path);
    const std::string values[] = {name, path.GetString(), relativePath, absolutePath};
    for (size_t i = 0; i < std::size(kMembers); ++i) {
        Velk::Runtime::IDynamicObject* object = item->GetObject(kMembers[i]);
        auto* text = object ? static_cast<ICaptureString*>(
                                  object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureString))
                            : nullptr;
        if (!text)
            continue;
        text->BeginCapture();
        text->SetValue(values[i].c_str());
        text->EndCapture();
    }
}

CScanDirectoryAction::SSettings
CScanDirectoryActionFactory::ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes)
{
    CScanDirectoryAction::SSettings settings;
    settings.recursive = IsTrue(attributes.GetValue("recursive"));
    settings.threaded = IsTrue(attributes.GetValue("threaded"));
    settings.fileExtensions = IsTrue(attributes.GetValue("file_extensions"));
    settings.directoryStringId = Attribute(attributes, "directory_string_id");
    settings.rootPath = Attribute(attributes, "root_path");
    settings.wildcards = Attribute(attributes, "wildcards");
    settings.wildcardsStringId = Attribute(attributes, "wildcards_string_id");
    settings.fileTypes = Attribute(attributes, "file_types");
    settings.filesCollectionId = Attribute(attributes, "files_collection_id");
    settings.dirsCollectionId = Attribute(attributes, "dirs_collection_id");
    return settings;
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CScanDirectoryAction(ReadSettings(attributes));
}

} // namespace Velk::AppEngine::ModelActions
