#include "appengine/actions/CSaveObjectAction.h"

#include "appengine/actions/FindObjectOfType.h"

#include <cmath>

namespace Velk::AppEngine::GUIActions {

CSaveObjectAction::CSaveObjectAction(const SObjectFileSettings& settings)
    : m_applicativeType(settings.applicativeType)
    , m_saveContext(settings.context)
    , m_filePath(NormalizedPath(settings.filePath))
    , m_rootIndexParamId(settings.rootIndexParamId)
    , m_objectId(settings.objectId)
    , m_pathStringId(settings.pathStringId)
{
    FillRootFolders(m_roots, settings.rootPath);
}

bool CSaveObjectAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_object = FindExistingObject(connection, m_objectId.c_str(), log);
    bool all = m_object != nullptr;
    all = ConnectPathSources(connection, log, m_pathStringId, m_pathString, m_rootIndexParamId, m_rootIndexParam) && all;
    return all;
}

void CSaveObjectAction::Disconnect()
{
    m_object = nullptr;
    m_pathString = nullptr;
    m_rootIndexParam = nullptr;
}

void CSaveObjectAction::Execute()
{
    Velk::Core::CCharString path(
        NormalizedPath(m_pathString ? Velk::CoreUtilities::NonNull(m_pathString->GetValue()) : m_filePath).c_str());
    const int preferred = m_rootIndexParam ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
    m_roots.ResolvePath(path, false, preferred);
    if (m_object)
        SaveObjectToFile(m_object, path.GetString(), m_applicativeType, m_saveContext);
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CSaveObjectAction(CLoadObjectActionFactory::ReadSettings(attributes, "save_context"));
}

} // namespace Velk::AppEngine::GUIActions
