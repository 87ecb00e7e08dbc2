#pragma once

// The curve graph: one model curve plotted as a line, bars or an area.
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CCurveGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CCurveGraphParts
{
    explicit CCurveGraphParts(Velk::DataModel::Objects::IConstCaptureCurveObject* curve)
        : viewer(curve), drawer(viewer)
    {
    }
    Velk::DataModel::Controls::CCurveViewer viewer;
    CCurveGraphics drawer;
};

class CGUICurveViewer : public TPlotWidget<CCurveGraphParts>
{
public:
    // The curve may come later, through the viewer's connection.
    explicit CGUICurveViewer(Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr);
    ~CGUICurveViewer() override;

    Velk::DataModel::Controls::CCurveViewer& GetCurveViewer() { return m_parts.viewer; }
    // The axes and orientation, then the drawer's options; line widths are
    // multiplied by the skin's scale factor.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element, double scale);
};

} // namespace Velk::DataModel::GUIWidgets
