#pragma once

#include "core/geometry/Rectangle.h"
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::Graphics {

class ISharedBitmap;

// A drawable image from the resource cache: a bitmap or an SVG picture.
class ISharedImageResource : public I2DDrawer
{
public:
    // Logical size.
    virtual Velk::Core::C2DSize GetSize() const = 0;
    // The picture rendered for a device scale (the caller's), or null.
    virtual ISharedBitmap* GetBitmap(double scale) = 0;
    virtual bool HasTransparency() = 0;
    // While set, the resource draws with its edge pixels extended.
    virtual void SetExtendEdges(bool extend) = 0;
    // An identity of the underlying picture.
    virtual const void* GetNativeBitmap() const = 0;
    // The logical part of the picture with its top-left corner at the
    // origin, clipped to its size. Resources that sample pixels take them
    // only from inside the part, so a frame of a strip never shows its
    // neighbours at fractional scales.
    virtual void DrawPart(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& part);
};

} // namespace Velk::Graphics
