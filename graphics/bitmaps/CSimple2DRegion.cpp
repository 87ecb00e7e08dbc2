#include "graphics/bitmaps/CSimple2DRegion.h"

#include "platform/win32/WinGdi.h"

namespace Velk::Graphics {

namespace {

Velk::Core::C2DRectangle BoundsOf(HRGN region)
{
    RECT box{};
    if (GetRgnBox(region, &box) == ERROR)
        return Velk::Core::C2DRectangle();
    return Velk::Core::C2DRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

HRGN RegionOf(const Velk::Core::C2DRectangle& r)
{
    return CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
}

} // namespace

CSimple2DRegion::CSimple2DRegion(const Velk::Core::C2DRectangle& rect)
    : m_region(RegionOf(rect))
    , m_owned(true)
{
}

CSimple2DRegion::CSimple2DRegion(HRGN region, bool owned)
    : m_region(region)
    , m_owned(owned)
{
}

CSimple2DRegion::~CSimple2DRegion()
{
    if (m_owned && m_region)
        DeleteObject(m_region);
}

Velk::Core::C2DRectangle CSimple2DRegion::GetBounds() const
{
    return BoundsOf(m_region);
}

bool CSimple2DRegion::IsEmpty() const
{
    const Velk::Core::C2DRectangle b = GetBounds();
    return b.width == 0 || b.height == 0;
}

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, m_region, nullptr, RGN_COPY);
    return new CSimple2DRegion(copy, true);
}

void CSimple2DRegion::Intersect(const Velk::Core::C2DRectangle& rect)
{
    HRGN other = RegionOf(rect);
    CombineRgn(m_region, m_region, other, RGN_AND);
    DeleteObject(other);
}

void CSimple2DRegion::Offset(int32_t dx, int32_t dy)
{
    OffsetRgn(m_region, dx, dy);
}

Velk::Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Velk::Core::C2DRectangle& rect) const
{
    HRGN other = RegionOf(rect);
    CombineRgn(other, m_region, other, RGN_AND);
    const Velk::Core::C2DRectangle bounds = BoundsOf(other);
    DeleteObject(other);
    return bounds;
}

} // namespace Velk::Graphics
