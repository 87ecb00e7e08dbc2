#include "widgets/plots/CGUICurveOverTimeColorMapDrawer.h"

#include "core/events/TCommand.h"
#include "core/system/ITimerProvider.h"
#include "widgets/controls/IFunctionViewers.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Velk::DataModel::Controls::ICurveViewer& viewer,
                                                                 Velk::System::IPerformanceClock* clock)
    : CColorMapGraphicsBase(viewer.GetXConfig(), viewer.GetYConfig())
    , m_viewer(viewer)
    , m_watch(clock)
{
    NotifyExtraPixelsOn(m_viewer.GetZoomChangedEvent());
    Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer() = default;

void CGUICurveOverTimeColorMapDrawer::SetOrientation(int orientation)
{
    SetAndRestart(m_orientation, orientation);
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int milliseconds)
{
    SetAndRestart(m_durationMs, milliseconds);
}

void CGUICurveOverTimeColorMapDrawer::SetAndRestart(int& field, int value)
{
    if (value == field)
        return;
    field = value;
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
    if (paused != m_running)
        return;
    m_running = !paused;
    if (!paused)
        Reset();
}

void CGUICurveOverTimeColorMapDrawer::Reset()
{
    if (m_history && m_history->GetPixels())
        m_history->Clear();
    std::fill(m_samples.begin(), m_samples.end(), std::array<double, 2>{0.0, 0.0});
    m_bufferIndex = 0;
    m_consumedMs = 0.0;
    m_head = -1;
    m_watch.Start();
}

void CGUICurveOverTimeColorMapDrawer::Refresh()
{
    if (!m_running)
        return;
    FitGrid();
    if (m_grid.width > 1 && m_grid.height > 1 && m_durationMs > 0) {
        Advance();
        InvalidateAll();
    }
}

void CGUICurveOverTimeColorMapDrawer::FitGrid()
{
    const C2DSize& size = GetCurrentSize();
    C2DSize grid(CellsOf(size.width), CellsOf(size.height));
    C2DSize image = grid;
    const Velk::DataModel::Controls::IParamViewerConfig& x = m_viewer.GetXConfig();
    const double positions = x.GetVisiblePositionsCount();
    if (positions != -1) {
        const int pixels = m_orientation == 0 ? size.height : size.width;
        const int gridSamples = CellsOf(pixels, positions);
        const int imageSamples = std::clamp(x.GetZoomedPositionsCount(), 0, MaxCells(pixels));
        (m_orientation == 0 ? grid.height : grid.width) = gridSamples;
        (m_orientation == 0 ? image.height : image.width) = imageSamples;
    }

    const C2DSize current = m_history ? m_history->GetSize() : C2DSize();
    if (current != image) {
        auto resized = std::make_unique<Velk::Graphics::CDIBBitmap>(image, 32);
        if (current.width > 0 && current.height > 0 && resized->GetPixels())
            if (std::unique_ptr<Velk::Graphics::IDrawSurface> surface{resized->CreateDrawSurface()})
                Velk::Graphics::PaintBitmapScaled(*surface, *m_history, C2DRectangle(0, 0, current.width, current.height),
                                                  C2DRectangle(0, 0, image.width, image.height),
                                                  Velk::Graphics::kFilterBilinear, 1.0, true);
        const int oldLines = LineCount(current), newLines = LineCount(image);
        if (oldLines >= 1 && m_head >= 0)
            m_head = int(int64_t(m_head) * newLines / oldLines);
        m_history = std::move(resized);

        // The newest sampling follows the new sample count; the other half is
        // written by the next advance before anything reads it.
        const std::vector<std::array<double, 2>> old = std::move(m_samples);
        const size_t count = size_t(SampleCount(image));
        m_samples.assign(count, {0.0, 0.0});
        if (old.empty()) {
            Reset();
        } else {
            const size_t last = old.size() - 1;
            for (size_t i = 0; i < count; ++i) {
                const double p = double(i) * double(old.size()) / double(count);
                const size_t k = size_t(p);
                const double a = old[std::min(k, last)][m_bufferIndex];
                const double b = old[std::min(k + 1, last)][m_bufferIndex];
                m_samples[i][m_bufferIndex] = a + (b - a) * (p - double(k));
            }
        }
    }
    m_grid = grid;
}

void CGUICurveOverTimeColorMapDrawer::WriteCell(const CCellRows& cells, int line, int sample, double t) const
{
    // The curve's x runs upwards across the time lines, rightwards down them.
    const int x = m_orientation == 0 ? line : sample;
    const int y = m_orientation == 0 ? SampleCount(m_grid) - 1 - sample : line;
    if (x < 0 || y < 0 || x >= cells.Width() || y >= cells.Height())
        return;
    Velk::Graphics::CColor3 color;
    m_gradient.GetColor(t, color);
    cells.Row(y)[x] = PremultipliedPixel(color, 255);
}

void CGUICurveOverTimeColorMapDrawer::Advance()
{
    if (!m_history)
        return;
    const CCellRows cells(*m_history);
    if (cells.IsEmpty())
        return;
    const int lines = LineCount(m_grid);
    const int samples = SampleCount(m_grid);
    if (m_head < 0)
        m_head = 0;
    const double frequency = double(m_watch.GetFrequency());
    const double elapsedMs = frequency > 0 ? double(m_watch.GetElapsedTicks()) * 1000.0 / frequency : 0.0;
    const double due = std::trunc((elapsedMs - m_consumedMs) / m_durationMs * lines + 0.5);
    // Lines are due only once time has passed (a full ring of it still
    // writes a full ring).
    if (!(due > 0))
        return;
    const int64_t added = due < 9e18 ? int64_t(due) : int64_t(9e18);
    const int64_t oldHead = m_head;
    const int64_t written = oldHead + added;
    const int head = int(written % lines);
    m_consumedMs += double(m_durationMs) * double(added) / lines;

    m_bufferIndex ^= 1;
    const int current = m_bufferIndex, previous = current ^ 1;
    for (int i = 0; i < samples; ++i) {
        const double t = m_viewer.GetCurvePosition(double(i) / double(samples - 1), true);
        if (size_t(i) < m_samples.size())
            m_samples[size_t(i)][size_t(current)] = t;
        WriteCell(cells, head, i, t);
    }
    // The lines a late refresh skipped fade from the previous sampling to
    // this one; after a long stall, one whole ring is all there is to fill.
    for (int64_t k = std::max(oldHead + 1, written - lines + 1); k < written; ++k) {
        const double f = double(k - oldHead) / double(written - oldHead);
        const int line = int(k % lines);
        for (int i = 0; i < samples; ++i) {
            const std::array<double, 2>& pair = size_t(i) < m_samples.size() ? m_samples[size_t(i)]
                                                                              : std::array<double, 2>{0.0, 0.0};
            WriteCell(cells, line, i, pair[size_t(previous)] + (pair[size_t(current)] - pair[size_t(previous)]) * f);
        }
    }
    m_head = head;
}

void CGUICurveOverTimeColorMapDrawer::Draw(Velk::Graphics::IDrawSurface& surface)
{
    FitGrid();
    const C2DSize& size = GetCurrentSize();
    const int lines = LineCount(m_grid);
    if (m_head < 0 || lines <= 0 || !m_history || !m_history->GetPixels())
        return;
    const C2DSize image = m_history->GetSize();
    const int samples = std::min(SampleCount(m_grid), SampleCount(image));
    const int head = std::min(m_head, lines - 1);
    const bool across = m_orientation == 0;
    const int extent = across ? size.width : size.height;
    const int recent = TruncToInt((head + 1) * (double(extent) / lines) + 0.5);
    const double opacity = std::min(m_opacity, 1.0);
    const auto paint = [&](int firstLine, int lineCount, int start, int length) {
        const C2DRectangle source = across ? C2DRectangle(firstLine, 0, lineCount, samples)
                                           : C2DRectangle(0, firstLine, samples, lineCount);
        const C2DRectangle destination = across ? C2DRectangle(start, 0, length, size.height)
                                                : C2DRectangle(0, start, size.width, length);
        Velk::Graphics::PaintBitmapScaled(surface, *m_history, source, destination, Velk::Graphics::kFilterBilinear,
                                          opacity, true);
    };
    // Lines 0 to head end at the right (bottom) edge; the older ones before them.
    paint(0, head + 1, extent - recent, recent);
    if (head + 1 < lines)
        paint(head + 1, lines - head - 1, 0, extent - recent);
}

// CCurveOverTimeRefreshTimer

CCurveOverTimeRefreshTimer::CCurveOverTimeRefreshTimer(Velk::System::ITimerProvider* timers,
                                                       CGUICurveOverTimeColorMapDrawer& drawer)
    : m_timers(timers)
    , m_drawer(drawer)
{
}

CCurveOverTimeRefreshTimer::~CCurveOverTimeRefreshTimer()
{
    Stop();
}

void CCurveOverTimeRefreshTimer::SetRefreshPeriod(int milliseconds)
{
    if (milliseconds == m_periodMs)
        return;
    Stop();
    m_periodMs = milliseconds;
    if (!m_timers)
        return;
    m_command = new Velk::Core::TCommand<CGUICurveOverTimeColorMapDrawer>(&m_drawer,
                                                                         &CGUICurveOverTimeColorMapDrawer::Refresh);
    m_timers->AddTimer(milliseconds, m_command);
}

void CCurveOverTimeRefreshTimer::Stop()
{
    if (m_command)
        m_timers->RemoveTimer(m_command, true);
    m_command = nullptr;
}

} // namespace Velk::DataModel::GUIWidgets
