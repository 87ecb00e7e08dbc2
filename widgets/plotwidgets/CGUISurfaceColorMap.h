#pragma once

// The surface colour map: a model surface seen from above, its value shown
// by colour.
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CGUISurfaceColorMapDrawer.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CSurfaceColorMapParts
{
    explicit CSurfaceColorMapParts(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface)
        : viewer(surface), drawer(viewer)
    {
    }
    Velk::DataModel::Controls::CSurfaceViewer viewer;
    CGUISurfaceColorMapDrawer drawer;
};

class CGUISurfaceColorMap : public TPlotWidget<CSurfaceColorMapParts>
{
public:
    explicit CGUISurfaceColorMap(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface = nullptr);
    ~CGUISurfaceColorMap() override;

    Velk::DataModel::Controls::CSurfaceViewer& GetSurfaceViewer() { return m_parts.viewer; }
    // The axes under "x_", "y_" and "z_", "orientation" and "sample_rate";
    // the builder sets the colours.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);
};

} // namespace Velk::DataModel::GUIWidgets
