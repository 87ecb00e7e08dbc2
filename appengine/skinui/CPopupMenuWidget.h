#pragma once

#include "datamodel/capture/CCapture.h"
#include "datamodel/links/IDisconnect.h"
#include "gui/core/IWidget.h"
#include "gui/windows/Menus.h"

#include <memory>

namespace Velk::AppEngine {

// The object of a skin's popup menu: the native menu, the capture state
// that the opening publishes, and the parent the menu pops up over (one
// of three kinds, recorded when the skin opens its widgets).
class CPopupMenuWidget : public virtual Velk::GUI::IChildCreate, public virtual Velk::Core::IDisconnect
{
public:
    CPopupMenuWidget() = default;
    ~CPopupMenuWidget() override = default;
    CPopupMenuWidget(const CPopupMenuWidget&) = delete;
    CPopupMenuWidget& operator=(const CPopupMenuWidget&) = delete;

    bool CreateInWindow(Velk::GUI::IWindow* window) override;
    bool CreateUnder(Velk::GUI::IWidget* parent) override;
    bool CreateInLightWidget(Velk::GUI::ILightWidget* lightParent) override;
    // Lets go of the parent and of what the items listen to; the menu shows
    // no more. The skin model destroys the object afterwards.
    void Disconnect() override;

    // Shows the menu at the mouse over the window of the recorded parent and
    // runs the chosen item; nothing without a parent.
    void Popup();

    Velk::GUI::CPopupMenu& GetMenu() { return m_menu; }
    Velk::Core::IEventProvider* GetItemSelectedEvent() { return m_menu.GetChosenEvent(); }
    Velk::Core::CCapture& GetCapture() { return m_capture; }

private:
    Velk::GUI::CPopupMenu m_menu;
    Velk::Core::CCapture m_capture;
    Velk::GUI::IWindow* m_window = nullptr;
    Velk::GUI::IWidget* m_widget = nullptr;
    Velk::GUI::ILightWidget* m_lightWidget = nullptr;
    // Expires with the object: a menu loop that returns after the skin went
    // touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Velk::AppEngine
