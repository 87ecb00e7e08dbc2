#include "appengine/actions/GUIActionFactories.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/CLaunchColorDialogAction.h"
#include "appengine/actions/CLaunchFileDialogAction.h"
#include "appengine/actions/CLaunchFolderSelectDialogAction.h"
#include "appengine/actions/CLaunchObjectDialogAction.h"
#include "appengine/actions/COpenURLAction.h"
#include "appengine/actions/CPasteObjectAction.h"
#include "appengine/actions/CSaveObjectAction.h"
#include "appengine/actions/CShowMessageBoxAction.h"

namespace Velk::AppEngine::GUIActions {

ICustomActionFactory* CreateColorDialogActionFactory()
{
    return new CLaunchColorDialogActionFactory();
}

ICustomActionFactory* CreateFileOpenDialogActionFactory()
{
    return new CLaunchFileOpenDialogActionFactory();
}

ICustomActionFactory* CreateFileSaveDialogActionFactory()
{
    return new CLaunchFileSaveDialogActionFactory();
}

ICustomActionFactory* CreateFolderSelectDialogActionFactory()
{
    return new CLaunchFolderSelectDialogActionFactory();
}

ICustomActionFactory* CreateMessageBoxActionFactory()
{
    return new CShowMessageBoxActionFactory();
}

} // namespace Velk::AppEngine::GUIActions


namespace Velk::AppEngine::GUIActions {

ICustomActionFactory* CreateLoadObjectActionFactory()
{
    return new CLoadObjectActionFactory();
}

ICustomActionFactory* CreateSaveObjectActionFactory()
{
    return new CSaveObjectActionFactory();
}

ICustomActionFactory* CreateCopyObjectActionFactory()
{
    return new CCopyObjectActionFactory();
}

ICustomActionFactory* CreatePasteObjectActionFactory()
{
    return new CPasteObjectActionFactory();
}

ICustomActionFactory* CreateObjectLoadDialogActionFactory()
{
    return new CLaunchObjectLoadDialogActionFactory();
}

ICustomActionFactory* CreateObjectSaveDialogActionFactory()
{
    return new CLaunchObjectSaveDialogActionFactory();
}

ICustomActionFactory* CreateOpenURLActionFactory()
{
    return new COpenURLActionFactory();
}

ICustomActionFactory* CreateOpenDirectoryActionFactory()
{
    return new COpenDirectoryActionFactory();
}

} // namespace Velk::AppEngine::GUIActions
