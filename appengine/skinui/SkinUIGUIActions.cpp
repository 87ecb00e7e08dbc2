#include "appengine/skinui/SkinUIGUIActions.h"

#include "appengine/actions/GUIActionFactories.h"
#include "appengine/factory/CSkinModelFactory.h"

namespace Velk::AppEngine {

const std::vector<SGUIActionType>& GetGUIActionTypes()
{
    using namespace GUIActions;
    static const std::vector<SGUIActionType> s_types = {
        {"DisplayColorDialog", &CreateColorDialogActionFactory},
        {"DisplayFileOpenDialog", &CreateFileOpenDialogActionFactory},
        {"DisplayFileSaveDialog", &CreateFileSaveDialogActionFactory},
        {"DisplayFolderSelectDialog", &CreateFolderSelectDialogActionFactory},
        {"DisplayMessageBox", &CreateMessageBoxActionFactory},
        {"OpenUrl", &CreateOpenURLActionFactory},
        {"OpenDirectory", &CreateOpenDirectoryActionFactory},
        {"DisplayObjectLoadDialog", &CreateObjectLoadDialogActionFactory},
        {"DisplayObjectSaveDialog", &CreateObjectSaveDialogActionFactory},
        {"CopyObject", &CreateCopyObjectActionFactory},
        {"PasteObject", &CreatePasteObjectActionFactory},
        {"LoadObject", &CreateLoadObjectActionFactory},
        {"SaveObject", &CreateSaveObjectActionFactory},
    };
    return s_types;
}

void RegisterGUIActionFactories(CSkinModelFactory& factory)
{
    for (const SGUIActionType& type : GetGUIActionTypes())
        if (type.create)
            if (ICustomActionFactory* created = type.create())
                factory.RegisterBuiltInActionFactory(type.name, created, true);
}

} // namespace Velk::AppEngine
