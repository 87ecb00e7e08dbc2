#pragma once

// The ruler: the value labels of one parameter's value grid.
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/plots/CGUIRulerGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CRulerParts
{
    CRulerParts() : drawer(config) {}
    Velk::DataModel::Controls::CParamViewerConfig config;
    CGUIRulerGraphics drawer;
};

class CGUIRuler : public TPlotWidget<CRulerParts>
{
public:
    CGUIRuler();
    ~CGUIRuler() override;

    Velk::DataModel::Controls::CParamViewerConfig& GetConfig() { return m_parts.config; }
    // The axis (no prefix), then the orientation, margin and label placement.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element, double scale);
};

} // namespace Velk::DataModel::GUIWidgets
