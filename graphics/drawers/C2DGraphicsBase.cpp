#include "graphics/drawers/C2DGraphicsBase.h"

#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::Graphics {

void RemoveRectangleFromClip(IDrawSurface& surface, const Velk::Core::C2DRectangle& r)
{
    surface.GetSettings().SetFillRule(kFillRuleWinding);
    surface.GetPath().Clear();
    const DoubleRectangle clip = surface.GetClipping().GetClipExtents();
    surface.GetPath().Rectangle(clip.x, clip.y, clip.width, clip.height);
    surface.GetPath().Rectangle(r.x + r.width, r.y, -r.width, r.height);
    surface.ClipWithPath();
}

void C2DGraphicsBase::SetSize(const Velk::Core::C2DSize& size)
{
    const Velk::Core::C2DSize clamped(std::max(size.width, 0), std::max(size.height, 0));
    if (clamped == m_size)
        return;
    m_size = clamped;
    m_sizeChanged.Notify();
}

void C2DGraphicsBase::ExcludeOpaqueArea(IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                                        const Velk::Core::C2DRectangle& area)
{
    if (IsTransparent())
        return;
    const Velk::Core::C2DRectangle cut =
        Velk::Core::Intersection(Velk::Core::C2DRectangle(origin, m_size), area);
    if (cut.width > 0 && cut.height > 0)
        RemoveRectangleFromClip(surface, cut);
}

void C2DGraphicsBase::InvalidateAll()
{
    m_invalidate.Notify(Velk::Core::C2DRectangle(0, 0, m_size.width, m_size.height));
}

} // namespace Velk::Graphics
