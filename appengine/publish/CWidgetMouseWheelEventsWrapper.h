#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

// One "up" or "down" event per wheel step over a widget. The widget is not
// owned (see CWidgetKeyEventsWrapper about Stop).
class CWidgetMouseWheelEventsWrapper
{
public:
    explicit CWidgetMouseWheelEventsWrapper(Velk::GUI::IWidgetBase& widget);
    CWidgetMouseWheelEventsWrapper(const CWidgetMouseWheelEventsWrapper&) = delete;
    CWidgetMouseWheelEventsWrapper& operator=(const CWidgetMouseWheelEventsWrapper&) = delete;
    ~CWidgetMouseWheelEventsWrapper() = default;

    Velk::Core::IEventProvider& GetUpProvider() { return m_up; }
    Velk::Core::IEventProvider& GetDownProvider() { return m_down; }

    void Stop();

private:
    void OnWheel(const Velk::GUI::IMouseWheelEvent& event);

    Velk::Core::CEventProvider m_up;
    Velk::Core::CEventProvider m_down;
    Velk::Core::TArgCommand<CWidgetMouseWheelEventsWrapper, const Velk::GUI::IMouseWheelEvent&> m_listener;
    Velk::GUI::IWidgetBase* m_widget;
    Velk::GUI::WheelArgProvider* m_provider;
};

} // namespace Velk::AppEngine
