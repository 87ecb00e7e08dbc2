#pragma once

// The curve-over-time colour map: a scrolling history of a model curve, one
// coloured line per sampling, refreshed by a timer of the skin.
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CGUICurveOverTimeColorMapDrawer.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CCurveOverTimeParts
{
    CCurveOverTimeParts(Velk::System::ITimerProvider* timers,
                        Velk::DataModel::Objects::IConstCaptureCurveObject* curve,
                        Velk::System::IPerformanceClock* clock)
        : viewer(curve), drawer(viewer, clock), refresh(timers, drawer)
    {
    }
    Velk::DataModel::Controls::CCurveViewer viewer;
    CGUICurveOverTimeColorMapDrawer drawer;
    // Stops before the drawer goes.
    CCurveOverTimeRefreshTimer refresh;
};

class CGUICurveOverTimeColorMap : public TPlotWidget<CCurveOverTimeParts>
{
public:
    // The timers are not owned; the stopwatch runs on the clock given, else
    // on the performance counter. Refreshes every 50 ms.
    CGUICurveOverTimeColorMap(Velk::System::ITimerProvider* timers,
                              Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr,
                              Velk::System::IPerformanceClock* clock = nullptr);
    ~CGUICurveOverTimeColorMap() override;

    Velk::DataModel::Controls::CCurveViewer& GetCurveViewer() { return m_parts.viewer; }
    void SetRefreshPeriod(int milliseconds) { m_parts.refresh.SetRefreshPeriod(milliseconds); }
    int GetRefreshPeriod() const { return m_parts.refresh.GetRefreshPeriod(); }
    // The curve's x axis under "y_", its values under "z_", "orientation",
    // "duration_ms", "paused" and "sample_rate"; the builder sets the colours.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);
};

} // namespace Velk::DataModel::GUIWidgets
