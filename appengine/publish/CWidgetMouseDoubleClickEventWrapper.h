#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

// One event per double click on a widget. The widget is not owned (see
// CWidgetKeyEventsWrapper about Stop).
class CWidgetMouseDoubleClickEventWrapper
{
public:
    explicit CWidgetMouseDoubleClickEventWrapper(Velk::GUI::IWidgetBase& widget);
    CWidgetMouseDoubleClickEventWrapper(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    CWidgetMouseDoubleClickEventWrapper& operator=(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    ~CWidgetMouseDoubleClickEventWrapper() = default;

    Velk::Core::IEventProvider& GetEventProvider() { return m_event; }

    void Stop();

private:
    void OnDoubleClick(const Velk::GUI::IMouseEvent&) { m_event.Notify(); }

    Velk::Core::CEventProvider m_event;
    Velk::Core::TArgCommand<CWidgetMouseDoubleClickEventWrapper, const Velk::GUI::IMouseEvent&> m_listener;
    Velk::GUI::IWidgetBase* m_widget;
    Velk::GUI::MouseArgProvider* m_provider;
};

} // namespace Velk::AppEngine
