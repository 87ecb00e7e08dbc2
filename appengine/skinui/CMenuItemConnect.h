#pragma once

#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "core/containers/CCharString.h"

namespace Velk::GUI {
class IMenu;
}

namespace Velk::AppEngine {

class CDirectoryMenuBuilder;
class CPopupMenuWidget;

// One menu element, added to its menu when the model links (its action and
// checked parameter may be declared after it). Items run in document order,
// so an enclosing item has made its sub-menu before its children need it.
class CSkinUIElementsHandler::CMenuItemConnect : public CSkinUIElementsHandler::ReturnCommand
{
public:
    explicit CMenuItemConnect(CSkinModelFactory* factory);
    ~CMenuItemConnect() override;
    CMenuItemConnect(const CMenuItemConnect&) = delete;
    CMenuItemConnect& operator=(const CMenuItemConnect&) = delete;

    // Adds the item; false for a missing action or checked parameter.
    bool Execute() override;

    Velk::Core::CCharString text;
    Velk::Core::CCharString actionId;
    Velk::Core::CCharString checkedParamId;
    bool separator = false;
    CPopupMenuWidget* popupMenu = nullptr;
    CMenuItemConnect* parentItem = nullptr;
    CSkinModelFactory* modelFactory;
    Velk::GUI::IMenu* subMenu = nullptr;
    bool hasChildren = false;
    // A sub-menu made by Execute goes to the menu it is added to; one given
    // by a builder stays with its owner.
    bool subMenuOwned = true;
    // A file menu's list: the builder whose first scan waits for the end of
    // the element (the element's own items are recorded by then).
    CDirectoryMenuBuilder* scanAtEnd = nullptr;
};

} // namespace Velk::AppEngine
