#include "graphics/surface/CAdaptedCairoSurface.h"

#include "graphics/surface/CairoWin32Binding.h"

#include <utility>

namespace Velk::Graphics {

CAdaptedCairoSurface::CAdaptedCairoSurface(cairo_t* context, HDC dc)
    : CairoDrawSurface(context)
    , m_dc(dc)
{
}

CAdaptedCairoSurface::~CAdaptedCairoSurface()
{
    ReleaseContext();
}

HDC CAdaptedCairoSurface::Detach()
{
    ReleaseContext();
    return std::exchange(m_dc, nullptr);
}

IAdaptedDrawSurface* CreateDrawSurfaceForDC(HDC dc, int, int)
{
    if (!dc)
        return nullptr;
    cairo_t* context = CreateCairoContextForDC(dc);
    if (!context)
        return nullptr;
    auto* surface = new CAdaptedCairoSurface(context, dc);
    cairo_destroy(context);
    return surface;
}

} // namespace Velk::Graphics
