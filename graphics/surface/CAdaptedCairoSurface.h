#pragma once

#include "graphics/surface/CairoDrawSurface.h"

namespace Velk::Graphics {

// A drawing surface on a device context that hands the DC back when drawing
// is done, so the caller can finish with GDI.
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Flushes the drawing into the DC and returns it; afterwards the surface
    // is only destroyed.
    virtual HDC Detach() = 0;
};

class CAdaptedCairoSurface : public CairoDrawSurface, public virtual IAdaptedDrawSurface
{
public:
    // The DC is not owned: the surface never releases or deletes it.
    CAdaptedCairoSurface(cairo_t* context, HDC dc);
    ~CAdaptedCairoSurface() override;

    HDC Detach() override;

private:
    HDC m_dc;
};

// A new surface (the caller's) on the DC, or null. The two integers are not
// used (callers pass -1, -1).
IAdaptedDrawSurface* CreateDrawSurfaceForDC(HDC dc, int unused1 = -1, int unused2 = -1);

} // namespace Velk::Graphics
