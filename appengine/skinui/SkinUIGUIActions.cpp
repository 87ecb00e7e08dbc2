#include "appengine/skinui/SkinUIGUIActions.h"

#include "appengine/factory/CSkinModelFactory.h"

namespace Velk::AppEngine {

const std::vector<SGUIActionType>& GetGUIActionTypes()
{
    // The factories join as the GUI actions are built.
    static const std::vector<SGUIActionType> s_types = {
        {"DisplayColorDialog", nullptr},      {"DisplayFileOpenDialog", nullptr},
        {"DisplayFileSaveDialog", nullptr},   {"DisplayFolderSelectDialog", nullptr},
        {"DisplayMessageBox", nullptr},       {"OpenUrl", nullptr},
        {"OpenDirectory", nullptr},           {"DisplayObjectLoadDialog", nullptr},
        {"DisplayObjectSaveDialog", nullptr}, {"CopyObject", nullptr},
        {"PasteObject", nullptr},             {"LoadObject", nullptr},
        {"SaveObject", nullptr},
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
