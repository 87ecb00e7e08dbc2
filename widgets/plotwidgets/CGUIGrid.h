#pragma once

// The grid: graduation lines of two parameters' value grids.
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/plots/CGridGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CGridParts
{
    CGridParts() : drawer(x, y) {}
    Velk::DataModel::Controls::CParamViewerConfig x;
    Velk::DataModel::Controls::CParamViewerConfig y;
    CGridGraphics drawer;
};

class CGUIGrid : public TPlotWidget<CGridParts>
{
public:
    CGUIGrid();
    ~CGUIGrid() override;

    Velk::DataModel::Controls::CParamViewerConfig& GetXConfig() { return m_parts.x; }
    Velk::DataModel::Controls::CParamViewerConfig& GetYConfig() { return m_parts.y; }
    // An axis follows a parameter's description; without one it is off.
    void SetXParamInfo(const Velk::DataModel::Objects::IConstParamInfo* info);
    void SetYParamInfo(const Velk::DataModel::Objects::IConstParamInfo* info);
    // The axes under "x_" and "y_", then the drawer's options.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element, double scale);
};

} // namespace Velk::DataModel::GUIWidgets
