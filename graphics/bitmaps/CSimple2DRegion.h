#pragma once

#include "core/geometry/C2DRectangle.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

class ISimple2DRegion
{
public:
    virtual Velk::Core::C2DRectangle GetBounds() const = 0;
    virtual bool IsEmpty() const = 0;
    // A copy (the caller's).
    virtual ISimple2DRegion* Clone() const = 0;
    virtual void Intersect(const Velk::Core::C2DRectangle& rect) = 0;
    virtual void Offset(int32_t dx, int32_t dy) = 0;
    virtual Velk::Core::C2DRectangle GetIntersectionBounds(const Velk::Core::C2DRectangle& rect) const = 0;
    virtual ~ISimple2DRegion() = default;
};

// A GDI region of rectangles.
class CSimple2DRegion : public ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Velk::Core::C2DRectangle& rect);
    // Takes the region (owned or not).
    CSimple2DRegion(HRGN region, bool owned);
    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;
    ~CSimple2DRegion() override;

    Velk::Core::C2DRectangle GetBounds() const override;
    bool IsEmpty() const override;
    ISimple2DRegion* Clone() const override;
    void Intersect(const Velk::Core::C2DRectangle& rect) override;
    void Offset(int32_t dx, int32_t dy) override;
    Velk::Core::C2DRectangle GetIntersectionBounds(const Velk::Core::C2DRectangle& rect) const override;

    HRGN GetHandle() const { return m_region; }

private:
    HRGN m_region;
    bool m_owned;
};

} // namespace Velk::Graphics
