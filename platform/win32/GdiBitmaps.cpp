// Bitmaps: DIB sections of every depth, device-dependent bitmaps, blits and
// single pixels.
#include "platform/win32/ImageLimits.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/internal/GdiObjects.h"

#include <algorithm>
#include <cstring>

using namespace Velk::Platform::Detail;

namespace Velk::Platform::Detail {

int StrideFor(int width, int bitsPerPixel)
{
    return int(((int64_t(width) * bitsPerPixel + 31) >> 3) & ~int64_t(3));
}

bool AllocateBitmap(CBitmapObject& bitmap, int width, int height, int bitsPerPixel)
{
    if (!Velk::Platform::IsImageSizeAllowed(width, height))
        return false;
    const int stride = StrideFor(width, bitsPerPixel);
    auto* memory = static_cast<uint8_t*>(std::calloc(size_t(stride) * size_t(height), 1));
    if (!memory)
        return false;
    bitmap.bits.reset(memory);
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.stride = stride;
    return true;
}

namespace {

int MaskShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A masked field widened to 8 bits.
uint32_t ExtractField(uint32_t value, DWORD mask)
{
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const uint32_t max = mask >> shift;
    const uint32_t v = (value & mask) >> shift;
    return max == 255 ? v : (v * 255 + max / 2) / max;
}

uint32_t PackField(uint32_t component, DWORD mask)
{
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const uint32_t max = mask >> shift;
    return ((component * max + 127) / 255) << shift;
}

void MasksOf(const CBitmapObject& b, DWORD& r, DWORD& g, DWORD& bl)
{
    if (b.compression == BI_BITFIELDS) {
        r = b.masks[0];
        g = b.masks[1];
        bl = b.masks[2];
    } else if (b.bitsPerPixel == 16) {
        r = 0x7C00;
        g = 0x03E0;
        bl = 0x001F;
    } else {
        r = 0xFF0000;
        g = 0x00FF00;
        bl = 0x0000FF;
    }
}

uint32_t PaletteColor(const CBitmapObject& b, unsigned index)
{
    if (b.palette.empty()) // device-dependent monochrome
        return index ? 0xFFFFFF : 0;
    if (index >= b.palette.size())
        return 0;
    const RGBQUAD& q = b.palette[index];
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

unsigned NearestPaletteIndex(const CBitmapObject& b, uint32_t rgb)
{
    if (b.palette.empty())
        return (rgb & 0xFFFFFF) ? 1 : 0;
    // Palettes are small and blits into them rare: a last-hit cache suffices.
    thread_local const RGBQUAD* cachedPalette = nullptr;
    thread_local uint32_t cachedColor = 0;
    thread_local unsigned cachedIndex = 0;
    if (cachedPalette == b.palette.data() && cachedColor == (rgb & 0xFFFFFF))
        return cachedIndex;
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
    unsigned best = 0;
    int bestDistance = 1 << 30;
    for (unsigned i = 0; i < b.palette.size(); ++i) {
        const RGBQUAD& q = b.palette[i];
        const int d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                      (q.rgbBlue - bl) * (q.rgbBlue - bl);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    cachedPalette = b.palette.data();
    cachedColor = rgb & 0xFFFFFF;
    cachedIndex = best;
    return best;
}

} // namespace

uint32_t CBitmapObject::ReadPixel(int x, int y) const
{
    const uint8_t* row = Row(y);
    switch (bitsPerPixel) {
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        if (compression != BI_BITFIELDS)
            return v;
        DWORD r, g, b;
        MasksOf(*this, r, g, b);
        return (ExtractField(v, r) << 16) | (ExtractField(v, g) << 8) | ExtractField(v, b);
    }
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        DWORD r, g, b;
        MasksOf(*this, r, g, b);
        return (ExtractField(v, r) << 16) | (ExtractField(v, g) << 8) | ExtractField(v, b);
    }
    case 8: return PaletteColor(*this, row[x]);
    case 4: return PaletteColor(*this, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 1: return PaletteColor(*this, (row[x >> 3] >> (7 - (x & 7))) & 1);
    default: return 0;
    }
}

void CBitmapObject::WritePixel(int x, int y, uint32_t argb)
{
    uint8_t* row = Row(y);
    switch (bitsPerPixel) {
    case 32: {
        uint32_t v = argb;
        if (compression == BI_BITFIELDS) {
            DWORD r, g, b;
            MasksOf(*this, r, g, b);
            v = PackField((argb >> 16) & 0xFF, r) | PackField((argb >> 8) & 0xFF, g) | PackField(argb & 0xFF, b);
        }
        std::memcpy(row + size_t(x) * 4, &v, 4);
        break;
    }
    case 24: {
        uint8_t* p = row + size_t(x) * 3;
        p[0] = uint8_t(argb);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb >> 16);
        break;
    }
    case 16: {
        DWORD r, g, b;
        MasksOf(*this, r, g, b);
        const auto v =
            uint16_t(PackField((argb >> 16) & 0xFF, r) | PackField((argb >> 8) & 0xFF, g) | PackField(argb & 0xFF, b));
        std::memcpy(row + size_t(x) * 2, &v, 2);
        break;
    }
    case 8: row[x] = uint8_t(NearestPaletteIndex(*this, argb)); break;
    case 4: {
        const unsigned i = NearestPaletteIndex(*this, argb) & 0xF;
        uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? uint8_t((byte & 0xF0) | i) : uint8_t((byte & 0x0F) | (i << 4));
        break;
    }
    case 1: {
        const unsigned bit = NearestPaletteIndex(*this, argb) & 1;
        uint8_t& byte = row[x >> 3];
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        byte = bit ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
        break;
    }
    default: break;
    }
}

} // namespace Velk::Platform::Detail

namespace {

bool IsSupportedDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

CDCObject* FindDC(HDC dc)
{
    return Find<CDCObject>(dc);
}

// Device rectangle of a DC and its clip, for drawing by GDI calls.
struct CDrawTarget
{
    CDCTarget target;
    pixman_region32_t clip;
    bool valid = false;

    explicit CDrawTarget(const CDCObject* dc)
    {
        pixman_region32_init(&clip);
        if (dc && dc->GetTarget(target) && target.bitmap && target.bitmap->bits) {
            dc->GetEffectiveClip(target, clip);
            valid = true;
        }
    }
    ~CDrawTarget() { pixman_region32_fini(&clip); }
    CDrawTarget(const CDrawTarget&) = delete;
    CDrawTarget& operator=(const CDrawTarget&) = delete;

    bool Contains(int x, int y) { return pixman_region32_contains_point(&clip, x, y, nullptr); }
    uint32_t Read(int x, int y) const { return target.bitmap->ReadPixel(x + target.offsetX, y + target.offsetY); }
    void Write(int x, int y, uint32_t argb) { target.bitmap->WritePixel(x + target.offsetX, y + target.offsetY, argb); }
};

// Colour conversions of a blit between two depths, as GDI does them.
uint32_t ConvertForBlit(uint32_t argb, const CDCObject& source, const CBitmapObject& from, const CDCObject& dest,
                        const CBitmapObject& to)
{
    const bool fromMono = from.bitsPerPixel == 1 && from.palette.empty();
    const bool toMono = to.bitsPerPixel == 1 && to.palette.empty();
    if (fromMono && !toMono) {
        const COLORREF c = (argb & 0xFFFFFF) ? dest.state.bkColor : dest.state.textColor;
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    if (toMono && !fromMono) {
        const COLORREF bk = source.state.bkColor;
        const uint32_t bkRgb = (uint32_t(GetRValue(bk)) << 16) | (uint32_t(GetGValue(bk)) << 8) | GetBValue(bk);
        return (argb & 0xFFFFFF) == bkRgb ? 0xFFFFFF : 0;
    }
    return argb;
}

HBITMAP AddBitmap(std::unique_ptr<CBitmapObject> bitmap)
{
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

} // namespace

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD /*offset*/)
{
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || !IsSupportedDepth(h.biBitCount) ||
        (h.biCompression != BI_RGB &&
         !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (!Velk::Platform::IsImageSizeAllowed(h.biWidth, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_unique<CBitmapObject>();
    if (!AllocateBitmap(*bitmap, h.biWidth, int(height), h.biBitCount)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->isDIB = true;
    bitmap->topDown = h.biHeight < 0;
    bitmap->compression = h.biCompression;
    const auto* extra = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        // Masks follow a plain 40-byte header; larger headers carry them inside.
        const auto* masks = h.biSize == sizeof(BITMAPINFOHEADER)
                                ? extra
                                : reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
        std::memcpy(bitmap->masks, masks, sizeof(bitmap->masks));
    } else if (h.biBitCount <= 8) {
        const DWORD maxColors = DWORD(1) << h.biBitCount;
        const DWORD colors = h.biClrUsed && h.biClrUsed < maxColors ? h.biClrUsed : maxColors;
        bitmap->palette.resize(maxColors, RGBQUAD{0, 0, 0, 0});
        std::memcpy(bitmap->palette.data(), extra, colors * sizeof(RGBQUAD));
    }
    if (bits)
        *bits = bitmap->bits.get();
    return AddBitmap(std::move(bitmap));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (planes != 1 || !IsSupportedDepth(int(bitCount)) || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) {
        width = height = 1;
        bitCount = 1;
    }
    auto bitmap = std::make_unique<CBitmapObject>();
    if (!AllocateBitmap(*bitmap, width, height, int(bitCount))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bitCount > 1 && bitCount <= 8) {
        // Device-dependent colour bitmaps map their indexes to a grey ramp.
        const unsigned n = 1u << bitCount;
        for (unsigned i = 0; i < n; ++i) {
            const BYTE v = BYTE(i * 255 / (n - 1));
            bitmap->palette.push_back(RGBQUAD{v, v, v, 0});
        }
    }
    if (bits) {
        // Rows of the input are WORD-aligned.
        const int inStride = ((width * int(bitCount) + 15) >> 4) << 1;
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->Row(y), static_cast<const uint8_t*>(bits) + size_t(y) * inStride,
                        size_t(std::min(inStride, bitmap->stride)));
    }
    return AddBitmap(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    CDCObject* d = dc ? FindDC(dc) : nullptr;
    if (dc && !d)
        return nullptr;
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return CreateBitmap(0, 0, 1, 1, nullptr);
    int depth = 32;
    if (d && d->type == CDCObject::EType::Memory) {
        const auto* selected = Find<CBitmapObject>(d->state.bitmap);
        if (selected && selected->isDIB) {
            // A DC holding a DIB section makes DIB sections like it.
            std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
            info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                               width,
                                               selected->topDown ? -height : height,
                                               1,
                                               WORD(selected->bitsPerPixel),
                                               selected->compression,
                                               0, 0, 0, 0, 0};
            if (selected->compression == BI_BITFIELDS)
                std::memcpy(info->bmiColors, selected->masks, sizeof(selected->masks));
            else if (!selected->palette.empty())
                std::memcpy(info->bmiColors, selected->palette.data(), selected->palette.size() * sizeof(RGBQUAD));
            return CreateDIBSection(dc, info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        }
        depth = selected ? selected->bitsPerPixel : 1;
    }
    if (depth != 1)
        depth = 32;
    return CreateBitmap(width, height, 1, UINT(depth), nullptr);
}

namespace {

// The blit rectangle in device units cut to the clip in 64 bits, before any
// pixel is visited: a huge or far-off rectangle costs only what is visible.
// `area` is initialised either way; false when nothing is left.
bool ClipBlitArea(pixman_region32_t& clip, int64_t x, int64_t y, int64_t width, int64_t height,
                  pixman_region32_t& area)
{
    pixman_region32_init(&area);
    const pixman_box32_t* e = pixman_region32_extents(&clip);
    const int64_t x1 = std::max<int64_t>(x, e->x1), y1 = std::max<int64_t>(y, e->y1);
    const int64_t x2 = std::min<int64_t>(x + std::max<int64_t>(width, 0), e->x2);
    const int64_t y2 = std::min<int64_t>(y + std::max<int64_t>(height, 0), e->y2);
    if (x1 >= x2 || y1 >= y2)
        return false;
    pixman_region32_fini(&area);
    pixman_region32_init_rect(&area, int(x1), int(y1), unsigned(x2 - x1), unsigned(y2 - y1));
    pixman_region32_intersect(&area, &area, &clip);
    return pixman_region32_not_empty(&area);
}

} // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    CDCObject* d = FindDC(dest);
    if (!d)
        return FALSE;
    CDrawTarget to(d);
    if (!to.valid)
        return FALSE;
    const int64_t dx0 = int64_t(x) + d->state.viewport.x;
    const int64_t dy0 = int64_t(y) + d->state.viewport.y;
    if (rop == BLACKNESS || rop == WHITENESS) {
        const uint32_t value = rop == WHITENESS ? 0xFFFFFFFF : 0xFF000000;
        pixman_region32_t area;
        if (ClipBlitArea(to.clip, dx0, dy0, width, height, area)) {
            int count = 0;
            const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
            for (int k = 0; k < count; ++k)
                for (int py = boxes[k].y1; py < boxes[k].y2; ++py)
                    for (int px = boxes[k].x1; px < boxes[k].x2; ++px)
                        to.Write(px, py, value);
        }
        pixman_region32_fini(&area);
        return TRUE;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    CDCObject* s = FindDC(source);
    if (!s)
        return FALSE;
    CDrawTarget from(s);
    if (!from.valid || sw == 0 || sh == 0)
        return FALSE;
    const int64_t sx0 = int64_t(sx) + s->state.viewport.x;
    const int64_t sy0 = int64_t(sy) + s->state.viewport.y;
    const CBitmapObject& fb = *from.target.bitmap;
    CBitmapObject& tb = *to.target.bitmap;
    const bool sameScale = sw == width && sh == height;
    const bool raw32 = fb.bitsPerPixel == 32 && tb.bitsPerPixel == 32 && fb.compression == BI_RGB &&
                       tb.compression == BI_RGB;
    // Walk the destination's clip rectangles inside the blit rectangle.
    pixman_region32_t area;
    ClipBlitArea(to.clip, dx0, dy0, width, height, area);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
    // Same-size copies between plain 24- and 32-bit bitmaps go a row at a
    // time: what a pixel at a time would do, without the per-pixel calls.
    const auto plain = [](const CBitmapObject& b) {
        return (b.bitsPerPixel == 24 || b.bitsPerPixel == 32) && b.compression == BI_RGB;
    };
    const bool rows = sameScale && plain(fb) && plain(tb);
    for (int k = 0; k < count; ++k) {
        for (int py = boxes[k].y1; py < boxes[k].y2; ++py) {
            const int64_t j = py - dy0;
            const int64_t syj = sy0 + (sameScale ? j : j * sh / height);
            if (syj < 0 || syj >= from.target.height)
                continue;
            if (rows) {
                const int64_t first = std::max<int64_t>(boxes[k].x1, dx0 - sx0);
                const int64_t last = std::min<int64_t>(boxes[k].x2, dx0 - sx0 + from.target.width);
                if (first >= last)
                    continue;
                const int64_t n = last - first;
                const int64_t sxFirst = sx0 + (first - dx0);
                const uint8_t* in = fb.Row(int(syj) + from.target.offsetY) +
                                    size_t(sxFirst + from.target.offsetX) * size_t(fb.bitsPerPixel / 8);
                uint8_t* out = tb.Row(py + to.target.offsetY) +
                               size_t(first + to.target.offsetX) * size_t(tb.bitsPerPixel / 8);
                if (fb.bitsPerPixel == tb.bitsPerPixel) {
                    std::memmove(out, in, size_t(n) * size_t(fb.bitsPerPixel / 8));
                } else if (fb.bitsPerPixel == 24) {
                    for (int64_t i = 0; i < n; ++i, in += 3, out += 4) {
                        const uint32_t v = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
                        std::memcpy(out, &v, 4);
                    }
                } else {
                    for (int64_t i = 0; i < n; ++i, in += 4, out += 3) {
                        out[0] = in[0];
                        out[1] = in[1];
                        out[2] = in[2];
                    }
                }
                continue;
            }
            for (int px = boxes[k].x1; px < boxes[k].x2; ++px) {
                const int64_t i = px - dx0;
                const int64_t sxi = sx0 + (sameScale ? i : i * sw / width);
                if (sxi < 0 || sxi >= from.target.width)
                    continue;
                const uint32_t v = from.Read(int(sxi), int(syj));
                to.Write(px, py, raw32 ? v : ConvertForBlit(v, *s, fb, *d, tb));
            }
        }
    }
    pixman_region32_fini(&area);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

namespace {

// One pixel of a DC at a logical point: the colour after f has seen it, or
// CLR_INVALID outside the clip.
template <class F>
COLORREF AtPixel(HDC dc, int x, int y, F f)
{
    CDCObject* d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    CDrawTarget t(d);
    x += d->state.viewport.x;
    y += d->state.viewport.y;
    if (!t.valid || !t.Contains(x, y))
        return CLR_INVALID;
    f(t, x, y);
    const uint32_t v = t.Read(x, y);
    return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
}

} // namespace

COLORREF GetPixel(HDC dc, int x, int y)
{
    return AtPixel(dc, x, y, [](CDrawTarget&, int, int) {});
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    // The stand-in's drawing primitives paint opaque pixels.
    const uint32_t argb =
        0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
    return AtPixel(dc, x, y, [argb](CDrawTarget& t, int px, int py) { t.Write(px, py, argb); });
}

BOOL GdiFlush()
{
    return TRUE;
}

namespace Velk::Platform::Test {

uint32_t GetBitmapPixel(HBITMAP bitmap, int x, int y)
{
    const auto* b = Find<CBitmapObject>(bitmap);
    if (!b || !b->bits || x < 0 || y < 0 || x >= b->width || y >= b->height)
        return 0;
    return b->ReadPixel(x, y);
}

} // namespace Velk::Platform::Test
