#pragma once

#include "datamodel/widgets/plots/PlotDrawing.h"

namespace Velk::DataModel::Controls {
class ICurveViewer;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of an XY curves graph: a parametric figure whose points are the
// values of two curves (viewers not owned) at the same parameter t from 0 to
// 1, the first across and the second upwards, drawn as dots or joined.
class CXYCurvesGraphics : public CPlotGraphicsBase
{
public:
    enum EGraphStyle : int { kDots = 0, kCurve = 1 };

    CXYCurvesGraphics(Velk::DataModel::Controls::ICurveViewer& x, Velk::DataModel::Controls::ICurveViewer& y);
    ~CXYCurvesGraphics() override;

    // Each setter redraws the whole area when the value changes.
    void SetColor(const Velk::Graphics::CColor3& color) { SetOption(m_color, color); }
    const Velk::Graphics::CColor3& GetColor() const { return m_color; }
    // Kept; lines stay solid.
    void SetPenStyle(int style) { SetOption(m_penStyle, style); }
    int GetPenStyle() const { return m_penStyle; }
    void SetGraphStyle(int style) { SetOption(m_graphStyle, style); }
    int GetGraphStyle() const { return m_graphStyle; }
    void SetAntiAlias(bool antiAlias) { SetOption(m_antiAlias, antiAlias); }
    bool IsAntiAlias() const { return m_antiAlias; }
    void SetAntiAliasMode(int mode) { SetOption(m_antiAliasMode, mode); }
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    // The line width, or the side of a dot, in pixels.
    void SetLineWidth(double width) { SetOption(m_lineWidth, width); }
    double GetLineWidth() const { return m_lineWidth; }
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
    Velk::Graphics::CColor3 m_color;
    int m_penStyle = 0;
    int m_graphStyle = kDots;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6; // best
    int m_pointsCount = 1024;
    double m_lineWidth = 1.0;
};

} // namespace Velk::DataModel::GUIWidgets
