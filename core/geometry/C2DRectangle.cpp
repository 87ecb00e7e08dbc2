#include "core/geometry/C2DRectangle.h"

#include <algorithm>

namespace Velk::Core {

void C2DRectangle::Normalize()
{
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
}

void C2DRectangle::Subtract(const C2DRectangle& o)
{
    if (o.x <= x && o.x + o.width >= x + width) {
        if (o.y <= y) {
            const int32_t overlap = o.y + o.height - y;
            if (overlap > 0) {
                height -= overlap;
                y += overlap;
            }
        } else if (o.y + o.height >= y + height) {
            const int32_t overlap = y + height - o.y;
            if (overlap > 0)
                height -= overlap;
        }
    } else if (o.y <= y && o.y + o.height >= y + height) {
        if (o.x <= x) {
            const int32_t overlap = o.x + o.width - x;
            if (overlap > 0) {
                width -= overlap;
                x += overlap;
            }
        } else if (o.x + o.width >= x + width) {
            const int32_t overlap = x + width - o.x;
            if (overlap > 0)
                width -= overlap;
        }
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
}

C2DRectangle C2DRectangle::Intersection(const C2DRectangle& a, const C2DRectangle& b)
{
    C2DRectangle r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    r.width = std::max(std::min(a.x + a.width, b.x + b.width) - r.x, 0);
    r.height = std::max(std::min(a.y + a.height, b.y + b.height) - r.y, 0);
    return r;
}

} // namespace Velk::Core
