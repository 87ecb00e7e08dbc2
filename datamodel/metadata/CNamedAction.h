#pragma once

#include "core/containers/CCharString.h"
#include "datamodel/actions/IAction.h"

namespace Velk::DataModel::Objects {

// A name with the action of an object, for lists of published actions
// ("Undo", "Redo", "LoadPreset", ...). The object pointer is read through its
// address; a null object gives a null action.
struct CNamedAction
{
    CNamedAction() = default;

    template <class T>
    CNamedAction(const char* actionName, T* const* object)
        : name(actionName)
        , action(object && *object ? static_cast<IConstAction*>(*object) : nullptr)
    {
    }

    Velk::Core::CCharString name;
    IConstAction* action = nullptr;
};

} // namespace Velk::DataModel::Objects
