#pragma once

#include "widgets/plots/PlotDrawing.h"

namespace Velk::DataModel::Controls {
class IParamViewerConfig;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a grid: lines at the value-grid positions of two axis
// configurations (not owned), sub-division lines between them and one origin
// line per axis at the default value, in three colours and widths. At 100 %
// lines are strokes on the pixel grid and the Y origin lies under the rows;
// scaled, lines lie on whole device pixels and both origins are drawn over the
// other lines.
class CGridGraphics : public CPlotGraphicsBase
{
public:
    CGridGraphics(Velk::DataModel::Controls::IParamViewerConfig& x, Velk::DataModel::Controls::IParamViewerConfig& y);
    ~CGridGraphics() override;

    // Each setter redraws the whole area when the value changes. Pen styles
    // are kept, lines stay solid; widths are in pixels, scaled by the skin.
    void SetColor(const Velk::Graphics::CColor3& color) { SetOption(m_main.color, color); }
    void SetPenStyle(int style) { SetOption(m_main.penStyle, style); }
    void SetLineWidth(double width) { SetOption(m_main.width, width); }
    void SetOriginColor(const Velk::Graphics::CColor3& color) { SetOption(m_origin.color, color); }
    void SetOriginPenStyle(int style) { SetOption(m_origin.penStyle, style); }
    void SetOriginLineWidth(double width) { SetOption(m_origin.width, width); }
    void SetSubdivColor(const Velk::Graphics::CColor3& color) { SetOption(m_subdivision.color, color); }
    void SetSubdivPenStyle(int style) { SetOption(m_subdivision.penStyle, style); }
    void SetSubdivLineWidth(double width) { SetOption(m_subdivision.width, width); }
    double GetLineWidth() const { return m_main.width; }
    double GetOriginLineWidth() const { return m_origin.width; }
    double GetSubdivLineWidth() const { return m_subdivision.width; }
    // Lines between two main lines; a draw takes at most one per pixel.
    void SetXSubdivCount(int count) { SetOption(m_xSubdivisions, count); }
    int GetXSubdivCount() const { return m_xSubdivisions; }
    void SetYSubdivCount(int count) { SetOption(m_ySubdivisions, count); }
    int GetYSubdivCount() const { return m_ySubdivisions; }
    void SetXEnabled(bool enabled) { SetOption(m_xEnabled, enabled); }
    bool IsXEnabled() const { return m_xEnabled; }
    void SetYEnabled(bool enabled) { SetOption(m_yEnabled, enabled); }
    bool IsYEnabled() const { return m_yEnabled; }
    // The skin's scale, by which the widths are already multiplied.
    void SetSkinScale(double scale) { SetOption(m_skinScale, scale); }

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

    void Draw(Velk::Graphics::IDrawSurface& surface) override;

private:
    struct CLineGroup
    {
        Velk::Graphics::CColor3 color;
        int penStyle = 0;
        double width = 1.0;
    };
    class CLinePainter;
    void DrawVerticalLines(CLinePainter& painter, int width);
    void DrawHorizontalLines(CLinePainter& painter, int height);

    Velk::DataModel::Controls::IParamViewerConfig& m_x;
    Velk::DataModel::Controls::IParamViewerConfig& m_y;
    bool m_xEnabled = true;
    bool m_yEnabled = true;
    CLineGroup m_main;
    CLineGroup m_origin;
    CLineGroup m_subdivision;
    int m_xSubdivisions = 0;
    int m_ySubdivisions = 0;
    double m_skinScale = 1.0;
};

} // namespace Velk::DataModel::GUIWidgets
