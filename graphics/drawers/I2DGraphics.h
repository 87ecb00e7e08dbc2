#pragma once

// The drawable contract: anything drawn into an area of a widget knows its
// size, draws itself at the user-space origin, answers hit tests in its own
// coordinates and asks its host to draw areas of it again.
#include "core/events/IEventProvider.h"
#include "core/events/TArgEventProvider.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"

namespace Velk::Graphics {

class IDrawSurface;

class IConst2DSize
{
public:
    virtual void GetSize(Velk::Core::C2DSize& size) const = 0;
    // Notified after every change of the size.
    virtual Velk::Core::IEventProvider* GetSizeChangedEvent() = 0;
    virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
    // Negative components become 0.
    virtual void SetSize(const Velk::Core::C2DSize& size) = 0;
};

class I2DDrawer
{
public:
    // The whole drawer with its top-left corner at user-space (0, 0).
    virtual void Draw(IDrawSurface& surface) = 0;
    virtual bool HitTest(const Velk::Core::C2DPoint& point) = 0;
    // Whether the drawer supports drawing at that opacity (0 to 1).
    virtual bool SetOpacity(double opacity) = 0;
    virtual ~I2DDrawer() = default;
};

using InvalidateEventProvider = Velk::Core::TIArgEventProvider<const Velk::Core::C2DRectangle&>;

class I2DGraphics : public I2DDrawer, public virtual I2DSize
{
public:
    // Redraw requests, with the rectangle in the drawer's coordinates.
    virtual InvalidateEventProvider* GetInvalidateEvent() = 0;
    // Whether anything under the drawer can show through it.
    virtual bool IsTransparent() = 0;
    // Unless transparent, removes the drawer's rectangle at the origin, cut
    // to the area, from the surface's clip.
    virtual void ExcludeOpaqueArea(IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                                   const Velk::Core::C2DRectangle& area) = 0;
    // The device scale the host draws at.
    virtual void SetScaleFactor(double scale) = 0;
};

// Removes a rectangle from a surface's clip: the clip extents and the
// rectangle traced the other way round, clipped with the winding rule.
void RemoveRectangleFromClip(IDrawSurface& surface, const Velk::Core::C2DRectangle& rect);

} // namespace Velk::Graphics
