#include "graphics/surface/DrawingUtilities.h"

#include "graphics/surface/IDrawSurface.h"

namespace Velk::Graphics {

namespace {

constexpr double kByteToUnit = 0.00392156862745098;

void PaintArea(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DPoint& source,
               const Velk::Core::C2DPoint& destination, const Velk::Core::C2DSize& size, const double* alpha)
{
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    surface.GetSource().SetBitmap(&bitmap, source.x, source.y, kExtendNone, kFilterBilinear);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, size.width, size.height);
    surface.ClipWithPath();
    if (alpha)
        surface.PaintWithAlpha(*alpha);
    else
        surface.Paint();
    surface.RestoreState();
}

} // namespace

void PaintBitmapArea(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DPoint& source,
                     const Velk::Core::C2DPoint& destination, const Velk::Core::C2DSize& size, int32_t opacity)
{
    const double alpha = opacity * kByteToUnit;
    PaintArea(surface, bitmap, source, destination, size, &alpha);
}

void PaintBitmapArea(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DPoint& source,
                     const Velk::Core::C2DPoint& destination, const Velk::Core::C2DSize& size)
{
    PaintArea(surface, bitmap, source, destination, size, nullptr);
}

void PaintBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DRectangle& source,
                       const Velk::Core::C2DRectangle& destination, int32_t filter, double opacity, bool padEdges)
{
    if (source.width == 0 || source.height == 0)
        return;
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    surface.GetTransform().Scale(double(destination.width) / double(source.width),
                                 double(destination.height) / double(source.height));
    surface.GetSource().SetBitmap(&bitmap, source.x, source.y, padEdges ? kExtendPad : kExtendNone,
                                  PatternFilter(filter));
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, source.width, source.height);
    surface.ClipWithPath();
    if (opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(opacity);
    surface.RestoreState();
}

void StrokeLine(IDrawSurface& surface, const Velk::Core::C2DDoublePoint& start, const Velk::Core::C2DDoublePoint& end)
{
    surface.GetPath().Clear();
    surface.GetPath().MoveTo(start.x, start.y);
    surface.GetPath().LineTo(end.x, end.y);
    surface.StrokePath();
}

void StrokePixelLine(IDrawSurface& surface, const Velk::Core::C2DPoint& start, const Velk::Core::C2DPoint& end)
{
    surface.GetPath().Clear();
    surface.GetPath().MoveTo(start.y == end.y ? start.x : start.x + 0.5, start.y + 0.5);
    surface.GetPath().LineTo(end.x + 0.5, end.y + 0.5);
    surface.StrokePath();
}

void StrokePixelRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
    surface.StrokePath();
}

void ClipToRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect)
{
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(rect.x, rect.y, rect.width, rect.height);
    surface.ClipWithPath();
}

bool IsClipEmpty(IDrawSurface& surface)
{
    const DoubleRectangle extents = surface.GetClipping().GetClipExtents();
    return extents.width == 0 || extents.height == 0;
}

void FillRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect)
{
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(rect.x, rect.y, rect.width, rect.height);
    surface.FillPath();
}

void SetSourceColor(IDrawSurface& surface, const CColor3& color, double opacity)
{
    const float f = 1.0f / 255.0f;
    const double r = double(color.r * f), g = double(color.g * f), b = double(color.b * f);
    if (opacity >= 1)
        surface.GetSource().SetRGB(r, g, b);
    else
        surface.GetSource().SetRGBA(r, g, b, opacity);
}

} // namespace Velk::Graphics
