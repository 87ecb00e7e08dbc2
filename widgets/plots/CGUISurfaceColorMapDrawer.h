#pragma once

#include "widgets/plots/CColorMapGraphicsBase.h"
#include "graphics/bitmaps/CBitmap.h"

namespace Velk::DataModel::Controls {
class ISurfaceViewer;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a surface colour map: the surface of its viewer (not owned)
// evaluated once per cell of a grid set by the sample rate or the axes'
// positions counts, each cell coloured by the gradient, and the cells
// stretched over the area with bilinear filtering.
class CGUISurfaceColorMapDrawer : public CColorMapGraphicsBase
{
public:
    explicit CGUISurfaceColorMapDrawer(Velk::DataModel::Controls::ISurfaceViewer& viewer);
    ~CGUISurfaceColorMapDrawer() override;

    // 1 exchanges the axes: x runs upwards, y across. Redraws when changed.
    void SetOrientation(int orientation) { SetOption(m_orientation, orientation); }
    int GetOrientation() const { return m_orientation; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;

    // The computed cells (row 0 at the top), reused between draws.
    const Velk::Graphics::CDIBBitmap& GetCellImage() const { return m_cells; }

private:
    Velk::DataModel::Controls::ISurfaceViewer& m_viewer;
    Velk::Graphics::CDIBBitmap m_cells;
    int m_orientation = 0;
};

} // namespace Velk::DataModel::GUIWidgets
