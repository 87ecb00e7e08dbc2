#pragma once

// What the plot drawers share: the bounds on what a draw may compute, the
// treatment of non-finite curve values, colour cells of bitmaps and the
// listeners a drawer keeps on its sources.
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/surface/DrawingUtilities.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Velk::Core {
class ICommand;
class IEventProvider;
} // namespace Velk::Core

namespace Velk::Graphics {
class IBitmap;
class IDrawSurface;
} // namespace Velk::Graphics

namespace Velk::DataModel::GUIWidgets {

// Counts that skins, scripts and presets set are published with ranges far
// beyond what a plot can show; a draw never computes more than this.
constexpr int kMaxSamplesPerPixel = 4;
constexpr int kMaxXYPoints = 1 << 20;
constexpr int kMaxColorMapSide = 8192;

// Truncation toward zero into an int, saturating at its limits; NaN gives 0.
int TruncToInt(double value);
// The most cells or samples a draw computes along an extent of pixels.
int MaxCells(int pixels);

// A normalised position that a path can take: +infinity and NaN lie one plot
// height beyond the far edge (2), -infinity beyond the near edge (-1).
// Finite positions stay as they are up to many plot heights away, where a
// line still leaves the area at the same angle, but no further: the surface's
// fixed-point coordinates would wrap round.
constexpr double kFarthestPosition = 512.0;
inline double FinitePosition(double position)
{
    if (std::isfinite(position))
        return position < -kFarthestPosition ? -kFarthestPosition
                                             : (position > kFarthestPosition ? kFarthestPosition : position);
    return position < 0 ? -1.0 : 2.0;
}

// The drawer's mode when anti-aliasing is on, none otherwise.
void SetPlotAntialias(Velk::Graphics::IDrawSurface& surface, bool antiAlias, int mode);

// An opacity (1 or more opaque) as a byte: trunc(opacity x 255 + 0.5).
int OpacityToAlpha(double opacity);
// One ARGB32 word with the colour multiplied by the alpha, as cairo's
// surfaces hold their pixels.
uint32_t PremultipliedPixel(const Velk::Graphics::CColor3& color, int alpha);
// The cells of a 32-bit bitmap, its pixels and size read once (reading them
// asks the bitmap's handle each time); rows are width words apart.
class CCellRows
{
public:
    explicit CCellRows(Velk::Graphics::IBitmap& bitmap);
    uint32_t* Row(int y) const { return m_pixels + size_t(y) * size_t(m_width); }
    bool IsEmpty() const { return !m_pixels; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    uint32_t* m_pixels;
    int m_width;
    int m_height;
};
// Cells stretched over an area with bilinear filtering keep their colour up
// to the area's edges: the bitmap's edges extend, and where the cells fill
// only part of the bitmap, the last column and row are repeated once beyond
// them, so that nothing left from earlier draws blends in.
void PaintCellsStretched(Velk::Graphics::IDrawSurface& surface, Velk::Graphics::IBitmap& cells, int columns, int rows,
                         const Velk::Core::C2DSize& area, double opacity);

// Commands registered on event providers and removed again with this
// object; the providers must outlive it.
class CListenerSet
{
public:
    CListenerSet() = default;
    CListenerSet(const CListenerSet&) = delete;
    CListenerSet& operator=(const CListenerSet&) = delete;
    ~CListenerSet();

    void Add(Velk::Core::IEventProvider& provider, Velk::Core::ICommand& command);

private:
    std::vector<std::pair<Velk::Core::IEventProvider*, Velk::Core::ICommand*>> m_links;
};

// The base of the plot drawers: an opacity they apply themselves, redraws of
// the whole area on changes of options or sources, and the event of the
// published extra pixels. Plots never cover their area for sure.
class CPlotGraphicsBase : public Velk::Graphics::C2DGraphicsBase
{
public:
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }
    // Notified on every change of a zoom or of the size.
    Velk::Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }

protected:
    CPlotGraphicsBase();
    ~CPlotGraphicsBase() override;

    // Stores a changed option and redraws the whole area.
    template <class T>
    void SetOption(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        InvalidateAll();
    }
    // The sources' events: a change redraws the whole area; a zoom change
    // notifies the extra pixels (as the drawer's own size changes do).
    void RedrawOn(Velk::Core::IEventProvider& event) { m_listeners.Add(event, m_redrawCommand); }
    void NotifyExtraPixelsOn(Velk::Core::IEventProvider& event) { m_listeners.Add(event, m_extraPixelsCommand); }

    double m_opacity = 1.0;

private:
    void Redraw() { InvalidateAll(); }
    void NotifyExtraPixels() { m_extraPixelsChanged.Notify(); }

    Velk::Core::CEventProvider m_extraPixelsChanged;
    Velk::Core::TCommand<CPlotGraphicsBase> m_redrawCommand;
    Velk::Core::TCommand<CPlotGraphicsBase> m_extraPixelsCommand;
    CListenerSet m_listeners;
};

// The options of the drawers that draw lines and dots: colour, pen style,
// graph style, anti-aliasing and line width; each setter redraws the whole
// area when the value changes.
class CLinePlotGraphicsBase : public CPlotGraphicsBase
{
public:
    void SetColor(const Velk::Graphics::CColor3& color) { SetOption(m_color, color); }
    const Velk::Graphics::CColor3& GetColor() const { return m_color; }
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot: kept, lines stay solid.
    void SetPenStyle(int style) { SetOption(m_penStyle, style); }
    int GetPenStyle() const { return m_penStyle; }
    void SetGraphStyle(int style) { SetOption(m_graphStyle, style); }
    int GetGraphStyle() const { return m_graphStyle; }
    void SetAntiAlias(bool antiAlias) { SetOption(m_antiAlias, antiAlias); }
    bool IsAntiAlias() const { return m_antiAlias; }
    // The surface's code when anti-aliasing is on: 6 best, 4 fast.
    void SetAntiAliasMode(int mode) { SetOption(m_antiAliasMode, mode); }
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    // In pixels, the skin's scale factor applied.
    void SetLineWidth(double width) { SetOption(m_lineWidth, width); }
    double GetLineWidth() const { return m_lineWidth; }

protected:
    // Saves the surface's state, then sets the colour with the opacity, the
    // line width and the anti-aliasing.
    void BeginLines(Velk::Graphics::IDrawSurface& surface) const;

    Velk::Graphics::CColor3 m_color;
    int m_penStyle = 0;
    int m_graphStyle = 0;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6; // best
    double m_lineWidth = 1.0;
};

} // namespace Velk::DataModel::GUIWidgets
