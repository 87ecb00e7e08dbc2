#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/TModelObjectRef.h"

#include <string>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine::GUIActions {

// Shows the framework's message box with up to four buttons; the pressed
// button (or the close button when the box is closed) goes into a
// parameter and runs that button's action.
class CShowMessageBoxAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string labels[4];
        std::string actionIds[4];
        int buttonCount = 0;
        int closeButton = -1;
        int style = 1; // 0 none, 1 information, 2 error, 3 warning
        int timeout = -1;
        std::string resultParamId;
        std::string title;
        std::string message;
    };

    explicit CShowMessageBoxAction(SSettings settings);
    ~CShowMessageBoxAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

    const SSettings& GetSettings() const { return m_settings; }

private:
    SSettings m_settings;
    // Looked up after the box (see TModelObjectRef).
    TModelObjectRef<Velk::DataModel::Objects::IConstAction> m_actions[4];
    TModelObjectRef<IWritableParam> m_resultParam;
    COnceLog m_refusals;
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CShowMessageBoxActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
    static CShowMessageBoxAction::SSettings ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes);
};

} // namespace Velk::AppEngine::GUIActions
