#include "appengine/actions/CLaunchObjectDialogAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/files/FileSystem.h"
#include "gui/dialogs/CFileDialog.h"

#include <memory>

namespace Velk::AppEngine::GUIActions {

namespace {

SObjectFileSettings Inner(SObjectFileSettings settings)
{
    settings.pathStringId.clear();
    settings.filePath.clear();
    settings.rootPath.clear();
    settings.rootIndexParamId.clear();
    return settings;
}

void FindResult(TModelObjectRef<IWritableParam>& result, IAppModelConnect& connection, const std::string& id,
                Velk::Core::IMessageLog* log, bool& all)
{
    all = result.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kCaptureParam, "writable parameter") &&
          all;
}

// Opens the dialog in the default folder, with the title and the one
// filter; the chosen path or "". A missing default folder is made once the
// user confirms (a file saved there needs it).
std::string RunDialog(Velk::GUI::Dialogs::CFileDialog& dialog, const SObjectDialogSettings& settings,
                      CSkinAuthority& authority)
{
    if (!settings.defaultPath.empty())
        dialog.SetDefaultPath(settings.defaultPath.c_str());
    dialog.SetTitle(settings.title.c_str());
    dialog.AddFileType(settings.fileTypes.c_str(), settings.fileTypes.c_str());
    char* chosen = nullptr;
    if (!RunContentFileDialog(dialog, authority, chosen))
        return std::string();
    std::unique_ptr<char[]> owned(chosen);
    if (!settings.defaultPath.empty())
        MakeDialogFolder(settings.defaultPath);
    return chosen;
}

SObjectDialogSettings ReadDialogSettings(const Velk::Containers::IConstNamedAttributes& attributes)
{
    SObjectDialogSettings settings;
    settings.title = ReadAttribute(attributes, "title");
    settings.defaultPath = NormalizedPath(ReadAttribute(attributes, "default_path"));
    settings.resultParamId = ReadAttribute(attributes, "result_param_id");
    settings.fileTypes = ReadAttribute(attributes, "file_types", "*");
    return settings;
}

} // namespace

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(const SObjectDialogSettings& dialog,
                                                             const SObjectFileSettings& object)
    : m_settings(dialog)
    , m_load(Inner(object))
    , m_objectId(object.objectId)
{
}

bool CLaunchObjectLoadDialogAction::Connect(IAppModelConnect& connection)
{
    bool all = m_load.Connect(connection);
    m_object.Connect(connection, m_objectId, nullptr, nullptr, nullptr);
    FindResult(m_resultParam, connection, m_settings.resultParamId, GetMessageLog(), all);
    return all;
}

void CLaunchObjectLoadDialogAction::SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog)
{
    CBaseCustomAction::SetContentContext(skinFolder, runLog);
    m_load.SetContentContext(skinFolder, runLog);
}

void CLaunchObjectLoadDialogAction::Disconnect()
{
    m_load.Disconnect();
    m_resultParam.Reset();
    m_object.Reset();
}

void CLaunchObjectLoadDialogAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "DisplayObjectLoadDialog", m_object, m_resultParam))
        return;
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetFileMustExist(true);
    const std::string chosen = RunDialog(dialog, m_settings, GetAuthority());
    if (!chosen.empty()) {
        m_load.SetFilePath(chosen.c_str(), EPathOrigin::UserChoice);
        m_load.Execute();
    }
    if (m_resultParam)
        m_resultParam->SetValue(chosen.empty() ? 0.0 : 1.0);
}

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(const SObjectDialogSettings& dialog,
                                                             const SObjectFileSettings& object)
    : m_settings(dialog)
    , m_save(Inner(object))
    , m_objectId(object.objectId)
{
}

bool CLaunchObjectSaveDialogAction::Connect(IAppModelConnect& connection)
{
    const std::string first = m_settings.fileTypes.substr(0, m_settings.fileTypes.find(';'));
    if (!first.empty()) {
        std::string extension = first;
        for (size_t at; (at = extension.find("*.")) != std::string::npos;)
            extension.erase(at, 2);
        m_defaultExtension = extension;
    }
    bool all = m_save.Connect(connection);
    m_object.Connect(connection, m_objectId, nullptr, nullptr, nullptr);
    FindResult(m_resultParam, connection, m_settings.resultParamId, GetMessageLog(), all);
    return all;
}

void CLaunchObjectSaveDialogAction::SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog)
{
    CBaseCustomAction::SetContentContext(skinFolder, runLog);
    m_save.SetContentContext(skinFolder, runLog);
}

void CLaunchObjectSaveDialogAction::Disconnect()
{
    m_save.Disconnect();
    m_resultParam.Reset();
    m_object.Reset();
}

void CLaunchObjectSaveDialogAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "DisplayObjectSaveDialog", m_object, m_resultParam))
        return;
    Velk::GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetFileMustExist(false);
    if (!m_defaultExtension.empty())
        dialog.SetDefaultExtension(m_defaultExtension.c_str());
    const std::string chosen = RunDialog(dialog, m_settings, GetAuthority());
    if (!chosen.empty()) {
        m_save.SetFilePath(chosen.c_str(), EPathOrigin::UserChoice);
        m_save.Execute();
    }
    if (m_resultParam)
        m_resultParam->SetValue(chosen.empty() ? 0.0 : 1.0);
}

ICustomAction* CLaunchObjectLoadDialogActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchObjectLoadDialogAction(ReadDialogSettings(attributes),
                                             CLoadObjectActionFactory::ReadSettings(attributes, "load_context"));
}

ICustomAction* CLaunchObjectSaveDialogActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchObjectSaveDialogAction(ReadDialogSettings(attributes),
                                             CLoadObjectActionFactory::ReadSettings(attributes, "save_context"));
}

} // namespace Velk::AppEngine::GUIActions
