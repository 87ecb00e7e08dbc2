// Device contexts: selection of objects, saved states, clip and origin, and
// the generic object calls (GetObject, DeleteObject, stock objects).
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/GdiInternal.h"

#include <utility>
#include <algorithm>
#include <cstring>
#include <limits>

using namespace Velk::Platform::Detail;

namespace {

DCTargetProvider g_windowTargetProvider = nullptr;

CDCObject* FindDC(HDC dc)
{
    return Find<CDCObject>(dc);
}

template <class T>
HGDIOBJ AddStock(std::unique_ptr<T> object)
{
    object->SetStock();
    return AddObject(std::move(object));
}

struct CStockObjects
{
    HGDIOBJ brushes[6] = {};
    HGDIOBJ pens[3] = {};
    HGDIOBJ dcBrush = nullptr;
    HBITMAP bitmap = nullptr;

    CStockObjects()
    {
        const COLORREF brushColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                        RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
        for (int i = 0; i < 6; ++i) {
            auto brush = std::make_unique<CBrushObject>();
            brush->color = brushColors[i];
            brush->style = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
            brushes[i] = AddStock(std::move(brush));
        }
        const COLORREF penColors[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
        for (int i = 0; i < 3; ++i) {
            auto pen = std::make_unique<CPenObject>();
            pen->color = penColors[i];
            pen->null = i == 2;
            pens[i] = AddStock(std::move(pen));
        }
        auto brush = std::make_unique<CBrushObject>();
        brush->color = RGB(255, 255, 255);
        dcBrush = AddStock(std::move(brush));
        auto mono = std::make_unique<CBitmapObject>();
        AllocateBitmap(*mono, 1, 1, 1);
        bitmap = static_cast<HBITMAP>(AddStock(std::move(mono)));
    }
};

CStockObjects& Stock()
{
    static CStockObjects* stock = new CStockObjects;
    return *stock;
}

void InitDefaults(CDCState& state)
{
    state.font = GetStockFont(SYSTEM_FONT);
    state.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    state.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
}

// The extent a clip is combined with when the DC has no clip of its own.
void DeviceExtent(const CDCObject& dc, pixman_region32_t& region)
{
    CDCTarget target;
    if (dc.GetTarget(target))
        pixman_region32_init_rect(&region, 0, 0, unsigned(target.width), unsigned(target.height));
    else
        pixman_region32_init_rect(&region, -(1 << 27), -(1 << 27), 1u << 28, 1u << 28);
}

int ClipType(const CDCObject& dc)
{
    if (!dc.state.clip)
        return SIMPLEREGION;
    return RegionType(**dc.state.clip);
}

// Combines the DC's clip with a region in device coordinates.
int CombineClip(CDCObject& dc, const pixman_region32_t* region, int mode)
{
    pixman_region32_t base;
    if (dc.state.clip) {
        pixman_region32_init(&base);
        pixman_region32_copy(&base, dc.state.clip->get());
    } else {
        DeviceExtent(dc, base);
    }
    pixman_region32_t result;
    pixman_region32_init(&result);
    switch (mode) {
    case RGN_AND: pixman_region32_intersect(&result, &base, const_cast<pixman_region32_t*>(region)); break;
    case RGN_OR: pixman_region32_union(&result, &base, const_cast<pixman_region32_t*>(region)); break;
    case RGN_DIFF: pixman_region32_subtract(&result, &base, const_cast<pixman_region32_t*>(region)); break;
    case RGN_XOR: {
        pixman_region32_t both;
        pixman_region32_init(&both);
        pixman_region32_intersect(&both, &base, const_cast<pixman_region32_t*>(region));
        pixman_region32_union(&result, &base, const_cast<pixman_region32_t*>(region));
        pixman_region32_subtract(&result, &result, &both);
        pixman_region32_fini(&both);
        break;
    }
    case RGN_COPY: pixman_region32_copy(&result, const_cast<pixman_region32_t*>(region)); break;
    default:
        pixman_region32_fini(&base);
        pixman_region32_fini(&result);
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    dc.state.clip = NewRegionCopy(result);
    pixman_region32_fini(&base);
    pixman_region32_fini(&result);
    return ClipType(dc);
}

// Moves a bitmap selection from one handle to another on a memory DC.
bool SwapBitmap(CDCObject& dc, HBITMAP next, HDC self)
{
    auto* nextBitmap = Find<CBitmapObject>(next);
    if (!nextBitmap)
        return false;
    if (nextBitmap->selectedInto && nextBitmap->selectedInto != self && !nextBitmap->IsStock())
        return false;
    if (auto* previous = Find<CBitmapObject>(dc.state.bitmap); previous && previous->selectedInto == self)
        previous->selectedInto = nullptr;
    if (!nextBitmap->IsStock())
        nextBitmap->selectedInto = self;
    dc.state.bitmap = next;
    return true;
}

HDC NewDC(std::unique_ptr<CDCObject> dc)
{
    return static_cast<HDC>(AddObject(std::move(dc)));
}

} // namespace

namespace Velk::Platform::Detail {

HBITMAP GetStockBitmap()
{
    return Stock().bitmap;
}

void SetWindowDCTargetProvider(DCTargetProvider provider)
{
    g_windowTargetProvider = provider;
}

HDC CreateWindowDC(HWND window, bool screen)
{
    auto dc = std::make_unique<CDCObject>();
    dc->type = screen ? CDCObject::EType::Screen : CDCObject::EType::Window;
    dc->window = window;
    dc->targetProvider = screen ? nullptr : g_windowTargetProvider;
    InitDefaults(dc->state);
    return NewDC(std::move(dc));
}

bool CDCObject::GetTarget(CDCTarget& target) const
{
    target = CDCTarget{};
    if (type == EType::Memory) {
        auto* bitmap = Find<CBitmapObject>(state.bitmap);
        if (!bitmap)
            return false;
        target.bitmap = bitmap;
        target.handle = state.bitmap;
        target.width = bitmap->width;
        target.height = bitmap->height;
        return true;
    }
    return targetProvider && targetProvider(*this, target);
}

void CDCObject::GetEffectiveClip(const CDCTarget& target, pixman_region32_t& clip) const
{
    pixman_region32_fini(&clip);
    pixman_region32_init_rect(&clip, 0, 0, unsigned(std::max(target.width, 0)), unsigned(std::max(target.height, 0)));
    if (target.systemClip)
        pixman_region32_intersect(&clip, &clip, const_cast<pixman_region32_t*>(target.systemClip));
    if (target.bitmap) {
        // Only the bitmap's own pixels can be drawn, wherever the device lies on it.
        pixman_region32_t bounds;
        pixman_region32_init_rect(&bounds, -target.offsetX, -target.offsetY, unsigned(std::max(target.bitmap->width, 0)),
                                  unsigned(std::max(target.bitmap->height, 0)));
        pixman_region32_intersect(&clip, &clip, &bounds);
        pixman_region32_fini(&bounds);
    }
    if (state.clip)
        pixman_region32_intersect(&clip, &clip, state.clip->get());
}

} // namespace Velk::Platform::Detail

HGDIOBJ GetStockObject(int index)
{
    CStockObjects& s = Stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return s.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return s.pens[index - WHITE_PEN];
    if (index == DC_BRUSH)
        return s.dcBrush;
    if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT)
        return GetStockFont(index);
    return nullptr;
}

HDC CreateCompatibleDC(HDC dc)
{
    if (dc && !FindDC(dc))
        return nullptr;
    auto object = std::make_unique<CDCObject>();
    object->type = CDCObject::EType::Memory;
    object->state.bitmap = GetStockBitmap();
    InitDefaults(object->state);
    return NewDC(std::move(object));
}

BOOL DeleteDC(HDC dc)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return FALSE;
    if (d->type != CDCObject::EType::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Saved states may name other bitmaps; only the selected one is marked.
    if (auto* bitmap = Find<CBitmapObject>(d->state.bitmap); bitmap && bitmap->selectedInto == dc)
        bitmap->selectedInto = nullptr;
    RemoveObject(dc);
    return TRUE;
}

HWND WindowFromDC(HDC dc)
{
    CDCObject* d = FindDC(dc);
    return d ? d->window : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    CDCObject* d = FindDC(dc);
    CObject* o = FindAnyObject(object);
    if (!d || !o)
        return nullptr;
    switch (o->GetKind()) {
    case EObjectKind::Bitmap: {
        if (d->type != CDCObject::EType::Memory)
            return nullptr;
        HBITMAP previous = d->state.bitmap;
        if (!SwapBitmap(*d, static_cast<HBITMAP>(object), dc))
            return nullptr;
        return previous;
    }
    case EObjectKind::Font: return std::exchange(d->state.font, static_cast<HFONT>(object));
    case EObjectKind::Brush: return std::exchange(d->state.brush, static_cast<HBRUSH>(object));
    case EObjectKind::Pen: return std::exchange(d->state.pen, static_cast<HPEN>(object));
    case EObjectKind::Region:
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(dc, static_cast<HRGN>(object))));
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    CObject* o = FindAnyObject(object);
    if (!o)
        return FALSE;
    if (o->IsStock())
        return TRUE;
    switch (o->GetKind()) {
    case EObjectKind::Bitmap:
        // A bitmap selected into a DC stays.
        if (static_cast<CBitmapObject*>(o)->selectedInto)
            return FALSE;
        break;
    case EObjectKind::Region:
    case EObjectKind::Font:
    case EObjectKind::Brush:
    case EObjectKind::Pen: break;
    default: SetLastError(ERROR_INVALID_HANDLE); return FALSE;
    }
    RemoveObject(object);
    return TRUE;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP: return d->type == CDCObject::EType::Memory ? d->state.bitmap : nullptr;
    case OBJ_FONT: return d->state.font;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_PEN: return d->state.pen;
    default: return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ object)
{
    CObject* o = FindAnyObject(object);
    if (!o)
        return 0;
    switch (o->GetKind()) {
    case EObjectKind::Bitmap: return OBJ_BITMAP;
    case EObjectKind::Region: return OBJ_REGION;
    case EObjectKind::Font: return OBJ_FONT;
    case EObjectKind::Brush: return OBJ_BRUSH;
    case EObjectKind::Pen: return OBJ_PEN;
    case EObjectKind::DC: return static_cast<CDCObject*>(o)->type == CDCObject::EType::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

int GetObjectW(HANDLE object, int size, void* buffer)
{
    CObject* o = FindAnyObject(object);
    if (!o)
        return 0;
    switch (o->GetKind()) {
    case EObjectKind::Bitmap: {
        const auto* b = static_cast<CBitmapObject*>(o);
        if (!buffer)
            return b->isDIB ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = b->isDIB ? b->stride : ((b->width * b->bitsPerPixel + 15) >> 4) << 1;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->bitsPerPixel);
        bm.bmBits = b->isDIB ? b->bits.get() : nullptr;
        if (b->isDIB && size >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                         b->width,
                                         b->topDown ? -b->height : b->height,
                                         1,
                                         WORD(b->bitsPerPixel),
                                         b->compression,
                                         DWORD(size_t(b->stride) * size_t(b->height)),
                                         0, 0,
                                         b->bitsPerPixel <= 8 ? DWORD(b->palette.size()) : 0,
                                         0};
            std::memcpy(ds.dsBitfields, b->masks, sizeof(ds.dsBitfields));
            std::memcpy(buffer, &ds, sizeof(ds));
            return int(sizeof(DIBSECTION));
        }
        std::memcpy(buffer, &bm, sizeof(bm));
        return int(sizeof(BITMAP));
    }
    case EObjectKind::Font: {
        const auto* f = static_cast<CFontObject*>(o);
        if (!buffer)
            return int(sizeof(LOGFONTW));
        const int n = std::min(size, int(sizeof(LOGFONTW)));
        if (n <= 0)
            return 0;
        std::memcpy(buffer, &f->logFont, size_t(n));
        return n;
    }
    case EObjectKind::Brush: {
        const auto* b = static_cast<CBrushObject*>(o);
        if (!buffer)
            return int(sizeof(LOGBRUSH));
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        const LOGBRUSH lb{b->style, b->color, 0};
        std::memcpy(buffer, &lb, sizeof(lb));
        return int(sizeof(LOGBRUSH));
    }
    default: return 0;
    }
}

int SaveDC(HDC dc)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return FALSE;
    const int count = int(d->saved.size());
    const int level = savedDC < 0 ? count + 1 + savedDC : savedDC;
    if (level < 1 || level > count)
        return FALSE;
    CDCState state = d->saved[size_t(level - 1)];
    d->saved.resize(size_t(level - 1));
    if (d->type == CDCObject::EType::Memory && state.bitmap != d->state.bitmap &&
        !SwapBitmap(*d, state.bitmap, dc))
        state.bitmap = d->state.bitmap;
    d->state = std::move(state);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case PLANES: return 1;
    case BITSPIXEL: {
        CDCTarget target;
        if (d->type == CDCObject::EType::Memory && d->GetTarget(target))
            return target.bitmap->bitsPerPixel;
        return 32;
    }
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    default: return 0;
    }
}

int GetClipRgn(HDC dc, HRGN region)
{
    CDCObject* d = FindDC(dc);
    auto* r = Find<CRegionObject>(region);
    if (!d || !r)
        return -1;
    if (!d->state.clip)
        return 0;
    pixman_region32_copy(&r->region, d->state.clip->get());
    return 1;
}

int GetRandomRgn(HDC dc, HRGN region, INT which)
{
    CDCObject* d = FindDC(dc);
    auto* r = Find<CRegionObject>(region);
    if (!d || !r || which != SYSRGN)
        return -1;
    CDCTarget target;
    if (!d->GetTarget(target) || !target.systemClip)
        return 0;
    pixman_region32_copy(&r->region, const_cast<pixman_region32_t*>(target.systemClip));
    return 1;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return ERROR;
    if (!region) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        d->state.clip.reset();
        return SIMPLEREGION;
    }
    auto* r = Find<CRegionObject>(region);
    if (!r)
        return ERROR;
    return CombineClip(*d, &r->region, mode);
}

namespace {

int CombineClipRect(HDC dc, int left, int top, int right, int bottom, int mode)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return ERROR;
    left += d->state.viewport.x;
    right += d->state.viewport.x;
    top += d->state.viewport.y;
    bottom += d->state.viewport.y;
    pixman_region32_t rect;
    if (right > left && bottom > top)
        pixman_region32_init_rect(&rect, left, top, unsigned(right - left), unsigned(bottom - top));
    else
        pixman_region32_init(&rect);
    const int type = CombineClip(*d, &rect, mode);
    pixman_region32_fini(&rect);
    return type;
}

} // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return CombineClipRect(dc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return CombineClipRect(dc, left, top, right, bottom, RGN_DIFF);
}

int GetClipBox(HDC dc, RECT* rect)
{
    CDCObject* d = FindDC(dc);
    if (!d || !rect)
        return ERROR;
    CDCTarget target;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    if (d->GetTarget(target)) {
        d->GetEffectiveClip(target, clip);
    } else if (d->state.clip) {
        pixman_region32_copy(&clip, d->state.clip->get());
    }
    const int type = RegionType(clip);
    const pixman_box32_t* e = pixman_region32_extents(&clip);
    if (type == NULLREGION)
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{e->x1 - d->state.viewport.x, e->y1 - d->state.viewport.y, e->x2 - d->state.viewport.x,
                     e->y2 - d->state.viewport.y};
    pixman_region32_fini(&clip);
    return type;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return FALSE;
    if (previous)
        *previous = d->state.viewport;
    d->state.viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    CDCObject* d = FindDC(dc);
    if (!d || !origin)
        return FALSE;
    *origin = d->state.viewport;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return FALSE;
    if (previous)
        *previous = d->state.viewport;
    d->state.viewport.x += dx;
    d->state.viewport.y += dy;
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    CDCObject* d = FindDC(dc);
    return d ? std::exchange(d->state.textColor, color) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc)
{
    CDCObject* d = FindDC(dc);
    return d ? d->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    CDCObject* d = FindDC(dc);
    return d ? std::exchange(d->state.bkColor, color) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc)
{
    CDCObject* d = FindDC(dc);
    return d ? d->state.bkColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode)
{
    CDCObject* d = FindDC(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(d->state.bkMode, mode);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<CBrushObject>();
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddObject(std::move(brush)));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    CDCObject* d = FindDC(dc);
    if (!d || !rect)
        return 0;
    // System colour brushes are passed as COLOR_* + 1.
    COLORREF color;
    const auto value = reinterpret_cast<uintptr_t>(brush);
    if (value > 0 && value <= 31) {
        color = GetSysColor(int(value - 1));
    } else {
        auto* b = Find<CBrushObject>(brush);
        if (!b)
            return 0;
        if (b->style == BS_NULL)
            return 1;
        color = b->color;
    }
    CDCTarget target;
    if (!d->GetTarget(target) || !target.bitmap->bits)
        return 0;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    d->GetEffectiveClip(target, clip);
    const int left = rect->left + d->state.viewport.x, right = rect->right + d->state.viewport.x;
    const int top = rect->top + d->state.viewport.y, bottom = rect->bottom + d->state.viewport.y;
    if (right > left && bottom > top) {
        pixman_region32_t area;
        pixman_region32_init_rect(&area, left, top, unsigned(right - left), unsigned(bottom - top));
        pixman_region32_intersect(&area, &area, &clip);
        int count = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
        const uint32_t argb = 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) |
                              GetBValue(color);
        for (int k = 0; k < count; ++k)
            for (int y = boxes[k].y1; y < boxes[k].y2; ++y)
                for (int x = boxes[k].x1; x < boxes[k].x2; ++x)
                    target.bitmap->WritePixel(x + target.offsetX, y + target.offsetY, argb);
        pixman_region32_fini(&area);
    }
    pixman_region32_fini(&clip);
    return 1;
}
