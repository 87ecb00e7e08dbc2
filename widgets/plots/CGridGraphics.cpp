#include "widgets/plots/CGridGraphics.h"

#include "widgets/controls/IParamViewerConfig.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velk::DataModel::GUIWidgets {

using Velk::Graphics::IDrawSurface;

// Strokes one-pixel lines, switching colour and width only when the group
// changes.
class CGridGraphics::CLinePainter
{
public:
    CLinePainter(IDrawSurface& surface, double opacity) : m_surface(surface), m_opacity(opacity) {}

    void Vertical(const CLineGroup& group, int x, int height)
    {
        Use(group);
        Velk::Graphics::StrokePixelLine(m_surface, {x, 0}, {x, height});
    }
    void Horizontal(const CLineGroup& group, int y, int width)
    {
        Use(group);
        Velk::Graphics::StrokePixelLine(m_surface, {0, y}, {width, y});
    }

private:
    void Use(const CLineGroup& group)
    {
        if (&group == m_group)
            return;
        m_group = &group;
        Velk::Graphics::SetSourceColor(m_surface, group.color, m_opacity);
        m_surface.GetSettings().SetLineWidth(group.width);
    }

    IDrawSurface& m_surface;
    double m_opacity;
    const CLineGroup* m_group = nullptr;
};

namespace {

// The lines of one axis in pixels counted from its near edge (the left, or
// the bottom): main lines every step from the origin both ways while inside
// the extent, each with its sub-divisions on the origin's side, and the
// sub-divisions that fall inside beyond the last main line.
template <class TMain, class TSubdivision>
void AxisLines(double count, double origin, int extent, int subdivisions, TMain main, TSubdivision subdivision)
{
    if (!std::isfinite(origin))
        return;
    const double step = 1.0 / (count - 1);
    const double length = extent - 1;
    const auto pixel = [&](double p) { return TruncToInt(p * length + 0.5); };
    // No more sub-divisions than free pixels between two main lines.
    const int s = std::clamp(subdivisions, 0, std::max(0, TruncToInt(step * length + 0.5) - 1));
    const auto offset = [&](int k) {
        return TruncToInt(double(float(k + 1)) * step / double(float(s + 1)) * length + 0.5);
    };
    // An origin far outside (a deep zoom) starts the walk near the area, on
    // the same grid.
    double p = origin + step;
    if (p < -1)
        p = origin + std::floor((-1 - origin) / step) * step;
    int x = pixel(p);
    while (x < extent) {
        for (int k = 0; k < s; ++k)
            subdivision(x - offset(k));
        main(x);
        p += step;
        x = pixel(p);
    }
    for (int k = 0; k < s; ++k)
        if (x - offset(k) < extent)
            subdivision(x - offset(k));
    p = origin - step;
    if (p > 2)
        p = origin - std::floor((origin - 2) / step) * step;
    x = pixel(p);
    while (x >= 0) {
        for (int k = 0; k < s; ++k)
            subdivision(x + offset(k));
        main(x);
        p -= step;
        x = pixel(p);
    }
    for (int k = 0; k < s; ++k)
        if (x + offset(k) >= 0)
            subdivision(x + offset(k));
}

} // namespace

CGridGraphics::CGridGraphics(Velk::DataModel::Controls::IParamViewerConfig& x,
                             Velk::DataModel::Controls::IParamViewerConfig& y)
    : m_x(x)
    , m_y(y)
{
    RedrawOn(m_x.GetChangedEvent());
    RedrawOn(m_y.GetChangedEvent());
    NotifyExtraPixelsOn(m_x.GetZoomChangedEvent());
    NotifyExtraPixelsOn(m_y.GetZoomChangedEvent());
}

CGridGraphics::~CGridGraphics() = default;

double CGridGraphics::GetXExtraPixels() const
{
    return (m_x.GetZoom() - 1) * GetCurrentSize().width;
}

double CGridGraphics::GetYExtraPixels() const
{
    return (m_y.GetZoom() - 1) * GetCurrentSize().height;
}

void CGridGraphics::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (size.width < 1 || size.height < 1)
        return;
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1.0);
    CLinePainter painter(surface, m_opacity);
    DrawVerticalLines(painter, size.width, size.height);
    DrawHorizontalLines(painter, size.width, size.height);
    // The X origin last, over every other line.
    double count = m_x.GetVisiblePositionsCount();
    if (count == -1)
        count = size.width;
    if (count > 0 && m_xEnabled)
        painter.Vertical(m_origin, TruncToInt(m_x.GetDefaultPosition(false) * (size.width - 1) + 0.5), size.height);
    surface.GetPath().Clear();
    surface.RestoreState();
}

void CGridGraphics::DrawVerticalLines(CLinePainter& painter, int width, int height)
{
    double count = m_x.GetVisiblePositionsCount();
    // A line on every pixel is all a grid can show.
    if (count == -1 || count > width)
        count = width;
    if (!(count > 1) || !m_xEnabled)
        return;
    AxisLines(
        count, m_x.GetDefaultPosition(false), width, m_xSubdivisions,
        [&](int x) { painter.Vertical(m_main, x, height); },
        [&](int x) { painter.Vertical(m_subdivision, x, height); });
}

void CGridGraphics::DrawHorizontalLines(CLinePainter& painter, int width, int height)
{
    double count = m_y.GetVisiblePositionsCount();
    if (count == -1 || count > height)
        count = height;
    if (!(count > 1) || !m_yEnabled)
        return;
    // Rows grow downwards: position 0 is the bottom row.
    const auto row = [height](int fromBottom) { return height - fromBottom - 1; };
    const double origin = m_y.GetDefaultPosition(false);
    painter.Horizontal(m_origin, row(TruncToInt(origin * (height - 1) + 0.5)), width);
    AxisLines(
        count, origin, height, m_ySubdivisions, [&](int y) { painter.Horizontal(m_main, row(y), width); },
        [&](int y) { painter.Horizontal(m_subdivision, row(y), width); });
}

} // namespace Velk::DataModel::GUIWidgets
