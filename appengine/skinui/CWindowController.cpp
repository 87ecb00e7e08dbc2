#include "appengine/skinui/CWindowController.h"

#include "gui/windows/CWindow.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/IWindow.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace Velk::AppEngine {

namespace {

// The live controllers that carry an identifier.
std::list<CWindowController*>& Registry()
{
    static std::list<CWindowController*> s_registry;
    return s_registry;
}

int32_t RoundHalfAwayFromZero(double value)
{
    const double rounded = value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    return int32_t(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

bool IsSet(double value)
{
    return value < CWindowController::kUnset;
}

class COpenCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit COpenCommand(CWindowController* controller) : m_controller(controller) {}
    bool Execute() override { return m_controller->Open(); }

private:
    CWindowController* m_controller;
};

} // namespace

CWindowController::CWindowController(Velk::GUI::IWindow* window)
    : m_window(window)
    , m_movedCommand(this, &CWindowController::OnMoved)
    , m_shownCommand(this, &CWindowController::OnShownChanged)
    , m_closedCommand(this, &CWindowController::OnClosed)
{
    // The content opens when the window is first shown.
    m_openList.SetOpen(false);
    if (!m_window)
        return;
    m_window->GetMovedEvent()->AddListener(&m_movedCommand);
    m_window->GetShownChangedEvent()->AddListener(&m_shownCommand);
    m_window->GetWindowDestroyedEvent()->AddListener(&m_closedCommand);
    // Closing a skin window hides it: the skin can show it again.
    if (auto* root = dynamic_cast<Velk::GUI::CWindowRoot*>(m_window))
        root->SetHideOnClose(true);
}

CWindowController::~CWindowController()
{
    Disconnect();
    Registry().remove(this);
}

void CWindowController::Disconnect()
{
    if (!m_window)
        return;
    m_window->GetMovedEvent()->RemoveListener(&m_movedCommand);
    m_window->GetShownChangedEvent()->RemoveListener(&m_shownCommand);
    m_window->GetWindowDestroyedEvent()->RemoveListener(&m_closedCommand);
    m_window = nullptr;
    m_openList.Clear();
}

void CWindowController::SetIdentifier(const ISkinModel* model, const char* id)
{
    m_model = model;
    m_id = id ? id : "";
    Registry().remove(this);
    if (model && !m_id.empty())
        Registry().push_back(this);
}

CWindowController* CWindowController::Find(const ISkinModel* model, const char* id)
{
    if (!id)
        return nullptr;
    for (CWindowController* controller : Registry())
        if (controller->m_model == model && controller->m_id == id)
            return controller;
    return nullptr;
}

Velk::Core::TIReturnCommand<bool>* CWindowController::CreateOpenCommand()
{
    return new COpenCommand(this);
}

bool CWindowController::Open()
{
    m_mayOpen = true;
    if (!m_window)
        return true;
    SetVisible(m_window->IsShown());
    // A window that stays hidden opens when it is first shown.
    return !m_window->IsShown() || m_window->GetHandle() != nullptr;
}

bool CWindowController::IsVisible() const
{
    return m_window && m_window->IsShown();
}

void CWindowController::SetVisible(bool show)
{
    if (!m_window)
        return;
    // Only a window that was shown forgets its position when hidden: the
    // position a hidden window was given waits for its first show.
    const bool wasShown = m_window->IsShown();
    if (show && m_mayOpen) {
        if (!m_window->GetHandle()) {
            m_notifyVisibility = false;
            m_window->Show(false);
            m_notifyVisibility = true;
        }
        m_openList.SetOpen(true);
        m_openList.Execute();
        if (m_window->GetHandle()) {
            m_opened = true;
            MoveWindowToStoredPosition();
        }
    }
    if (m_window->GetHandle())
        m_window->SetModal(show && m_modal);
    m_window->Show(show);
    if (!show && wasShown && m_resetPositionOnClose)
        ResetPositions();
}

void CWindowController::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (m_window && m_window->GetHandle())
        m_window->SetModal(modal && m_window->IsShown());
}

void CWindowController::SetX(double x)
{
    if (x == m_x)
        return;
    m_x = x;
    ApplyStoredPosition();
    m_xChanged.Notify();
}

void CWindowController::SetY(double y)
{
    if (y == m_y)
        return;
    m_y = y;
    ApplyStoredPosition();
    m_yChanged.Notify();
}

bool CWindowController::ApplyStoredPosition()
{
    if (!m_window || !m_opened || !m_window->GetHandle() || !m_window->IsShown())
        return false;
    MoveWindowToStoredPosition();
    return true;
}

void CWindowController::MoveWindowToStoredPosition()
{
    if (!m_window)
        return;
    HWND handle = m_window->GetHandle();
    if (!handle)
        return;
    // Centring reports a move of its own: the stored values are read first.
    const double storedX = m_x, storedY = m_y;
    if (!IsSet(storedX) || !IsSet(storedY)) {
        m_centring = true;
        Velk::GUI::Win32::CenterWindow(handle, m_window->GetOwnerHandle());
        m_centring = false;
    }
    RECT rect{};
    if (!GetWindowRect(handle, &rect))
        return;
    int32_t x = rect.left, y = rect.top;
    if (IsSet(storedX))
        x = RoundHalfAwayFromZero(storedX);
    if (IsSet(storedY))
        y = RoundHalfAwayFromZero(storedY);
    // Positions come from saved states and other screens: the window is
    // brought onto this screen before it moves.
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int32_t right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int32_t bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (right > left && bottom > top) {
        x = std::max(left, std::min(x, right - width));
        y = std::max(top, std::min(y, bottom - height));
    }
    if (x != rect.left || y != rect.top)
        SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowController::OnMoved()
{
    if (!m_window || !m_opened || m_centring || !m_window->GetHandle())
        return;
    RECT rect{};
    if (!GetWindowRect(m_window->GetHandle(), &rect))
        return;
    if (double(rect.left) != m_x) {
        m_x = rect.left;
        m_xChanged.Notify();
    }
    if (double(rect.top) != m_y) {
        m_y = rect.top;
        m_yChanged.Notify();
    }
}

void CWindowController::OnShownChanged()
{
    if (m_window && !m_window->IsShown() && m_resetPositionOnClose)
        ResetPositions();
    if (m_notifyVisibility)
        m_visibilityChanged.Notify();
}

void CWindowController::OnClosed()
{
    m_openList.Close();
    m_openList.SetOpen(false);
    m_mayOpen = false;
    m_opened = false;
}

void CWindowController::ResetPositions()
{
    if (m_x != kUnset) {
        m_x = kUnset;
        m_xChanged.Notify();
    }
    if (m_y != kUnset) {
        m_y = kUnset;
        m_yChanged.Notify();
    }
}

} // namespace Velk::AppEngine
