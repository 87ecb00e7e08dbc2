#pragma once

// Deferred connections of skin controls: an element names the object its
// control shows by identifier, and the object may be declared later in the
// skin, so the connection waits in the model factory's link list until the
// model is built. The skin UI drops every such binding when it disconnects.
#include "appengine/factory/TConnectCommand.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"

#include <string>

namespace Velk::AppEngine {

template <class TObject, class TControl>
void CSkinUIElementsHandler::ConnectByRef(const char* attributeName, TControl& control, const Attributes& attributes,
                                          const char* prefix)
{
    const std::string start = prefix ? prefix : "";
    const char* identifier = nullptr;
    if (Velk::CoreUtilities::StringEquals(attributeName, "action_id")) {
        identifier = attributes.GetValue((start + "action").c_str());
        if (!identifier)
            identifier = attributes.GetValue((start + "action_id").c_str());
    } else {
        identifier = attributes.GetValue((start + (attributeName ? attributeName : "")).c_str());
    }
    AddLinkCommand(new TConnectByRefCommand<TControl, TObject>(&GetModelFactory().GetObjectsDictionary(), &control,
                                                               &Velk::Core::TIConnect<TObject>::Connect, identifier));
    if (ISkinUI* skinUI = GetSkinUI())
        skinUI->AddDisconnectCommand(
            new Velk::Core::TCommand<Velk::Core::IDisconnect>(&control, &Velk::Core::IDisconnect::Disconnect));
}

} // namespace Velk::AppEngine
