#pragma once

#include "widgets/plots/PlotDrawing.h"

namespace Velk::DataModel::Controls {
class ICurveViewer;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a curve graph: samples the curve of its viewer (not owned)
// across the plot and draws it as a line, as bars from the value axis'
// default position, or as the area between the two. Every draw evaluates the
// curve afresh, and only where the clip needs it.
class CCurveGraphics : public CLinePlotGraphicsBase
{
public:
    enum EGraphStyle : int { kLine = 0, kBarGraph = 1, kFilled = 2 };

    explicit CCurveGraphics(Velk::DataModel::Controls::ICurveViewer& viewer);
    ~CCurveGraphics() override;

    // The graph style is an EGraphStyle; any other style draws nothing.

    // Samples per pixel of a continuous x axis.
    void SetSampleRate(float rate) { SetOption(m_sampleRate, rate); }
    float GetSampleRate() const { return m_sampleRate; }
    // Whether evaluations are limited to [0, 1] (off when made).
    void SetClamp(bool clamp) { SetOption(m_clamp, clamp); }
    bool IsClamped() const { return m_clamp; }
    // Whether a horizontal line much denser than the pixels is drawn as one
    // stroke per column (off when made).
    void SetEnvelope(bool envelope) { SetOption(m_envelope, envelope); }
    bool IsEnvelope() const { return m_envelope; }

    // How far the zoomed plot reaches beyond the area, for scroll bars.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

    // I2DDrawer
    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    // In horizontal terms: on the line, or between the curve and the origin.
    bool HitTest(const Velk::Core::C2DPoint& point) override;

    // The plotting routines, in plot coordinates (samples along x from 0 to
    // L - 1, values along y from 0 to V - 1, y up); the count is at least 2
    // and the step, in plot units, above 0.
    void DrawLineGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawVerticalLineGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawBarGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawVerticalBarGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawFilledGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawVerticalFilledGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);
    void DrawLineEnvelope(Velk::Graphics::IDrawSurface& surface, int32_t count, double step);

private:
    // The sample axis' and value axis' extents.
    struct CExtent
    {
        double along;
        double across;
    };
    CExtent Extent(bool vertical) const;
    void LineGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step, CExtent extent);
    void BarGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step, CExtent extent);
    void FilledGraph(Velk::Graphics::IDrawSurface& surface, int32_t count, double step, CExtent extent);
    // The curve's finite position at a normalised x.
    double Position(double x) const;
    double Baseline() const;

    Velk::DataModel::Controls::ICurveViewer& m_viewer;
    float m_sampleRate = 1.0f;
    bool m_clamp = false;
    bool m_envelope = false;
};

} // namespace Velk::DataModel::GUIWidgets
