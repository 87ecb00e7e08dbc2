#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/TModelObjectRef.h"

#include <string>

namespace Velk::AppEngine::GUIActions {

// Chooses a folder with the system folder browser into a path string
// (relative to the root folder that holds it).
class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
    CLaunchFolderSelectDialogAction(const std::string& rootPath, std::string pathStringId);
    ~CLaunchFolderSelectDialogAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    Velk::System::CSearchPathList m_roots;
    // Looked up when used, also after the dialog (see TModelObjectRef).
    TModelObjectRef<IWritableString> m_pathString;
    std::string m_pathStringId;
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFolderSelectDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
