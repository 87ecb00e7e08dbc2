// Regions over pixman: rectangles, combinations, offsets and their data.
#include "platform/win32/WinGdi.h"
#include "platform/win32/internal/GdiObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Velk::Platform::Detail;

namespace Velk::Platform::Detail {

int RegionType(const pixman_region32_t& region)
{
    const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region));
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<pixman_region32_t> NewRegionCopy(const pixman_region32_t& source)
{
    auto region = std::shared_ptr<pixman_region32_t>(new pixman_region32_t, [](pixman_region32_t* r) {
        pixman_region32_fini(r);
        delete r;
    });
    pixman_region32_init(region.get());
    pixman_region32_copy(region.get(), const_cast<pixman_region32_t*>(&source));
    return region;
}

} // namespace Velk::Platform::Detail

namespace {

// Region coordinates stay within half the int range, so that no width,
// height or offset that pixman computes from them can overflow.
constexpr int64_t kRegionLimit = INT32_MAX / 2;

int64_t ClampCoordinate(int64_t value)
{
    return std::clamp<int64_t>(value, -kRegionLimit, kRegionLimit);
}

// pixman wants width and height that fit; GDI takes the corners in any order.
void InitRect(pixman_region32_t& region, int left, int top, int right, int bottom)
{
    int64_t l = ClampCoordinate(left), t = ClampCoordinate(top), r = ClampCoordinate(right),
            b = ClampCoordinate(bottom);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (l == r || t == b)
        pixman_region32_init(&region);
    else
        pixman_region32_init_rect(&region, int(l), int(t), unsigned(r - l), unsigned(b - t));
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto object = std::make_unique<CRegionObject>();
    pixman_region32_fini(&object->region);
    InitRect(object->region, left, top, right, bottom);
    return static_cast<HRGN>(AddObject(std::move(object)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto* r = Find<CRegionObject>(region);
    if (!r)
        return FALSE;
    pixman_region32_fini(&r->region);
    InitRect(r->region, left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode)
{
    auto* d = Find<CRegionObject>(dest);
    auto* a = Find<CRegionObject>(source1);
    if (!d || !a)
        return ERROR;
    pixman_region32_t result;
    pixman_region32_init(&result);
    if (mode == RGN_COPY) {
        pixman_region32_copy(&result, &a->region);
    } else {
        auto* b = Find<CRegionObject>(source2);
        if (!b) {
            pixman_region32_fini(&result);
            return ERROR;
        }
        switch (mode) {
        case RGN_AND: pixman_region32_intersect(&result, &a->region, &b->region); break;
        case RGN_OR: pixman_region32_union(&result, &a->region, &b->region); break;
        case RGN_DIFF: pixman_region32_subtract(&result, &a->region, &b->region); break;
        case RGN_XOR: {
            pixman_region32_t both;
            pixman_region32_init(&both);
            pixman_region32_intersect(&both, &a->region, &b->region);
            pixman_region32_union(&result, &a->region, &b->region);
            pixman_region32_subtract(&result, &result, &both);
            pixman_region32_fini(&both);
            break;
        }
        default:
            pixman_region32_fini(&result);
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
    }
    pixman_region32_copy(&d->region, &result);
    pixman_region32_fini(&result);
    return RegionType(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto* r = Find<CRegionObject>(region);
    if (!r)
        return ERROR;
    // Parts moved past the limit are cut off rather than wrapped around.
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&r->region, &count);
    std::vector<pixman_box32_t> moved;
    moved.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t box{int(ClampCoordinate(int64_t(boxes[i].x1) + dx)),
                                 int(ClampCoordinate(int64_t(boxes[i].y1) + dy)),
                                 int(ClampCoordinate(int64_t(boxes[i].x2) + dx)),
                                 int(ClampCoordinate(int64_t(boxes[i].y2) + dy))};
        if (box.x1 < box.x2 && box.y1 < box.y2)
            moved.push_back(box);
    }
    pixman_region32_t result;
    pixman_region32_init_rects(&result, moved.data(), int(moved.size()));
    pixman_region32_copy(&r->region, &result);
    pixman_region32_fini(&result);
    return RegionType(r->region);
}

int GetRgnBox(HRGN region, RECT* box)
{
    auto* r = Find<CRegionObject>(region);
    if (!r || !box)
        return ERROR;
    const pixman_box32_t* e = pixman_region32_extents(&r->region);
    const int type = RegionType(r->region);
    if (type == NULLREGION)
        *box = RECT{0, 0, 0, 0};
    else
        *box = RECT{e->x1, e->y1, e->x2, e->y2};
    return type;
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data)
{
    auto* r = Find<CRegionObject>(region);
    if (!r)
        return 0;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&r->region, &count);
    const uint64_t bytes = uint64_t(sizeof(RGNDATAHEADER)) + uint64_t(count) * sizeof(RECT);
    if (bytes > UINT32_MAX)
        return 0;
    const DWORD needed = DWORD(bytes);
    if (!data)
        return needed;
    if (size < needed)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(count);
    data->rdh.nRgnSize = DWORD(size_t(count) * sizeof(RECT));
    const pixman_box32_t* e = pixman_region32_extents(&r->region);
    data->rdh.rcBound = count ? RECT{e->x1, e->y1, e->x2, e->y2} : RECT{0, 0, 0, 0};
    auto* rects = reinterpret_cast<RECT*>(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER));
    for (int i = 0; i < count; ++i) {
        const RECT rc{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        std::memcpy(rects + i, &rc, sizeof(RECT));
    }
    return size;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto* r = Find<CRegionObject>(region);
    return r && pixman_region32_contains_point(&r->region, x, y, nullptr) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN first, HRGN second)
{
    auto* a = Find<CRegionObject>(first);
    auto* b = Find<CRegionObject>(second);
    if (!a || !b)
        return ERROR;
    return pixman_region32_equal(&a->region, &b->region) ? TRUE : FALSE;
}
