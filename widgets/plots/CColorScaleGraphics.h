#pragma once

#include "widgets/plots/HSVColorGradient.h"
#include "widgets/plots/PlotDrawing.h"
#include "graphics/bitmaps/CBitmap.h"

namespace Velk::DataModel::Controls {
class IParamViewerConfig;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a colour scale: a strip of gradient colours sampled at the
// positions of an axis configuration's value grid (not owned), from the low
// colour at the parameter's minimum to the high colour at its maximum, and
// stretched over the area with bilinear blending.
class CColorScaleGraphics : public CPlotGraphicsBase
{
public:
    explicit CColorScaleGraphics(Velk::DataModel::Controls::IParamViewerConfig& config);
    ~CColorScaleGraphics() override;

    // Both redraw, changed or not.
    void SetLowColor(const Velk::Graphics::CColor3& color);
    void SetHighColor(const Velk::Graphics::CColor3& color);
    const HSVColorGradient& GetGradient() const { return m_gradient; }
    // Non-zero: low at the bottom, high at the top.
    void SetVertical(int vertical) { SetOption(m_vertical, vertical); }
    int IsVertical() const { return m_vertical; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;

private:
    Velk::DataModel::Controls::IParamViewerConfig& m_config;
    int m_vertical = 0;
    HSVColorGradient m_gradient;
    // One row or column of samples; only grows.
    Velk::Graphics::CDIBBitmap m_strip;
};

} // namespace Velk::DataModel::GUIWidgets
