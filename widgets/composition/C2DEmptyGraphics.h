#pragma once

// The drawer of input areas that show nothing: optionally transparent, so
// that what lies behind is painted, and optionally hit over its whole size.
#include "graphics/drawers/C2DGraphicsBase.h"

namespace Velk::Graphics {

class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    explicit C2DEmptyGraphics(bool transparent = true, bool hit = true) : m_transparent(transparent), m_hit(hit) {}

    void Draw(IDrawSurface&) override {}
    bool HitTest(const Velk::Core::C2DPoint& point) override
    {
        const Velk::Core::C2DSize& size = GetCurrentSize();
        return m_hit && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
    }
    bool SetOpacity(double) override { return true; }
    bool IsTransparent() override { return m_transparent; }

private:
    bool m_transparent;
    bool m_hit;
};

} // namespace Velk::Graphics
