#pragma once

// Recurring sequences of calls on a drawing surface.
#include "core/geometry/C2DDoublePoint.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"

#include <cstdint>

namespace Velk::Graphics {

class IBitmap;
class IDrawSurface;

// A colour of a drawer: three bytes R, G, B.
struct CColor3
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    bool operator==(const CColor3& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const CColor3& o) const { return !(*this == o); }
};

// The bitmap's source point lands on the destination point; exactly a
// rectangle of the size is painted, at opacity / 255.
void PaintBitmapArea(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DPoint& source,
                     const Velk::Core::C2DPoint& destination, const Velk::Core::C2DSize& size, int32_t opacity);
void PaintBitmapArea(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DPoint& source,
                     const Velk::Core::C2DPoint& destination, const Velk::Core::C2DSize& size);
// The source rectangle stretched onto the destination rectangle; nothing at
// all for an empty source.
void PaintBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Velk::Core::C2DRectangle& source,
                       const Velk::Core::C2DRectangle& destination, int32_t filter, double opacity, bool padEdges);
void StrokeLine(IDrawSurface& surface, const Velk::Core::C2DDoublePoint& start, const Velk::Core::C2DDoublePoint& end);
// Lines and outlines on pixel centres.
void StrokePixelLine(IDrawSurface& surface, const Velk::Core::C2DPoint& start, const Velk::Core::C2DPoint& end);
void StrokePixelRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect);
void ClipToRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect);
bool IsClipEmpty(IDrawSurface& surface);
void FillRectangle(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect);
void SetSourceColor(IDrawSurface& surface, const CColor3& color, double opacity);

} // namespace Velk::Graphics
