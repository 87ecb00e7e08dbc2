#include "widgets/plots/CGridGraphics.h"

#include "widgets/controls/IParamViewerConfig.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velk::DataModel::GUIWidgets {

using Velk::Graphics::IDrawSurface;

// At one device pixel per skin unit (a skin at 100 %) each line is a stroke
// on the pixel grid, the group's width centred on its pixel. At other scales
// (a zoomed skin, a high-DPI screen) each line is a band of whole device
// pixels inside the area: its width rounded to whole device pixels around it,
// never part of a neighbour, so lines stay crisp and the next line over
// replaces whole pixels. The colour and width change only when the group does.
class CGridGraphics::CLinePainter
{
public:
    CLinePainter(IDrawSurface& surface, double opacity, const Velk::Core::C2DSize& size, double skinScale)
        : m_surface(surface)
        , m_opacity(opacity)
        , m_size(size)
    {
        m_surface.GetDeviceScale(m_scaleX, m_scaleY);
        for (double* scale : {&m_scaleX, &m_scaleY})
            *scale = std::isfinite(*scale) && *scale != 0 ? std::fabs(*scale) : 1.0;
        m_pixelGrid = m_scaleX == 1 && m_scaleY == 1 && skinScale == 1;
    }

    // Whether lines are strokes on the pixel grid (one device pixel a unit).
    bool OnPixelGrid() const { return m_pixelGrid; }

    void Vertical(const CLineGroup& group, int x)
    {
        if (m_pixelGrid) {
            UseStroke(group);
            Velk::Graphics::StrokePixelLine(m_surface, {x, 0}, {x, m_size.height});
            return;
        }
        double centre = 0;
        if (!Use(group) || !Band(x, m_size.width, m_columnWidth, true, centre))
            return;
        m_surface.GetPath().Clear();
        m_surface.GetPath().MoveTo(centre, 0);
        m_surface.GetPath().LineTo(centre, m_size.height);
        m_surface.StrokePath();
    }
    void Horizontal(const CLineGroup& group, int y)
    {
        if (m_pixelGrid) {
            UseStroke(group);
            Velk::Graphics::StrokePixelLine(m_surface, {0, y}, {m_size.width, y});
            return;
        }
        double centre = 0;
        if (!Use(group) || !Band(y, m_size.height, m_rowWidth, false, centre))
            return;
        m_surface.GetPath().Clear();
        m_surface.GetPath().MoveTo(0, centre);
        m_surface.GetPath().LineTo(m_size.width, centre);
        m_surface.StrokePath();
    }

private:
    void UseStroke(const CLineGroup& group)
    {
        if (&group == m_group)
            return;
        m_group = &group;
        Velk::Graphics::SetSourceColor(m_surface, group.color, m_opacity);
        m_surface.GetSettings().SetLineWidth(group.width);
    }
    // False when the group's lines are not drawn (no width).
    bool Use(const CLineGroup& group)
    {
        if (&group != m_group) {
            m_group = &group;
            m_columnWidth = UnitsOf(group.width, m_scaleX);
            m_rowWidth = UnitsOf(group.width, m_scaleY);
            Velk::Graphics::SetSourceColor(m_surface, group.color, m_opacity);
        }
        return m_columnWidth > 0;
    }
    // A width in user units rounded to whole device pixels, at least one; 0
    // for a width that draws nothing.
    static double UnitsOf(double width, double scale)
    {
        if (!(width > 0))
            return 0;
        const double pixels = std::floor(width * scale + 0.5);
        return std::isfinite(pixels) ? std::max(1.0, pixels) / scale : std::numeric_limits<double>::max();
    }
    double Snapped(double at, bool column)
    {
        double x = column ? at : 0, y = column ? 0 : at;
        m_surface.SnapToPixels(x, y);
        return column ? x : y;
    }
    // The centre of the band across pixel `at` of an axis `extent` units long:
    // its edges on device pixels, inside the area (a line at the far edge
    // shows its whole width, as the one at the near edge does). Sets the
    // surface's line width to the band's.
    bool Band(int at, int extent, double units, bool column, double& centre)
    {
        const double low = Snapped(0, column), high = Snapped(extent, column);
        if (!(high > low))
            return false;
        units = std::min(units, high - low);
        const double start = std::max(low, std::min(Snapped(at + 0.5 - units / 2, column), high - units));
        if (units != m_lineWidth) {
            m_lineWidth = units;
            m_surface.GetSettings().SetLineWidth(units);
        }
        centre = start + units / 2;
        return true;
    }

    IDrawSurface& m_surface;
    double m_opacity;
    Velk::Core::C2DSize m_size;
    double m_scaleX = 1, m_scaleY = 1;
    bool m_pixelGrid = true;
    const CLineGroup* m_group = nullptr;
    double m_columnWidth = 0, m_rowWidth = 0, m_lineWidth = -1;
};

namespace {

// The lines of one axis in pixels counted from its near edge (the left, or
// the bottom): main lines every step from the origin both ways while inside
// the extent, each with its sub-divisions on the origin's side, and the
// sub-divisions that fall inside beyond the last main line. Positions are
// reckoned in pixels from the origin, step by step: an origin on a half pixel
// (a default in the middle of an even extent) puts every line on a rounding
// edge, where a running sum of normalized steps would fall either side and
// draw two lines on one pixel and none on the next.
template <class TMain, class TSubdivision>
void AxisLines(double count, double origin, int extent, int subdivisions, TMain main, TSubdivision subdivision)
{
    if (!std::isfinite(origin))
        return;
    const double length = extent - 1;
    const double step = length / (count - 1);
    const double start = origin * length;
    const auto pixel = [&](double k) { return TruncToInt(start + k * step + 0.5); };
    // No more sub-divisions than free pixels between two main lines.
    const int s = std::clamp(subdivisions, 0, std::max(0, TruncToInt(step + 0.5) - 1));
    const auto offset = [&](int k) { return TruncToInt(double(float(k + 1)) * step / double(float(s + 1)) + 0.5); };
    // An origin far outside (a deep zoom) starts the walk near the area, on
    // the same grid.
    double k = 1;
    if (start + step < -length)
        k = std::floor((-length - start) / step);
    int x = pixel(k);
    while (x < extent) {
        for (int i = 0; i < s; ++i)
            subdivision(x - offset(i));
        main(x);
        x = pixel(++k);
    }
    for (int i = 0; i < s; ++i)
        if (x - offset(i) < extent)
            subdivision(x - offset(i));
    k = -1;
    if (start - step > 2 * length)
        k = -std::floor((start - 2 * length) / step);
    x = pixel(k);
    while (x >= 0) {
        for (int i = 0; i < s; ++i)
            subdivision(x + offset(i));
        main(x);
        x = pixel(--k);
    }
    for (int i = 0; i < s; ++i)
        if (x + offset(i) >= 0)
            subdivision(x + offset(i));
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
    CLinePainter painter(surface, m_opacity, size, m_skinScale);
    DrawVerticalLines(painter, size.width);
    DrawHorizontalLines(painter, size.height);
    // The X origin last, over every other line.
    double count = m_x.GetVisiblePositionsCount();
    if (count == -1)
        count = size.width;
    if (count > 0 && m_xEnabled)
        painter.Vertical(m_origin, TruncToInt(m_x.GetDefaultPosition(false) * (size.width - 1) + 0.5));
    surface.GetPath().Clear();
    surface.RestoreState();
}

void CGridGraphics::DrawVerticalLines(CLinePainter& painter, int width)
{
    double count = m_x.GetVisiblePositionsCount();
    // A line on every pixel is all a grid can show.
    if (count == -1 || count > width)
        count = width;
    if (!(count > 1) || !m_xEnabled)
        return;
    AxisLines(
        count, m_x.GetDefaultPosition(false), width, m_xSubdivisions,
        [&](int x) { painter.Vertical(m_main, x); }, [&](int x) { painter.Vertical(m_subdivision, x); });
}

void CGridGraphics::DrawHorizontalLines(CLinePainter& painter, int height)
{
    double count = m_y.GetVisiblePositionsCount();
    if (count == -1 || count > height)
        count = height;
    if (!(count > 1) || !m_yEnabled)
        return;
    // Rows grow downwards: position 0 is the bottom row.
    const auto row = [height](int fromBottom) { return height - fromBottom - 1; };
    const double origin = m_y.GetDefaultPosition(false);
    const int originRow = row(TruncToInt(origin * (height - 1) + 0.5));
    // The origin lies under the rows, over the columns. In a zoomed skin it
    // goes over the rows instead: lines wider than a pixel, one on every pixel
    // of a continuous axis, would cover it whole.
    if (painter.OnPixelGrid())
        painter.Horizontal(m_origin, originRow);
    AxisLines(
        count, origin, height, m_ySubdivisions, [&](int y) { painter.Horizontal(m_main, row(y)); },
        [&](int y) { painter.Horizontal(m_subdivision, row(y)); });
    if (!painter.OnPixelGrid())
        painter.Horizontal(m_origin, originRow);
}

} // namespace Velk::DataModel::GUIWidgets
