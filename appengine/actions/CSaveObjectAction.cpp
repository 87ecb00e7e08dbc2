#include "appengine/actions/CSaveObjectAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/files/ConfinedFiles.h"

#include <cmath>

namespace Velk::AppEngine::GUIActions {

CSaveObjectAction::CSaveObjectAction(const SObjectFileSettings& settings)
    : m_applicativeType(settings.applicativeType)
    , m_saveContext(settings.context)
    , m_filePath(NormalizedPath(settings.filePath))
    , m_rootPath(settings.rootPath)
    , m_rootIndexParamId(settings.rootIndexParamId)
    , m_objectId(settings.objectId)
    , m_pathStringId(settings.pathStringId)
{
}

bool CSaveObjectAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    bool all = m_object.Connect(connection, m_objectId, log, nullptr, nullptr) && !m_objectId.empty();
    if (m_objectId.empty())
        ReportActionLookupFailure(log, "", nullptr);
    all = ConnectPathSources(connection, log, m_pathStringId, m_pathString, m_rootIndexParamId, m_rootIndexParam) && all;
    return all;
}

void CSaveObjectAction::Disconnect()
{
    m_object.Reset();
    m_pathString.Reset();
    m_rootIndexParam.Reset();
}

void CSaveObjectAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "SaveObject", m_object, m_pathString, m_rootIndexParam) || !m_object)
        return;
    Velk::Core::CCharString path(
        NormalizedPath(m_pathString ? Velk::CoreUtilities::NonNull(m_pathString->GetValue()) : m_filePath).c_str());
    if (m_origin == EPathOrigin::UserChoice) {
        if (!SaveObjectToFile(m_object, path.GetString(), m_applicativeType, m_saveContext))
            TellUnsaved(path.GetString());
        return;
    }
    // The file the user chose in the last save dialog of the skin's window
    // (its path handed on through a string, relative to the root folders the
    // dialog was given) is the user's choice, wherever it lies.
    const int preferred = m_rootIndexParam ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
    {
        Velk::Core::CCharString chosen(path);
        Velk::System::CSearchPathList roots;
        FillRootFolders(roots, m_rootPath);
        roots.ResolvePath(chosen, false, preferred);
        const std::string absolute = chosen.GetString();
        if (!absolute.empty() && absolute[0] == '/' && Velk::System::IsAcceptablePathText(absolute) &&
            GetAuthority().MayWriteChosen(absolute)) {
            if (!SaveObjectToFile(m_object, Velk::System::AbsoluteContentPath(absolute).c_str(), m_applicativeType,
                                  m_saveContext))
                TellUnsaved(absolute);
            return;
        }
    }
    // A skin writes only in its own data folder: "root_path" may narrow it,
    // a relative path is its.
    const std::string& dataFolder = m_folders.DataFolder(GetSkinFolder());
    Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog());
    if (!m_rootPath.empty() && !dataFolder.empty()) {
        Velk::System::CSearchPathList roots;
        FillAllowedRootFolders(roots, m_rootPath, {dataFolder}, log);
        roots.ResolvePath(path, false, preferred);
    }
    const std::string target = Velk::System::AbsoluteContentPath(path.GetString(), dataFolder);
    SaveObjectToContentFile(m_object, target.empty() ? std::string(path.GetString()) : target, m_applicativeType,
                            m_saveContext, dataFolder, log,
                            dataFolder.empty() ? nullptr : GetAuthority().GetDataFolderAccount(dataFolder),
                            m_objectId);
}

void CSaveObjectAction::TellUnsaved(const std::string& path)
{
    if (const std::string why = DescribeUnsavedValue(m_object, m_objectId); !why.empty())
        ReportRefusal(m_refusals.To(GetRunLog()), path, why);
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CSaveObjectAction(CLoadObjectActionFactory::ReadSettings(attributes, "save_context"));
}

} // namespace Velk::AppEngine::GUIActions
