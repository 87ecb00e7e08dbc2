#include "appengine/publish/CWidgetMouseWheelEventsWrapper.h"

#include "gui/core/Events.h"

namespace Velk::AppEngine {

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(Velk::GUI::IWidgetBase& widget)
    : m_listener(this, &CWidgetMouseWheelEventsWrapper::OnWheel)
    , m_widget(&widget)
    , m_provider(widget.GetMouseWheelEvents())
{
    if (m_provider)
        m_provider->AddListener(&m_listener);
}

void CWidgetMouseWheelEventsWrapper::Stop()
{
    if (m_provider)
        m_provider->RemoveListener(&m_listener);
    m_provider = nullptr;
    m_widget = nullptr;
}

void CWidgetMouseWheelEventsWrapper::OnWheel(const Velk::GUI::IMouseWheelEvent& event)
{
    const int32_t steps = event.GetDelta();
    for (int32_t i = 0; i < steps; ++i)
        m_up.Notify();
    for (int32_t i = 0; i > steps; --i)
        m_down.Notify();
}

} // namespace Velk::AppEngine
