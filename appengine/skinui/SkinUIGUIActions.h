#pragma once

#include <vector>

namespace Velk::AppEngine {

class CSkinModelFactory;
class ICustomActionFactory;

// The action types skins name in ACTION elements that act on the GUI
// (dialogs, URLs, object load, save, copy and paste), in registration order.
struct SGUIActionType
{
    const char* name;
    // A new factory, or null while the type has none.
    ICustomActionFactory* (*create)();
};
const std::vector<SGUIActionType>& GetGUIActionTypes();

// Registers a factory of every type that has one, owned, as built-in
// action types of the model factory.
void RegisterGUIActionFactories(CSkinModelFactory& factory);

} // namespace Velk::AppEngine
