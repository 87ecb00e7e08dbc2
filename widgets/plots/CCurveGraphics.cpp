#include "widgets/plots/CCurveGraphics.h"

#include "widgets/controls/IFunctionViewers.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <climits>

namespace Velk::DataModel::GUIWidgets {

using Velk::Graphics::CColor3;
using Velk::Graphics::IDrawSurface;

namespace {

// Where drawing starts: the first sample at or after one step left of the
// clip, reached by additions only; and where it ends, one step past the clip.
struct CVisibleRun
{
    double position = 0.0;
    int32_t first = 0;
    double end = 0.0;
};

CVisibleRun SkipToClip(IDrawSurface& surface, int32_t count, double step)
{
    const Velk::Graphics::DoubleRectangle clip = surface.GetClipping().GetClipExtents();
    CVisibleRun run;
    while (run.first < count && run.position < clip.x - step) {
        run.position += step;
        ++run.first;
    }
    run.end = clip.x + clip.width + step;
    return run;
}

} // namespace

CCurveGraphics::CCurveGraphics(Velk::DataModel::Controls::ICurveViewer& viewer) : m_viewer(viewer)
{
    NotifyExtraPixelsOn(m_viewer.GetZoomChangedEvent());
    RedrawOn(m_viewer.GetCurveChangedEvent());
}

CCurveGraphics::~CCurveGraphics() = default;

double CCurveGraphics::GetXExtraPixels() const
{
    return (m_viewer.GetXConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CCurveGraphics::GetYExtraPixels() const
{
    return (m_viewer.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

CCurveGraphics::CExtent CCurveGraphics::Extent(bool vertical) const
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    return vertical ? CExtent{double(size.height), double(size.width)}
                    : CExtent{double(size.width), double(size.height)};
}

double CCurveGraphics::Position(double x) const
{
    return FinitePosition(m_viewer.GetCurvePosition(x, m_clamp));
}

double CCurveGraphics::Baseline() const
{
    return FinitePosition(m_viewer.GetValueAxisConfig().GetDefaultPosition(false));
}

void CCurveGraphics::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (size.width < 1 || size.height < 1)
        return;
    const bool vertical = m_viewer.IsVertical();
    const int length = vertical ? size.height : size.width;
    // However many positions or samples per pixel are asked for, a draw takes
    // at most a few samples per pixel.
    const int maxCount = length > INT_MAX / kMaxSamplesPerPixel ? INT_MAX : length * kMaxSamplesPerPixel;
    const int positions = TruncToInt(m_viewer.GetXConfig().GetVisiblePositionsCount());
    int32_t count;
    double step;
    if (positions == -1) {
        float rate = m_sampleRate == m_sampleRate ? m_sampleRate : 0.0f;
        rate = std::min(rate, float(kMaxSamplesPerPixel));
        count = TruncToInt(float(length) * rate + 0.5f);
        step = rate == 0 ? 0.0 : 1.0 / double(rate);
    } else {
        count = std::min(positions, maxCount);
        step = count >= 2 ? double(length - 1) / double(count - 1) : 0.0;
    }
    if (!(step > 0) || count <= 1)
        return;

    BeginLines(surface);
    Velk::Graphics::IDrawTransform& transform = surface.GetTransform();
    if (vertical) {
        transform.Rotate(90);
        transform.Scale(1, -1);
    } else {
        transform.Translate(0, size.height);
        transform.Scale(1, -1);
    }
    transform.Translate(0.5, 0.5);
    switch (m_graphStyle) {
    case kLine:
        if (vertical)
            DrawVerticalLineGraph(surface, count, step);
        else if (m_envelope && count > 2 * int64_t(size.width))
            DrawLineEnvelope(surface, count, step);
        else
            DrawLineGraph(surface, count, step);
        break;
    case kBarGraph:
        vertical ? DrawVerticalBarGraph(surface, count, step) : DrawBarGraph(surface, count, step);
        break;
    case kFilled:
        vertical ? DrawVerticalFilledGraph(surface, count, step) : DrawFilledGraph(surface, count, step);
        break;
    default:
        break;
    }
    surface.GetPath().Clear();
    surface.RestoreState();
}

void CCurveGraphics::DrawLineGraph(IDrawSurface& surface, int32_t count, double step)
{
    LineGraph(surface, count, step, Extent(false));
}

void CCurveGraphics::DrawVerticalLineGraph(IDrawSurface& surface, int32_t count, double step)
{
    LineGraph(surface, count, step, Extent(true));
}

void CCurveGraphics::DrawBarGraph(IDrawSurface& surface, int32_t count, double step)
{
    BarGraph(surface, count, step, Extent(false));
}

void CCurveGraphics::DrawVerticalBarGraph(IDrawSurface& surface, int32_t count, double step)
{
    BarGraph(surface, count, step, Extent(true));
}

void CCurveGraphics::DrawFilledGraph(IDrawSurface& surface, int32_t count, double step)
{
    FilledGraph(surface, count, step, Extent(false));
}

void CCurveGraphics::DrawVerticalFilledGraph(IDrawSurface& surface, int32_t count, double step)
{
    FilledGraph(surface, count, step, Extent(true));
}

void CCurveGraphics::LineGraph(IDrawSurface& surface, int32_t count, double step, CExtent extent)
{
    // A one-pixel extent puts every sample at position 0.
    const double inverseLength = extent.along > 1 ? 1.0 / (extent.along - 1) : 0.0;
    const double valueScale = extent.across - 1;
    Velk::Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    CVisibleRun run = SkipToClip(surface, count, step);
    double& p = run.position;
    for (int32_t i = run.first; i < count && p < run.end; ++i, p += step) {
        const double y = Position(p * inverseLength) * valueScale;
        if (i == run.first)
            path.MoveTo(p, y);
        else
            path.LineTo(p, y);
    }
    // A run that stopped on the count, short of the last pixel, ends exactly
    // at the curve's end.
    if (extent.along - 1 > p - step && p < run.end)
        path.LineTo(extent.along - 1, Position(1.0) * valueScale);
    surface.StrokePath();
}

void CCurveGraphics::BarGraph(IDrawSurface& surface, int32_t count, double step, CExtent extent)
{
    const double inverseLength = extent.along > 1 ? 1.0 / (extent.along - 1) : 0.0;
    const double valueScale = extent.across - 1;
    const double base = Baseline() * valueScale;
    CVisibleRun run = SkipToClip(surface, count, step);
    const double end = std::min(extent.along, run.end);
    Velk::Graphics::IDrawPath& path = surface.GetPath();
    for (double p = run.position; p < end; p += step) {
        const double y = Position(p * inverseLength) * valueScale;
        if (y == base)
            continue;
        path.Clear();
        path.MoveTo(p, base);
        path.LineTo(p, y);
        surface.StrokePath();
    }
}

void CCurveGraphics::FilledGraph(IDrawSurface& surface, int32_t count, double step, CExtent extent)
{
    const double inverseLength = extent.along > 1 ? 1.0 / (extent.along - 1) : 0.0;
    const double valueScale = extent.across - 1;
    const double base = Baseline() * valueScale;
    Velk::Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    CVisibleRun run = SkipToClip(surface, count, step);
    double& p = run.position;
    Velk::Core::C2DDoublePoint last;
    for (int32_t i = run.first; i < count && p < run.end; ++i, p += step) {
        const double y = Position(p * inverseLength) * valueScale;
        if (i == run.first)
            path.MoveTo(p, base);
        path.LineTo(p, y);
        last = {p, y};
    }
    if (extent.along - 1 > p - step && p < run.end) {
        last = {extent.along - 1, Position(1.0) * valueScale};
        path.LineTo(last.x, last.y);
    }
    path.LineTo(last.x, base);
    path.Close();
    surface.FillPath();
}

void CCurveGraphics::DrawLineEnvelope(IDrawSurface& surface, int32_t, double step)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (size.width <= 0 || !(step > 0))
        return;
    const double inverseLength = size.width > 1 ? 1.0 / (size.width - 1) : 0.0;
    const double valueScale = size.height - 1;
    const double first = Position(0.0);
    double minimum = first, maximum = first, last = first;
    double minimumX = 0, maximumX = 0;
    int column = 0;
    for (double p = 0; p < size.width; p += step) {
        const int c = TruncToInt(p + 0.5);
        const double v = Position(p * inverseLength);
        if (c == column) {
            if (v < minimum) {
                minimum = v;
                minimumX = p;
            }
            if (v > maximum) {
                maximum = v;
                maximumX = p;
            }
        } else {
            Velk::Graphics::StrokeLine(surface, {minimumX, minimum * valueScale}, {maximumX, maximum * valueScale});
            Velk::Graphics::StrokeLine(surface, {p - step, last * valueScale}, {p, v * valueScale});
            minimum = maximum = v;
            minimumX = maximumX = p;
            column = c;
        }
        last = v;
    }
}

bool CCurveGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (size.width < 1 || size.height < 1)
        return false;
    const double x = size.width > 1 ? double(point.x) / double(size.width - 1) : 0.0;
    const double rows = size.height - 1;
    const int row = TruncToInt(rows * (1 - Position(x)) + 0.5);
    if (m_graphStyle == kLine)
        return row - 2 <= point.y && point.y < row + 2;
    const int origin = TruncToInt(rows * (1 - Baseline()) + 0.5);
    return point.y < origin ? point.y >= row : point.y <= row;
}

} // namespace Velk::DataModel::GUIWidgets
