#include "appengine/publish/CWidgetMouseButtonsState.h"

#include "gui/core/Events.h"

namespace Velk::AppEngine {

CWidgetMouseButtonsState::CWidgetMouseButtonsState(Velk::GUI::IWidgetBase& widget)
    : m_listener(this, &CWidgetMouseButtonsState::OnMouseButton)
    , m_reset(this, &CWidgetMouseButtonsState::OnMouseOverChanged)
    , m_widget(&widget)
    , m_buttons(widget.GetMouseButtonEvents())
    , m_enterLeave(widget.GetMouseEnterLeaveEvent())
{
    if (m_buttons)
        m_buttons->AddListener(&m_listener);
    if (m_enterLeave)
        m_enterLeave->AddListener(&m_reset);
}

void CWidgetMouseButtonsState::Stop()
{
    if (m_buttons)
        m_buttons->RemoveListener(&m_listener);
    if (m_enterLeave)
        m_enterLeave->RemoveListener(&m_reset);
    m_buttons = nullptr;
    m_enterLeave = nullptr;
    m_widget = nullptr;
}

void CWidgetMouseButtonsState::OnMouseButton(const Velk::GUI::IMouseEvent& event)
{
    const int32_t state = (event.IsButtonDown(Velk::GUI::kButtonLeft) ? 1 : 0) +
                          (event.IsButtonDown(Velk::GUI::kButtonRight) ? 2 : 0) +
                          (event.IsButtonDown(Velk::GUI::kButtonMiddle) ? 4 : 0);
    if (state == m_state)
        return;
    m_state = state;
    m_stateChanged.Notify();
}

void CWidgetMouseButtonsState::OnMouseOverChanged()
{
    // A widget that holds the capture still reports the release.
    if (!m_widget || m_widget->IsMouseOver() || m_widget->HasMouseCapture())
        return;
    if (m_state == 0)
        return;
    m_state = 0;
    m_stateChanged.Notify();
}

} // namespace Velk::AppEngine
