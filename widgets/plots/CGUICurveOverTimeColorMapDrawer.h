#pragma once

#include "core/system/CPreciseCPUWatch.h"
#include "widgets/plots/CColorMapGraphicsBase.h"
#include "graphics/bitmaps/CBitmap.h"

#include <array>
#include <memory>
#include <vector>

namespace Velk::Core {
class ICommand;
}

namespace Velk::System {
class IPerformanceClock;
class ITimerProvider;
} // namespace Velk::System

namespace Velk::DataModel::Controls {
class ICurveViewer;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a curve-over-time colour map: at every refresh it samples the
// curve of its viewer (not owned) along its x axis and writes the gradient's
// colours of the samples as new lines of a history image, as many lines as
// the stopwatch says have passed (the ones a late refresh skipped fade from
// the previous sampling to the new one). The image is a ring drawn in two
// parts, so that the newest line ends at the right edge (the bottom when
// vertical) and the history covers the last duration.
class CGUICurveOverTimeColorMapDrawer : public CColorMapGraphicsBase
{
public:
    // The stopwatch runs on the clock given (tests drive one), else on the
    // performance counter.
    explicit CGUICurveOverTimeColorMapDrawer(Velk::DataModel::Controls::ICurveViewer& viewer,
                                             Velk::System::IPerformanceClock* clock = nullptr);
    ~CGUICurveOverTimeColorMapDrawer() override;

    // 0: time runs across and the curve's x up; 1: time runs down and x
    // across. A change clears the history.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // Milliseconds that the whole history covers. A change clears it.
    void SetDuration(int milliseconds);
    int GetDuration() const { return m_durationMs; }
    // Pausing freezes the image; resuming clears it and starts again.
    void SetPaused(bool paused);
    bool IsPaused() const { return !m_running; }

    // The refresh timer's work: new lines for the time that passed.
    void Refresh();
    // Clears the history and restarts the stopwatch.
    void Reset();

    void Draw(Velk::Graphics::IDrawSurface& surface) override;

    // The newest line written, -1 when none; the cells across and down; the
    // history image (one pixel per cell, or none yet).
    int GetHead() const { return m_head; }
    const Velk::Core::C2DSize& GetCellGrid() const { return m_grid; }
    const Velk::Graphics::CDIBBitmap* GetHistoryImage() const { return m_history.get(); }

private:
    // A changed option clears the history.
    void SetAndRestart(int& field, int value);
    // Follows the size, the sample rate and the x axis' positions: the cell
    // grid and the history image, rescaled with its history.
    void FitGrid();
    void Advance();
    int LineCount(const Velk::Core::C2DSize& grid) const { return m_orientation == 0 ? grid.width : grid.height; }
    int SampleCount(const Velk::Core::C2DSize& grid) const { return m_orientation == 0 ? grid.height : grid.width; }
    // One cell at a line and a sample of the history, in the gradient's
    // colour of t, opaque.
    void WriteCell(const CCellRows& cells, int line, int sample, double t) const;

    Velk::DataModel::Controls::ICurveViewer& m_viewer;
    int m_orientation = 0;
    int m_durationMs = 5000;
    bool m_running = true;
    Velk::System::CPreciseCPUWatch m_watch;
    double m_consumedMs = 0.0;
    int m_head = -1;
    std::unique_ptr<Velk::Graphics::CDIBBitmap> m_history;
    Velk::Core::C2DSize m_grid;
    // Which half of each pair holds the newest sampling.
    int m_bufferIndex = 0;
    std::vector<std::array<double, 2>> m_samples;
};

// The periodic refresh of a curve-over-time map on the skin's timers: one
// timer whose command the provider deletes when it stops.
class CCurveOverTimeRefreshTimer
{
public:
    static constexpr int kDefaultPeriodMs = 50;

    // Nothing runs until a period is set.
    CCurveOverTimeRefreshTimer(Velk::System::ITimerProvider* timers, CGUICurveOverTimeColorMapDrawer& drawer);
    CCurveOverTimeRefreshTimer(const CCurveOverTimeRefreshTimer&) = delete;
    CCurveOverTimeRefreshTimer& operator=(const CCurveOverTimeRefreshTimer&) = delete;
    ~CCurveOverTimeRefreshTimer();

    // A new period restarts the timer.
    void SetRefreshPeriod(int milliseconds);
    int GetRefreshPeriod() const { return m_periodMs; }

private:
    void Stop();

    Velk::System::ITimerProvider* m_timers;
    CGUICurveOverTimeColorMapDrawer& m_drawer;
    Velk::Core::ICommand* m_command = nullptr;
    int m_periodMs = 0;
};

} // namespace Velk::DataModel::GUIWidgets
