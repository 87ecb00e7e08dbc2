#include "widgets/plots/PlotDrawing.h"

#include "core/events/IEventProvider.h"
#include "graphics/bitmaps/IBitmap.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <climits>

namespace Velk::DataModel::GUIWidgets {

int TruncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int MaxCells(int pixels)
{
    return pixels <= 0 ? 0 : (pixels > kMaxColorMapSide / kMaxSamplesPerPixel ? kMaxColorMapSide : pixels * kMaxSamplesPerPixel);
}

void SetPlotAntialias(Velk::Graphics::IDrawSurface& surface, bool antiAlias, int mode)
{
    surface.GetSettings().SetAntialias(antiAlias ? Velk::Graphics::DrawAntialias(mode)
                                                 : Velk::Graphics::kAntialiasNone);
}

int OpacityToAlpha(double opacity)
{
    const int alpha = TruncToInt(opacity * 255 + 0.5);
    return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

uint32_t PremultipliedPixel(const Velk::Graphics::CColor3& color, int alpha)
{
    if (alpha == 255)
        return 0xFF000000u | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    const auto scale = [alpha](uint8_t c) { return uint32_t((c * alpha + 127) / 255); };
    return uint32_t(alpha) << 24 | scale(color.r) << 16 | scale(color.g) << 8 | scale(color.b);
}

CCellRows::CCellRows(Velk::Graphics::IBitmap& bitmap) : m_pixels(static_cast<uint32_t*>(bitmap.GetPixels()))
{
    const Velk::Core::C2DSize size = bitmap.GetSize();
    m_width = m_pixels ? size.width : 0;
    m_height = m_pixels ? size.height : 0;
}

void PaintCellsStretched(Velk::Graphics::IDrawSurface& surface, Velk::Graphics::IBitmap& cells, int columns, int rows,
                         const Velk::Core::C2DSize& area, double opacity)
{
    const CCellRows pixels(cells);
    if (columns <= 0 || rows <= 0 || columns > pixels.Width() || rows > pixels.Height())
        return;
    if (columns < pixels.Width())
        for (int y = 0; y < rows; ++y)
            pixels.Row(y)[columns] = pixels.Row(y)[columns - 1];
    if (rows < pixels.Height())
        std::copy_n(pixels.Row(rows - 1), columns < pixels.Width() ? columns + 1 : columns, pixels.Row(rows));
    Velk::Graphics::PaintBitmapScaled(surface, cells, Velk::Core::C2DRectangle(0, 0, columns, rows),
                                      Velk::Core::C2DRectangle(0, 0, area.width, area.height),
                                      Velk::Graphics::kFilterBilinear, opacity, true);
}

CListenerSet::~CListenerSet()
{
    for (auto it = m_links.rbegin(); it != m_links.rend(); ++it)
        it->first->RemoveListener(it->second);
}

void CListenerSet::Add(Velk::Core::IEventProvider& provider, Velk::Core::ICommand& command)
{
    provider.AddListener(&command);
    m_links.emplace_back(&provider, &command);
}

CPlotGraphicsBase::CPlotGraphicsBase()
    : m_redrawCommand(this, &CPlotGraphicsBase::Redraw)
    , m_extraPixelsCommand(this, &CPlotGraphicsBase::NotifyExtraPixels)
{
    NotifyExtraPixelsOn(*GetSizeChangedEvent());
}

CPlotGraphicsBase::~CPlotGraphicsBase() = default;

bool CPlotGraphicsBase::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CLinePlotGraphicsBase::BeginLines(Velk::Graphics::IDrawSurface& surface) const
{
    surface.SaveState();
    Velk::Graphics::SetSourceColor(surface, m_color, m_opacity);
    surface.GetSettings().SetLineWidth(m_lineWidth);
    SetPlotAntialias(surface, m_antiAlias, m_antiAliasMode);
}

} // namespace Velk::DataModel::GUIWidgets
