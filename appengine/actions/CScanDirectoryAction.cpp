#include "appengine/actions/CScanDirectoryAction.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/system/CCancellableThreadInvoker.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/collections/ICollection.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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

// Why a confined open of a scanned folder failed, or "" when it is missing
// (a missing folder lists nothing; it is told apart, as a warning).
const char* RefusalReason(int error)
{
    switch (error) {
    case EACCES:
    case EXDEV: return "it is outside the folders a skin may read";
    case ELOOP: return "it is reached through a link";
    case ENOTDIR: return "it is not a folder, or it is reached through a link";
    default: return "";
    }
}

} // namespace

// One completed scan's entries, written into the collections on the model
// thread; each publication owns its lists, so a new walk never touches them.
// A refused scan publishes nothing but its refusal; either way the runs it
// ends are reported after.
class CScanDirectoryAction::CPublication : public Velk::Core::ICommand
{
public:
    CPublication(CScanDirectoryAction& action, FoundList files, FoundList folders, std::string refusal,
                 std::vector<std::string> missing, int runs)
        : m_action(action)
        , m_files(std::move(files))
        , m_folders(std::move(folders))
        , m_refusal(std::move(refusal))
        , m_missing(std::move(missing))
        , m_runs(runs)
    {
    }
    void Execute() override
    {
        if (m_refusal.empty())
            m_action.Publish(m_files, m_folders);
        m_action.Finish(m_refusal, m_missing, m_runs);
    }

private:
    CScanDirectoryAction& m_action;
    FoundList m_files;
    FoundList m_folders;
    std::string m_refusal;
    std::vector<std::string> m_missing;
    int m_runs;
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

Velk::Core::IEventProvider* CScanDirectoryAction::GetCompletionEvents()
{
    return m_reportsCompletion ? &m_completionEvents : nullptr;
}

bool CScanDirectoryAction::Connect(IAppModelConnect& connection)
{
    if (m_settings.threaded && connection.GetThreadInvoker()) {
        m_invoker = std::make_unique<Velk::System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
        // Only ends that reach the model thread can be reported; kept after
        // a disconnect, so that listeners find the same events to leave.
        m_reportsCompletion = true;
    }
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_wildcardsString.Connect(connection, m_settings.wildcardsStringId, log,
                              Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    m_directoryString.Connect(connection, m_settings.directoryStringId, log,
                              Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    if (!m_settings.filesCollectionId.empty()) {
        if (!m_files.Connect(connection, m_settings.filesCollectionId, log, Velk::Runtime::ModelInterfaceIds::kCollection,
                             "collection"))
            DeclareMembers(connection, m_settings.filesCollectionId);
    }
    if (!m_settings.dirsCollectionId.empty()) {
        if (!m_folders.Connect(connection, m_settings.dirsCollectionId, log,
                               Velk::Runtime::ModelInterfaceIds::kCollection, "collection"))
            DeclareMembers(connection, m_settings.dirsCollectionId);
    }
    return m_files.IsConnected();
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
    m_wildcardsString.Reset();
    m_directoryString.Reset();
    m_files.Reset();
    m_folders.Reset();
    // Publications still queued are cancelled with it, and the runs they
    // would have reported are nobody's to wait for.
    m_invoker.reset();
    m_unreportedRuns = 0;
    m_missingTold.clear();
}

void CScanDirectoryAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "ScanDirectory", m_files, m_folders, m_directoryString, m_wildcardsString) ||
        (!m_files && !m_folders)) {
        if (m_reportsCompletion && m_invoker)
            m_invoker->Post(new CPublication(*this, {}, {}, std::string(), {}, 1), true);
        return;
    }
    // Stops a scan a previous Execute started; it publishes nothing (its run
    // is reported with the next). The settings the walk reads change only
    // once it has ended.
    m_running = false;
    m_thread.Wait(Velk::System::kWaitInfinite);
    m_readableFolders = m_contentFolders.Readable(GetSkinFolder(), GetAuthority());
    if (m_settings.threaded && m_reportsCompletion && m_invoker)
        ++m_unreportedRuns;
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
    // This thread looks nothing up: what was connected decides.
    const bool withFiles = m_files.IsConnected();
    const bool withFolders = m_folders.IsConnected();
    if (!withFiles && !withFolders)
        return;
    m_entries = 0;
    m_refusal.clear();
    m_missing.clear();
    FoundList files;
    FoundList folders;
    FoundList* fileList = withFiles ? &files : nullptr;
    FoundList* folderList = withFiles && withFolders && m_settings.dirsCollectionId == m_settings.filesCollectionId
                                ? fileList
                                : (withFolders ? &folders : nullptr);
    if (m_directoryBound && (!m_directory.empty() || m_roots.IsEmpty())) {
        Velk::Core::CCharString directory(Normalized(m_directory).c_str());
        m_roots.ResolvePath(directory, true);
        WalkRoot(directory.GetString(), fileList, folderList);
    } else {
        for (int i = 0; i < m_roots.GetCount() && IsWalking(); ++i)
            WalkRoot(m_roots.GetPath(i), fileList, folderList);
    }
    if (!m_running)
        return;
    const int runs = std::exchange(m_unreportedRuns, 0);
    auto* publication =
        new CPublication(*this, std::move(files), std::move(folders), m_refusal, std::move(m_missing), runs);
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

void CScanDirectoryAction::WalkRoot(const std::string& root, FoundList* files, FoundList* folders)
{
    if (root.empty())
        return;
    const std::string prefix = "ScanDirectory '" + m_settings.id + "': '" + Velk::System::PrintablePath(root) + "' ";
    if (!Velk::System::IsAcceptablePathText(root)) {
        m_refusal = prefix + "is not scanned: the path holds control characters.";
        return;
    }
    const int folder = Velk::System::OpenConfinedFolder(root, std::string(), m_readableFolders);
    if (folder < 0) {
        if (const int error = errno; Velk::System::IsConfinementRefusal(error) && *RefusalReason(error))
            m_refusal = prefix + "is not scanned: " + RefusalReason(error) + ".";
        else if (error == ENOENT)
            m_missing.push_back(prefix + "is not scanned: it does not exist.");
        return;
    }
    Walk(folder, root, std::string(), 0, files, folders);
    ::close(folder);
    if (m_refusal.empty())
        return;
    m_refusal = prefix + "is not scanned: " + m_refusal;
}

void CScanDirectoryAction::Walk(int folder, const std::string& root, const std::string& relative, size_t depth,
                                FoundList* files, FoundList* folders)
{
    // One entry past what the budget leaves is enough to refuse the scan.
    const size_t room = m_settings.maxEntries - std::min(m_entries, m_settings.maxEntries) + 1;
    // A link is listed as what it leads to, and never walked into.
    for (const Velk::System::SFolderEntry& entry : Velk::System::ListOpenedFolder(folder, room)) {
        OnEntry();
        if (!IsWalking())
            return;
        if (++m_entries > m_settings.maxEntries) {
            m_refusal = "it holds more than " + std::to_string(m_settings.maxEntries) + " entries.";
            return;
        }
        const std::string& name = entry.name;
        const std::string entryPath = Join(relative, name);
        if (entry.isDirectory) {
            if (folders && (m_settings.wildcards.empty() || MatchesWildcards(entryPath.c_str())))
                folders->push_back({root, relative, name});
            if (!m_settings.recursive || entry.isLink)
                continue;
            if (depth + 1 > m_settings.maxDepth) {
                m_refusal = "its folders go more than " + std::to_string(m_settings.maxDepth) + " levels deep.";
                return;
            }
            const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                Walk(child, root, entryPath, depth + 1, files, folders);
                ::close(child);
            }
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

void CScanDirectoryAction::Finish(const std::string& refusal, const std::vector<std::string>& missing, int runs)
{
    Velk::Core::IMessageLog* log = GetModelLog() ? GetModelLog() : GetMessageLog();
    if (!refusal.empty() && log)
        log->Log(0, refusal.c_str(), 0);
    for (const std::string& line : missing) {
        if (std::find(m_missingTold.begin(), m_missingTold.end(), line) != m_missingTold.end())
            continue;
        // A directory string that keeps changing is told again past a few.
        if (m_missingTold.size() >= 64)
            m_missingTold.clear();
        m_missingTold.push_back(line);
        if (log)
            log->Log(1, line.c_str(), 0);
    }
    for (int i = 0; i < runs; ++i)
        m_completionEvents.Notify();
}

void CScanDirectoryAction::Publish(FoundList& files, FoundList& folders)
{
    // The collections are looked up at each step: a count set, a value
    // written (and what its triggers run) may delete one inside another.
    if (m_folders && m_folders.Get() != m_files.Get()) {
        m_folders->SetCount(static_cast<int32_t>(folders.size()));
        // A collection keeps at most its ceiling (it says so once): what
        // lies beyond has no element to be written to.
        const size_t kept = std::min(folders.size(), size_t(std::max(m_folders ? m_folders->GetCount() : 0, 0)));
        for (size_t i = 0; i < kept; ++i)
            WriteElement(m_folders, static_cast<int>(i), folders[i]);
        folders.clear();
    }
    if (m_files) {
        m_files->SetCount(static_cast<int32_t>(files.size()));
        const size_t kept = std::min(files.size(), size_t(std::max(m_files ? m_files->GetCount() : 0, 0)));
        for (size_t i = 0; i < kept; ++i)
            WriteElement(m_files, static_cast<int>(i), files[i]);
        files.clear();
    }
}

void CScanDirectoryAction::WriteElement(const TModelObjectRef<Velk::DataModel::ICollection>& collection, int index,
                                        const SFoundEntry& entry)
{
    if (!collection)
        return;
    if (index >= collection->GetCount())
        collection->SetCount(index + 1);
    const std::string name = m_settings.fileExtensions || entry.name.rfind('.') == std::string::npos
                                 ? entry.name
                                 : entry.name.substr(0, entry.name.rfind('.'));
    const std::string relativePath = Join(entry.relative, entry.name);
    const std::string absolutePath = Normalized(Join(Join(entry.root, entry.relative), entry.name));
    Velk::Core::CCharString path(absolutePath.c_str());
    m_roots.FindContainingFolder(path);
    const std::string values[] = {name, path.GetString(), relativePath, absolutePath};
    for (size_t i = 0; i < std::size(kMembers); ++i) {
        // The item may have gone with the value written before.
        Velk::DataModel::ICollection* now = collection;
        Velk::DataModel::ICollectionItem* item = now ? now->GetItem(index) : nullptr;
        if (!item)
            return;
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
    settings.id = Attribute(attributes, "id");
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
