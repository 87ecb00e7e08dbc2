#include "appengine/actions/CLaunchFolderSelectDialogAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "gui/dialogs/CFolderSelectDialog.h"
#include "platform/win32/WinUser.h"

#include <memory>

namespace Velk::AppEngine::GUIActions {

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const std::string& rootPath, std::string pathStringId)
    : m_pathStringId(std::move(pathStringId))
{
    FillRootFolders(m_roots, rootPath);
}

bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect& connection)
{
    return m_pathString.Connect(connection, m_pathStringId, GetMessageLog(),
                                Velk::Runtime::ModelInterfaceIds::kCaptureString, "writable string");
}

void CLaunchFolderSelectDialogAction::Disconnect()
{
    m_pathString.Reset();
}

void CLaunchFolderSelectDialogAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "folder dialog", m_pathString))
        return;
    Velk::GUI::Dialogs::CFolderSelectDialog dialog;
    if (m_pathString) {
        Velk::Core::CCharString path(NormalizedPath(Velk::CoreUtilities::NonNull(m_pathString->GetValue())).c_str());
        m_roots.ResolvePath(path, true);
        dialog.SetInitialFolder(path.GetString());
    }
    char* chosen = nullptr;
    // Owned by the skin's window, the active one (it answers a click or key).
    if (!dialog.RunOwnedBy(GetActiveWindow(), &chosen) || !chosen)
        return;
    std::unique_ptr<char[]> owned(chosen);
    // The user's choice, for the skin's window only: read below it from now on.
    GetAuthority().GrantChosenPath(chosen);
    if (!m_pathString)
        return;
    Velk::Core::CCharString folder(chosen);
    m_roots.FindContainingFolder(folder);
    m_pathString->SetValue(folder.GetString());
}

ICustomAction* CLaunchFolderSelectDialogActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchFolderSelectDialogAction(ReadAttribute(attributes, "root_path"),
                                               ReadAttribute(attributes, "file_path_string_id"));
}

} // namespace Velk::AppEngine::GUIActions
