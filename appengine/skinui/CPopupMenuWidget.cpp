#include "appengine/skinui/CPopupMenuWidget.h"

#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/IWindow.h"
#include "widgets/buttons/ModalLoopGuard.h"

namespace Velk::AppEngine {

bool CPopupMenuWidget::CreateInWindow(Velk::GUI::IWindow* window)
{
    m_window = window;
    m_widget = nullptr;
    m_lightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateUnder(Velk::GUI::IWidget* parent)
{
    m_window = nullptr;
    m_widget = parent;
    m_lightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInLightWidget(Velk::GUI::ILightWidget* lightParent)
{
    m_window = nullptr;
    m_widget = nullptr;
    m_lightWidget = lightParent;
    return true;
}

void CPopupMenuWidget::Disconnect()
{
    m_window = nullptr;
    m_widget = nullptr;
    m_lightWidget = nullptr;
    // The items may show actions and sub-menus that other owners destroy
    // before this menu goes.
    m_menu.StopListening(true);
}

void CPopupMenuWidget::Popup()
{
    m_capture.BeginCapture();
    HWND owner = nullptr;
    if (m_window)
        owner = m_window->GetHandle();
    else if (m_widget)
        owner = m_widget->GetHandle();
    else if (m_lightWidget) {
        Velk::GUI::IWidget* host = m_lightWidget->GetParentWidget();
        owner = host ? host->GetHandle() : m_lightWidget->GetOwnerHandle();
    }
    if (owner) {
        const std::weak_ptr<bool> alive = m_alive;
        {
            // The skin must outlive the menu's loop: nothing unloads under it.
            const Velk::DataModel::GUIWidgets::CModalLoopGuard guard;
            m_menu.Track(owner, Velk::GUI::GetMouseScreenPosition());
        }
        if (alive.expired())
            return;
    }
    m_capture.EndCapture();
}

} // namespace Velk::AppEngine
