#include "widgets/plots/CXYCurvesGraphics.h"

#include "widgets/controls/IFunctionViewers.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <vector>

namespace Velk::DataModel::GUIWidgets {

CXYCurvesGraphics::CXYCurvesGraphics(Velk::DataModel::Controls::ICurveViewer& x,
                                     Velk::DataModel::Controls::ICurveViewer& y)
    : m_xCurve(x)
    , m_yCurve(y)
{
    NotifyExtraPixelsOn(m_xCurve.GetZoomChangedEvent());
    NotifyExtraPixelsOn(m_yCurve.GetZoomChangedEvent());
    RedrawOn(m_xCurve.GetCurveChangedEvent());
    RedrawOn(m_yCurve.GetCurveChangedEvent());
}

CXYCurvesGraphics::~CXYCurvesGraphics() = default;

void CXYCurvesGraphics::SetPointsCount(int count)
{
    // Every point is evaluated and stored at each draw: a published count
    // is kept to what a plot can use.
    SetOption(m_pointsCount, std::min(count, kMaxXYPoints));
}

double CXYCurvesGraphics::GetXExtraPixels() const
{
    return (m_xCurve.GetYConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CXYCurvesGraphics::GetYExtraPixels() const
{
    return (m_yCurve.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

void CXYCurvesGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    const int count = m_pointsCount;
    if (count <= 1)
        return;
    const Velk::Core::C2DSize& size = GetCurrentSize();
    BeginLines(surface);

    // y grows upwards from the bottom row; non-finite values lie beyond the
    // edges, as on a curve graph.
    const double right = size.width - 1, top = size.height - 1;
    std::vector<Velk::Core::C2DDoublePoint> points(static_cast<size_t>(count));
    double t = 0;
    const double step = 1.0 / (count - 1);
    for (Velk::Core::C2DDoublePoint& point : points) {
        point.x = double(float(FinitePosition(m_xCurve.GetCurvePosition(t, false)) * right));
        point.y = double(float(top - FinitePosition(m_yCurve.GetCurvePosition(t, false)) * top));
        t += step;
    }
    Velk::Graphics::IDrawPath& path = surface.GetPath();
    if (m_graphStyle == kCurve) {
        for (size_t i = 1; i < points.size(); ++i)
            Velk::Graphics::StrokeLine(surface, points[i - 1], points[i]);
    } else {
        const double side = m_lineWidth;
        path.Clear();
        for (const Velk::Core::C2DDoublePoint& point : points)
            path.Rectangle(point.x - side / 2, point.y - side / 2, side, side);
        surface.FillPath();
    }
    path.Clear();
    surface.RestoreState();
}

} // namespace Velk::DataModel::GUIWidgets
