#include "appengine/actions/CLoadObjectAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/files/ConfinedFiles.h"

#include <algorithm>
#include <cmath>

namespace Velk::AppEngine::GUIActions {

namespace {

// A path string keeps a relative path as it is named; files are found from
// the skin's folder.
bool NamesAFile(const std::string& applicativeType)
{
    return applicativeType != "system::filepath";
}

} // namespace

bool ConnectPathSources(IAppModelConnect& connection, Velk::Core::IMessageLog* log, const std::string& pathStringId,
                        TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString>& pathString,
                        const std::string& rootIndexParamId,
                        TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam>& rootIndexParam)
{
    bool all = pathString.Connect(connection, pathStringId, log, Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
                                  "object");
    all = rootIndexParam.Connect(connection, rootIndexParamId, log,
                                 Velk::Runtime::ModelInterfaceIds::kConstCaptureParam, "parameter") &&
          all;
    return all;
}

CLoadObjectAction::CLoadObjectAction(const SObjectFileSettings& settings)
    : m_filePath(NormalizedPath(settings.filePath))
    , m_rootIndexParamId(settings.rootIndexParamId)
    , m_rootPath(settings.rootPath)
    , m_objectId(settings.objectId)
    , m_pathStringId(settings.pathStringId)
{
    m_loader.applicativeType = settings.applicativeType;
    m_loader.loadContext = settings.context;
}

bool CLoadObjectAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    bool all = m_object.Connect(connection, m_objectId, log, nullptr, nullptr) && !m_objectId.empty();
    if (m_objectId.empty())
        ReportActionLookupFailure(log, "", nullptr);
    all = ConnectPathSources(connection, log, m_pathStringId, m_pathString, m_rootIndexParamId, m_rootIndexParam) && all;
    m_alive.Connect(connection, "alive", log, Velk::Runtime::ModelInterfaceIds::kCaptureParam, "object");
    return all;
}

void CLoadObjectAction::Disconnect()
{
    m_loader.object = nullptr;
    m_loader.alive = nullptr;
    m_object.Reset();
    m_alive.Reset();
    m_pathString.Reset();
    m_rootIndexParam.Reset();
}

void CLoadObjectAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "LoadObject", m_object, m_pathString, m_rootIndexParam))
        return;
    m_loader.object = m_object;
    m_loader.alive = m_alive;
    Velk::Core::CCharString path(
        NormalizedPath(m_pathString ? Velk::CoreUtilities::NonNull(m_pathString->GetValue()) : m_filePath).c_str());
    m_loader.readable = m_folders.Readable(GetSkinFolder(), GetAuthority());
    m_loader.authority = &GetAuthority();
    m_loader.log = m_refusals.To(GetRunLog());
    m_loader.objectName = m_objectId;
    if (m_origin == EPathOrigin::Content) {
        // Without "root_path" a relative file is looked for in the skin's
        // data folder (where its saves of that name go), then in its folder,
        // then in the product's.
        const bool file = NamesAFile(m_loader.applicativeType);
        if (!m_rootPath.empty() || file) {
            std::vector<std::string> searched = m_loader.readable;
            const std::string& dataFolder = m_folders.DataFolder(GetSkinFolder());
            if (const auto data = std::find(searched.begin(), searched.end(), dataFolder);
                !dataFolder.empty() && data != searched.end())
                std::rotate(searched.begin(), data, data + 1);
            Velk::System::CSearchPathList roots;
            FillAllowedRootFolders(roots, m_rootPath, searched, m_loader.log);
            const int preferred = m_rootIndexParam ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
            roots.ResolvePath(path, true, preferred);
        }
        if (!path.IsEmpty() && !GetSkinFolder().empty() && file)
            path = Velk::System::AbsoluteContentPath(path.GetString(), GetSkinFolder()).c_str();
    }
    if (m_loader.Load(path.GetString(), m_origin))
        return;
    // A file the user chose in a dialog is answered every time; what content
    // names, once per load (a timer may repeat it).
    if (m_origin == EPathOrigin::UserChoice)
        ShowErrorBox("Could not load data from file.", "Load File Error");
    else
        m_errorBox.Show("Could not load data from file.", "Load File Error");
}

SObjectFileSettings CLoadObjectActionFactory::ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes,
                                                           const char* contextName)
{
    SObjectFileSettings settings;
    settings.objectId = ReadAttribute(attributes, "object_id");
    settings.applicativeType = ReadAttribute(attributes, "applicative_type");
    settings.context = ReadAttribute(attributes, contextName);
    settings.filePath = ReadAttribute(attributes, "file_path");
    settings.pathStringId = ReadAttribute(attributes, "file_path_string_id");
    settings.rootPath = ReadAttribute(attributes, "root_path");
    settings.rootIndexParamId = ReadAttribute(attributes, "root_path_index_param_id");
    return settings;
}

ICustomAction* CLoadObjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLoadObjectAction(ReadSettings(attributes, "load_context"));
}

} // namespace Velk::AppEngine::GUIActions
