#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/geometry/C2DPoint.h"
#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

// The last mouse position over a widget, in the widget divided by the pixel
// scale factor and on the screen in device pixels. The widget is not owned
// (see CWidgetKeyEventsWrapper about Stop).
class CWidgetMousePositionWrapper
{
public:
    // A negative scale counts as 1.
    CWidgetMousePositionWrapper(Velk::GUI::IWidgetBase& widget, double scale);
    CWidgetMousePositionWrapper(const CWidgetMousePositionWrapper&) = delete;
    CWidgetMousePositionWrapper& operator=(const CWidgetMousePositionWrapper&) = delete;
    ~CWidgetMousePositionWrapper() = default;

    double GetX() const { return m_position.x / m_scale; }
    double GetY() const { return m_position.y / m_scale; }
    // The widget's origin on the screen plus the stored point.
    double GetScreenX() const { return GetScreenPosition().x; }
    double GetScreenY() const { return GetScreenPosition().y; }
    Velk::Core::IEventProvider& GetXChangedProvider() { return m_xChanged; }
    Velk::Core::IEventProvider& GetYChangedProvider() { return m_yChanged; }
    double GetScale() const { return m_scale; }

    void Stop();

private:
    void OnMouseMove(const Velk::Core::C2DPoint& point);
    Velk::Core::C2DPoint GetScreenPosition() const;

    Velk::Core::CEventProvider m_xChanged;
    Velk::Core::CEventProvider m_yChanged;
    double m_scale;
    Velk::Core::TArgCommand<CWidgetMousePositionWrapper, const Velk::Core::C2DPoint&> m_listener;
    Velk::Core::C2DPoint m_position {0, 0};
    Velk::GUI::IWidgetBase* m_widget;
    Velk::GUI::PointArgProvider* m_provider;
};

} // namespace Velk::AppEngine
