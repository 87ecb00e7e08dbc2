#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TCommand.h"
#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

// The mouse buttons held over a widget: 1 left + 2 right + 4 middle. Leaving
// the widget without holding the capture clears it. The widget is not owned
// (see CWidgetKeyEventsWrapper about Stop).
class CWidgetMouseButtonsState
{
public:
    explicit CWidgetMouseButtonsState(Velk::GUI::IWidgetBase& widget);
    CWidgetMouseButtonsState(const CWidgetMouseButtonsState&) = delete;
    CWidgetMouseButtonsState& operator=(const CWidgetMouseButtonsState&) = delete;
    ~CWidgetMouseButtonsState() = default;

    int32_t GetState() const { return m_state; }
    Velk::Core::IEventProvider& GetStateChangedProvider() { return m_stateChanged; }

    void Stop();

private:
    void OnMouseButton(const Velk::GUI::IMouseEvent& event);
    void OnMouseOverChanged();

    Velk::Core::CEventProvider m_stateChanged;
    Velk::Core::TArgCommand<CWidgetMouseButtonsState, const Velk::GUI::IMouseEvent&> m_listener;
    Velk::Core::TCommand<CWidgetMouseButtonsState> m_reset;
    Velk::GUI::IWidgetBase* m_widget;
    Velk::GUI::MouseArgProvider* m_buttons;
    Velk::Core::IEventProvider* m_enterLeave;
    int32_t m_state = 0;
};

} // namespace Velk::AppEngine
