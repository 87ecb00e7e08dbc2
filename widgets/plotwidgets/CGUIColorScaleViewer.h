#pragma once

// The colour scale: the legend strip of a colour-coded plot.
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/plots/CColorScaleGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CColorScaleParts
{
    CColorScaleParts() : drawer(config) {}
    Velk::DataModel::Controls::CParamViewerConfig config;
    CColorScaleGraphics drawer;
};

class CGUIColorScaleViewer : public TPlotWidget<CColorScaleParts>
{
public:
    CGUIColorScaleViewer();
    ~CGUIColorScaleViewer() override;

    Velk::DataModel::Controls::CParamViewerConfig& GetConfig() { return m_parts.config; }
    // The axis (no prefix) and "orientation"; the builder sets the colours.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);
};

} // namespace Velk::DataModel::GUIWidgets
