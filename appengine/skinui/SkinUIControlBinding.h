#pragma once

// Deferred connections of skin controls: an element names the object its
// control shows by identifier, and the object may be declared later in the
// skin, so the connection waits in the model factory's link list until the
// model is built. The skin UI drops every such binding when it disconnects.
#include "appengine/factory/TConnectCommand.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"

#include <string>

namespace Velk::AppEngine {

// Connects a control by reference when the skin is linked, then follows the
// identifier: a collection item or a sub-skin's object that goes is let go
// of (the control shows nothing) while it still lives, and one made again
// under the name is taken.
template <class TControl, class TObject>
class TFollowedConnectCommand : public TConnectByRefCommand<TControl, TObject>
{
public:
    TFollowedConnectCommand(const IConstAppObjectsDictionary* model, TControl* control, const char* identifier,
                            std::shared_ptr<CDeferredWatch> watch)
        : TConnectByRefCommand<TControl, TObject>(model, control, &Velk::Core::TIConnect<TObject>::Connect,
                                                  identifier)
        , m_model(model)
        , m_control(control)
        , m_watch(std::move(watch))
    {
    }
    bool Execute() override
    {
        const bool connected = TConnectByRefCommand<TControl, TObject>::Execute();
        if (connected && m_watch && m_model && m_control)
            m_watch->Start(*m_model, {this->GetIdentifier()},
                           [control = m_control](const std::string&, Velk::Runtime::IDynamicObject* object) {
                               control->Connect(AsTypedObject<TObject>(object));
                           });
        return connected;
    }

private:
    const IConstAppObjectsDictionary* m_model;
    TControl* m_control;
    std::shared_ptr<CDeferredWatch> m_watch;
};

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
    ISkinUI* skinUI = GetSkinUI();
    // Followed only where the skin stops the watch when it disconnects.
    auto watch = skinUI && identifier ? std::make_shared<CDeferredWatch>() : nullptr;
    AddLinkCommand(new TFollowedConnectCommand<TControl, TObject>(&GetModelFactory().GetObjectsDictionary(), &control,
                                                                  identifier, watch));
    if (skinUI) {
        if (watch)
            skinUI->AddDisconnectCommand(new CStopWatchCommand(watch));
        skinUI->AddDisconnectCommand(
            new Velk::Core::TCommand<Velk::Core::IDisconnect>(&control, &Velk::Core::IDisconnect::Disconnect));
    }
}

} // namespace Velk::AppEngine
