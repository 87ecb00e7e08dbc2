#pragma once

#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "datamodel/values/CProductInfo.h"
#include "gui/core/CWidgetBase.h"
#include "gui/windows/WindowClasses.h"

namespace Velk::AppEngine {

// The application's about box, drawn by a skin: every creation of the
// window loads the about skin into a skin widget inside the window's widget
// with the product's texts as constants ("SOFTWARE_NAME", ...), and offers
// the skin the action "CloseWindow". The window follows the skin's size.
// GUI thread only.
class CGUISkinAboutDialog : public Velk::GUI::CGenericWindow
{
public:
    CGUISkinAboutDialog(const char* skinPath, double zoom);
    ~CGUISkinAboutDialog() override;
    CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
    CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;

    // Name, comment, version and notice are copied.
    void SetProductInfo(const Velk::DataModel::Objects::IConstProductInfo& info);
    // A constant of the about skin; before the window is created.
    void DeclareConstant(const char* name, const char* value);

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_eventsTarget; }

    // The window-created step: false when the skin did not load or had no
    // widget to live in.
    bool OnWindowCreated(const Velk::GUI::IWindowCreateEvent& event);

    CGUISkinWidget& GetSkinWidget() { return m_skinWidget; }
    const Velk::DataModel::Objects::CProductInfo& GetProductInfo() const { return m_productInfo; }

    // The identifier of the close action in the about skin.
    static constexpr const char* kCloseActionId = "CloseWindow";

private:
    class CEventsTarget : public Velk::GUI::CWidgetEventsTarget
    {
    public:
        explicit CEventsTarget(CGUISkinAboutDialog& dialog) : m_dialog(dialog) {}
        bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override { return m_dialog.OnWindowCreated(event); }
        bool ForwardCreate(const Velk::GUI::IWindowCreateEvent& event) { return CWidgetEventsTarget::OnCreate(event); }

    private:
        CGUISkinAboutDialog& m_dialog;
    };

    // The widget the skin widget lives in: the one the window holds, else
    // the window's own client.
    Velk::GUI::IWidget* GetWindowWidget();
    void FollowSkinSize();

    CEventsTarget m_eventsTarget;
    Velk::Core::CCharString m_skinPath;
    double m_zoom;
    Velk::DataModel::Objects::CProductInfo m_productInfo;
    Velk::Core::TCommand<CGUISkinAboutDialog> m_sizeFollower;
    CGUISkinWidget m_skinWidget;
};

} // namespace Velk::AppEngine
