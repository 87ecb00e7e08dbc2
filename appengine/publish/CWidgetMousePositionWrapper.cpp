#include "appengine/publish/CWidgetMousePositionWrapper.h"

#include "platform/win32/WinUser.h"

namespace Velk::AppEngine {

using Velk::Core::C2DPoint;

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(Velk::GUI::IWidgetBase& widget, double scale)
    // A zero or NaN scale would publish infinities: it counts as 1 too.
    : m_scale(scale > 0.0 ? scale : 1.0)
    , m_listener(this, &CWidgetMousePositionWrapper::OnMouseMove)
    , m_widget(&widget)
    , m_provider(widget.GetMouseMoveEvents())
{
    if (m_provider)
        m_provider->AddListener(&m_listener);
}

void CWidgetMousePositionWrapper::Stop()
{
    if (m_provider)
        m_provider->RemoveListener(&m_listener);
    m_provider = nullptr;
    m_widget = nullptr;
}

void CWidgetMousePositionWrapper::OnMouseMove(const C2DPoint& point)
{
    const bool xChanged = point.x != m_position.x;
    const bool yChanged = point.y != m_position.y;
    m_position = point;
    if (xChanged)
        m_xChanged.Notify();
    if (yChanged)
        m_yChanged.Notify();
}

C2DPoint CWidgetMousePositionWrapper::GetScreenPosition() const
{
    if (!m_widget)
        return m_position;
    const C2DPoint origin = m_widget->GetPositionInRoot();
    Velk::GUI::IWidget* parent = m_widget->GetParentWidget();
    HWND window = parent ? parent->GetHandle() : nullptr;
    if (!window)
        window = m_widget->GetOwnerHandle();
    POINT screen {origin.x, origin.y};
    if (window)
        ClientToScreen(window, &screen);
    return C2DPoint(screen.x + m_position.x, screen.y + m_position.y);
}

} // namespace Velk::AppEngine
