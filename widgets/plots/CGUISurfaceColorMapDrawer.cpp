#include "widgets/plots/CGUISurfaceColorMapDrawer.h"

#include "widgets/controls/IFunctionViewers.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <utility>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DSize;

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Velk::DataModel::Controls::ISurfaceViewer& viewer)
    : CColorMapGraphicsBase(viewer.GetXConfig(), viewer.GetYConfig())
    , m_viewer(viewer)
    , m_cells(C2DSize(0, 0), 32)
{
    NotifyExtraPixelsOn(m_viewer.GetZoomChangedEvent());
    RedrawOn(m_viewer.GetSurfaceChangedEvent());
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer() = default;

void CGUISurfaceColorMapDrawer::Draw(Velk::Graphics::IDrawSurface& surface)
{
    const C2DSize& size = GetCurrentSize();
    int columns = CellsOf(size.width, m_viewer.GetXConfig().GetVisiblePositionsCount());
    int rows = CellsOf(size.height, m_viewer.GetYConfig().GetVisiblePositionsCount());
    const bool exchanged = m_orientation == 1;
    if (exchanged) {
        std::swap(columns, rows);
        columns = std::min(columns, MaxCells(size.width));
        rows = std::min(rows, MaxCells(size.height));
    }

    const C2DSize image = m_cells.GetSize();
    const C2DSize wanted(std::min(std::max(columns, size.width), kMaxColorMapSide),
                         std::min(std::max(rows, size.height), kMaxColorMapSide));
    if (image.width < wanted.width || image.height < wanted.height)
        m_cells.Resize(wanted);
    const CCellRows cells(m_cells);
    if (cells.IsEmpty())
        return;

    if (columns > 1 && rows > 1) {
        // Cells carry the opacity, premultiplied as the surfaces hold pixels.
        const int alpha = OpacityToAlpha(m_opacity);
        const double columnStep = 1.0 / (columns - 1), rowStep = 1.0 / (rows - 1);
        Velk::Graphics::CColor3 color;
        double x = 0;
        for (int j = 0; j < columns; ++j, x += columnStep) {
            double y = 0;
            // Row 0 is the top: y grows upwards.
            for (int i = rows - 1; i >= 0; --i, y += rowStep) {
                const double t = exchanged ? m_viewer.GetSurfacePosition(y, x, true)
                                           : m_viewer.GetSurfacePosition(x, y, true);
                m_gradient.GetColor(t, color);
                cells.Row(i)[j] = PremultipliedPixel(color, alpha);
            }
        }
    }
    if (columns <= 0 || rows <= 0)
        return;
    surface.SaveState();
    surface.GetSettings().SetAntialias(Velk::Graphics::kAntialiasFast);
    PaintCellsStretched(surface, m_cells, columns, rows, size, 1.0);
    surface.RestoreState();
}

} // namespace Velk::DataModel::GUIWidgets
