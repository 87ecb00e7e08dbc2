#pragma once

namespace Velk::AppEngine {
class ICustomActionFactory;
}

namespace Velk::AppEngine::GUIActions {

// New factories of the GUI action types, for the UI handler's table.
ICustomActionFactory* CreateColorDialogActionFactory();
ICustomActionFactory* CreateFileOpenDialogActionFactory();
ICustomActionFactory* CreateFileSaveDialogActionFactory();
ICustomActionFactory* CreateFolderSelectDialogActionFactory();
ICustomActionFactory* CreateMessageBoxActionFactory();
ICustomActionFactory* CreateLoadObjectActionFactory();
ICustomActionFactory* CreateSaveObjectActionFactory();
ICustomActionFactory* CreateCopyObjectActionFactory();
ICustomActionFactory* CreatePasteObjectActionFactory();
ICustomActionFactory* CreateObjectLoadDialogActionFactory();
ICustomActionFactory* CreateObjectSaveDialogActionFactory();
ICustomActionFactory* CreateOpenURLActionFactory();
ICustomActionFactory* CreateOpenDirectoryActionFactory();

} // namespace Velk::AppEngine::GUIActions
