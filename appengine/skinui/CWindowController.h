#pragma once

#include "appengine/skinwidget/CWidgetOpenList.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/events/TIReturnCommand.h"
#include "datamodel/links/IDisconnect.h"

#include <string>

namespace Velk::GUI {
class IWindow;
}

namespace Velk::AppEngine {

class ISkinModel;

// What a skin window element keeps beside its window: the content's open
// list (run when the window is first shown), the shown wish that the skin's
// model reads and writes, the modal flag, and the requested screen position
// (kUnset on an axis: centred). The skin model owns it; it holds the window
// by pointer until Disconnect. GUI thread only.
class CWindowController : public virtual Velk::Core::IDisconnect
{
public:
    // 2^53: "no position asked for".
    static constexpr double kUnset = 9007199254740992.0;

    explicit CWindowController(Velk::GUI::IWindow* window);
    ~CWindowController() override;
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;

    Velk::GUI::IWindow* GetWindow() const { return m_window; }
    CWidgetOpenList& GetOpenList() { return m_openList; }

    bool IsVisible() const;
    void SetVisible(bool show);
    bool IsModal() const { return m_modal; }
    void SetModal(bool modal);
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    void SetX(double x);
    void SetY(double y);
    void SetResetPositionOnClose(bool reset) { m_resetPositionOnClose = reset; }
    bool GetResetPositionOnClose() const { return m_resetPositionOnClose; }
    bool IsOpened() const { return m_opened; }
    bool MayOpen() const { return m_mayOpen; }

    // Moves the window to the stored position when it is open and shown;
    // false (nothing moved) otherwise.
    bool ApplyStoredPosition();
    // Centres first when an axis is unset; the result stays on the screen.
    void MoveWindowToStoredPosition();

    // The command the enclosing skin (or window) runs when it opens: from
    // then on the window may open, and it does when it is to be shown.
    // Owned by the caller.
    Velk::Core::TIReturnCommand<bool>* CreateOpenCommand();
    bool Open();

    Velk::Core::IEventProvider& GetXChangedEvent() { return m_xChanged; }
    Velk::Core::IEventProvider& GetYChangedEvent() { return m_yChanged; }
    Velk::Core::IEventProvider& GetVisibilityChangedEvent() { return m_visibilityChanged; }

    // IDisconnect
    void Disconnect() override;

    // The controller of the window element <id> of a skin model, while both
    // live (for tools that show one window of a skin).
    void SetIdentifier(const ISkinModel* model, const char* id);
    static CWindowController* Find(const ISkinModel* model, const char* id);

private:
    void OnMoved();
    void OnShownChanged();
    void OnClosed();
    void ResetPositions();

    Velk::GUI::IWindow* m_window;
    CWidgetOpenList m_openList;
    double m_x = kUnset;
    double m_y = kUnset;
    bool m_resetPositionOnClose = false;
    bool m_modal = false;
    bool m_mayOpen = false;
    bool m_opened = false;
    bool m_notifyVisibility = true;
    bool m_centring = false;
    Velk::Core::CEventProvider m_xChanged;
    Velk::Core::CEventProvider m_yChanged;
    Velk::Core::CEventProvider m_visibilityChanged;
    Velk::Core::TCommand<CWindowController> m_movedCommand;
    Velk::Core::TCommand<CWindowController> m_shownCommand;
    Velk::Core::TCommand<CWindowController> m_closedCommand;
    const ISkinModel* m_model = nullptr;
    std::string m_id;
};

} // namespace Velk::AppEngine
