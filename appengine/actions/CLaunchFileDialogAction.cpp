#include "appengine/actions/CLaunchFileDialogAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/files/FileSystem.h"
#include "gui/dialogs/CFileDialog.h"

#include <cmath>
#include <memory>

namespace Velk::AppEngine::GUIActions {

namespace {

bool ParentExists(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    return Velk::System::IsDirectory(parent.c_str());
}

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& first, const std::string& second)
{
    if (first.empty() || first.back() == '/')
        return first + second;
    return first + "/" + second;
}

} // namespace

CLaunchFileDialogAction::CLaunchFileDialogAction(const SSettings& settings)
    : m_fileTypes(settings.fileTypes)
    , m_title(settings.title)
    , m_defaultPath(NormalizedPath(settings.defaultPath))
    , m_fileNameStringId(settings.fileNameStringId)
    , m_resultParamId(settings.resultParamId)
    , m_rootIndexParamId(settings.rootIndexParamId)
    , m_pathStringId(settings.pathStringId)
{
    FillRootFolders(m_roots, settings.rootPath);
}

bool CLaunchFileDialogAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    bool all = true;
    auto findString = [&](TModelObjectRef<IWritableString>& ref, const std::string& id) {
        all = ref.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kCaptureString, "writable string") &&
              all;
    };
    auto findParam = [&](TModelObjectRef<IWritableParam>& ref, const std::string& id) {
        all = ref.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kCaptureParam, "writable parameter") &&
              all;
    };
    findString(m_pathString, m_pathStringId);
    findString(m_fileNameString, m_fileNameStringId);
    findParam(m_resultParam, m_resultParamId);
    findParam(m_rootIndexParam, m_rootIndexParamId);
    return all;
}

void CLaunchFileDialogAction::Disconnect()
{
    m_pathString.Reset();
    m_fileNameString.Reset();
    m_resultParam.Reset();
    m_rootIndexParam.Reset();
}

void CLaunchFileDialogAction::Run(Velk::GUI::Dialogs::CFileDialog& dialog)
{
    if (!AllPresentOrTell(GetRunLog(), "file dialog", m_pathString, m_fileNameString, m_resultParam,
                          m_rootIndexParam))
        return;
    dialog.SetFileMustExist(m_fileMustExist);
    int preferred = -1;
    if (m_rootIndexParam) {
        const double value = std::trunc(m_rootIndexParam->GetValue());
        preferred = value >= 0 && value < m_roots.GetCount() ? static_cast<int>(value) : -1;
    }
    const std::string fileName =
        m_fileNameString ? Velk::CoreUtilities::NonNull(m_fileNameString->GetValue()) : std::string();
    // A missing default folder is made once the user confirms (a file saved
    // there needs it), never for a dialog cancelled.
    std::string dialogFolder;
    if (m_pathString) {
        std::string path = NormalizedPath(Velk::CoreUtilities::NonNull(m_pathString->GetValue()));
        bool located = false;
        if (!path.empty()) {
            if (Velk::System::CFilePath(path.c_str()).IsAbsolute()) {
                located = ParentExists(path);
            } else {
                auto tryRoot = [&](int index) {
                    const std::string joined = NormalizedPath(Join(m_roots.GetPath(index), path));
                    if (!ParentExists(joined))
                        return false;
                    path = joined;
                    return true;
                };
                located = preferred != -1 && tryRoot(preferred);
                for (int i = 0; !located && i < m_roots.GetCount(); ++i)
                    located = tryRoot(i);
            }
        }
        if (located)
            dialog.SetFileName(path.c_str());
        std::string folder;
        if (!located) {
            folder = m_defaultPath;
            if (folder.empty() && !m_roots.IsEmpty())
                folder = m_roots.GetPath(preferred == -1 ? 0 : preferred);
        }
        if (!folder.empty()) {
            dialog.SetDefaultPath(folder.c_str());
            dialogFolder = folder;
        }
        if (!located && !m_fileMustExist && (!path.empty() || !fileName.empty())) {
            const std::string name = LastComponent(path).empty() ? fileName : LastComponent(path);
            dialog.SetFileName(NormalizedPath(Join(folder, name)).c_str());
        }
    }
    dialog.AddFileType(m_fileTypes.c_str(), m_fileTypes.c_str());
    dialog.SetTitle(m_title.c_str());

    char* chosen = nullptr;
    double outcome = 0.0;
    if (RunContentFileDialog(dialog, GetAuthority(), chosen)) {
        std::unique_ptr<char[]> owned(chosen);
        if (!dialogFolder.empty() && !MakeDialogFolder(dialogFolder))
            ReportRefusal(GetRunLog(), dialogFolder, "cannot create the dialog's folder.");
        if (m_pathString || m_rootIndexParam) {
            Velk::Core::CCharString path(chosen);
            const int index = m_roots.FindContainingFolder(path);
            WriteWithCapture(m_rootIndexParam, index);
            if (m_pathString)
                m_pathString->SetValue(path.GetString());
        }
        if (m_fileNameString) {
            std::unique_ptr<char[]> name(Velk::System::CFilePath(chosen).GetFileNameWithoutExtension());
            m_fileNameString->SetValue(name ? name.get() : "");
        }
        outcome = 1.0;
    }
    WriteWithCapture(m_resultParam, outcome);
}

void CLaunchFileOpenDialogAction::Execute()
{
    m_fileMustExist = true;
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    Run(dialog);
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect& connection)
{
    const std::string first = m_fileTypes.substr(0, m_fileTypes.find(';'));
    if (!first.empty()) {
        std::string extension = first;
        for (size_t at; (at = extension.find("*.")) != std::string::npos;)
            extension.erase(at, 2);
        m_defaultExtension = extension;
    }
    return CLaunchFileDialogAction::Connect(connection);
}

void CLaunchFileSaveDialogAction::Execute()
{
    Velk::GUI::Dialogs::CFileSaveDialog dialog;
    if (!m_defaultExtension.empty())
        dialog.SetDefaultExtension(m_defaultExtension.c_str());
    Run(dialog);
}

CLaunchFileDialogAction::SSettings
CLaunchFileDialogActionFactory::ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes)
{
    CLaunchFileDialogAction::SSettings settings;
    settings.pathStringId = ReadAttribute(attributes, "file_path_string_id");
    settings.fileTypes = ReadAttribute(attributes, "file_types", "*");
    settings.fileNameStringId = ReadAttribute(attributes, "file_name_string_id");
    settings.title = ReadAttribute(attributes, "title");
    settings.resultParamId = ReadAttribute(attributes, "result_param_id");
    settings.rootIndexParamId = ReadAttribute(attributes, "root_path_index_param_id");
    settings.defaultPath = ReadAttribute(attributes, "default_path");
    settings.rootPath = ReadAttribute(attributes, "root_path");
    return settings;
}

ICustomAction* CLaunchFileOpenDialogActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchFileOpenDialogAction(ReadSettings(attributes));
}

ICustomAction* CLaunchFileSaveDialogActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchFileSaveDialogAction(ReadSettings(attributes));
}

} // namespace Velk::AppEngine::GUIActions
