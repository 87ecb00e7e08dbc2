#pragma once

#include "widgets/plots/PlotDrawing.h"

namespace Velk::DataModel::Controls {
class ICurveViewer;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of an XY curves graph: a parametric figure whose points are the
// values of two curves (viewers not owned) at the same parameter t from 0 to
// 1, the first across and the second upwards, drawn as dots or joined.
class CXYCurvesGraphics : public CLinePlotGraphicsBase
{
public:
    enum EGraphStyle : int { kDots = 0, kCurve = 1 };

    CXYCurvesGraphics(Velk::DataModel::Controls::ICurveViewer& x, Velk::DataModel::Controls::ICurveViewer& y);
    ~CXYCurvesGraphics() override;

    // The graph style is an EGraphStyle (dots unless kCurve); the line width
    // is also the side of a dot.

    // Values of t; at most kMaxXYPoints are kept.
    void SetPointsCount(int count);
    int GetPointsCount() const { return m_pointsCount; }

    // The value axis of each curve is the one laid along the screen.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

    void Draw(Velk::Graphics::IDrawSurface& surface) override;

private:
    Velk::DataModel::Controls::ICurveViewer& m_xCurve;
    Velk::DataModel::Controls::ICurveViewer& m_yCurve;
    int m_pointsCount = 1024;
};

} // namespace Velk::DataModel::GUIWidgets
