#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/TModelObjectRef.h"
#include "gui/dialogs/CFileDialog.h"

#include <string>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::GUI {
class IWidget;
}

namespace Velk::AppEngine::GUIActions {

// Edits the colour parameters "<color_id>.r", ".g" and ".b" (0 to 1) with
// the system colour dialog, live, and puts them back on cancel.
class CLaunchColorDialogAction : public CBaseCustomAction
{
public:
    class CColorCallback : public Velk::GUI::Dialogs::IColorDialogCallback
    {
    public:
        void OnColor(const Velk::Graphics::CColor3& color) override;
        // Looked up at each colour: the dialog is modal, they may go meanwhile.
        TModelObjectRef<IWritableParam> r;
        TModelObjectRef<IWritableParam> g;
        TModelObjectRef<IWritableParam> b;
    };

    explicit CLaunchColorDialogAction(std::string colorId);
    ~CLaunchColorDialogAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

    // The dialog's bytes for a parameter value.
    static uint8_t ToByte(double value);

private:
    CColorCallback m_callback;
    std::string m_colorId;
    TModelObjectRef<Velk::GUI::IWidget> m_widget;
    TModelObjectRef<Velk::DataModel::Objects::IConstAction> m_beginCapture;
    TModelObjectRef<Velk::DataModel::Objects::IConstAction> m_endCapture;
    bool m_busy = false;
};

class CLaunchColorDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchColorDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
