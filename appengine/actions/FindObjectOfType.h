#pragma once

#include "appengine/factory/ICustomAction.h"
#include "core/containers/CCharString.h"
#include "core/runtime/IDynamicObject.h"
#include "core/serialization/IMessageLog.h"

namespace Velk::AppEngine {

// Reports a look-up failure of a custom action (no kind word: the object
// does not exist).
inline void ReportActionLookupFailure(Velk::Core::IMessageLog* log, const char* identifier, const char* kind)
{
    if (!log)
        return;
    Velk::Core::CCharString text(identifier ? identifier : "");
    if (kind) {
        text.Append(": Unknown ");
        text.Append(kind);
        text.Append(" identifier (wrong object type).");
    } else {
        text.Append(": Unknown identifier (object does not exist).");
    }
    log->Log(0, text.GetString(), 0);
}

// The object of an identifier, asked for the interface of the given id;
// failures are logged when there is a log (the kind word only words the
// message).
template <class TInterface>
TInterface* FindObjectOfType(IAppModelConnect& connection, const char* identifier, Velk::Core::IMessageLog* log,
                             const char* interfaceId, const char* kind)
{
    Velk::Runtime::IDynamicObject* object = identifier ? connection.GetObject(identifier) : nullptr;
    if (!object) {
        ReportActionLookupFailure(log, identifier, nullptr);
        return nullptr;
    }
    auto* typed = static_cast<TInterface*>(object->GetInterface(interfaceId));
    if (!typed)
        ReportActionLookupFailure(log, identifier, kind);
    return typed;
}

// Whether the identifier names an object; a missing one is logged.
inline Velk::Runtime::IDynamicObject* FindExistingObject(IAppModelConnect& connection, const char* identifier,
                                                         Velk::Core::IMessageLog* log)
{
    Velk::Runtime::IDynamicObject* object = identifier ? connection.GetObject(identifier) : nullptr;
    if (!object)
        ReportActionLookupFailure(log, identifier, nullptr);
    return object;
}

} // namespace Velk::AppEngine
