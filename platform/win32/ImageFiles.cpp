// Image files of the loader: Windows bitmaps (every depth, BI_RGB and
// BI_BITFIELDS, the file's row order kept) and cursor and icon files; the
// cursors and icons themselves. Every size is checked against the file and
// against the image limits before anything is allocated.
#include "platform/win32/ImageLimits.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/GdiObjects.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <utility>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Velk::Platform::Detail;

namespace {

class CCursorObject : public CObject
{
public:
    explicit CCursorObject(EObjectKind kind) : CObject(kind) {}

    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint32_t> pixels; // straight ARGB, top row first
};

CCursorObject* FindCursorOrIcon(const void* handle)
{
    CObject* o = FindAnyObject(handle);
    if (!o || (o->GetKind() != EObjectKind::Cursor && o->GetKind() != EObjectKind::Icon))
        return nullptr;
    return static_cast<CCursorObject*>(o);
}

// Reads a whole regular file, refusing anything larger than an image could
// be. Opened without waiting: a named pipe in its place is refused, never
// waited on.
bool ReadFile(const char* path, std::vector<uint8_t>& bytes)
{
    const int file = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    struct stat status {};
    const off_t limit = off_t(Velk::Platform::kMaxImagePixels * 4 + (1 << 20));
    bool ok = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit;
    if (ok) {
        bytes.resize(size_t(status.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t count = ::read(file, bytes.data() + done, bytes.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            ok = count > 0;
            if (ok)
                done += size_t(count);
        }
    }
    ::close(file);
    if (!ok)
        SetLastError(ERROR_INVALID_DATA);
    return ok;
}

struct CReader
{
    const uint8_t* data;
    size_t size;

    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint16_t U16(size_t o) const { return uint16_t(data[o] | (data[o + 1] << 8)); }
    uint32_t U32(size_t o) const
    {
        return uint32_t(data[o]) | (uint32_t(data[o + 1]) << 8) | (uint32_t(data[o + 2]) << 16) |
               (uint32_t(data[o + 3]) << 24);
    }
    int32_t S32(size_t o) const { return int32_t(U32(o)); }
};

bool Fail()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

bool IsStandard32(const DWORD masks[3], DWORD alphaMask)
{
    return masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF &&
           (alphaMask == 0 || alphaMask == 0xFF000000);
}

int Shift(DWORD mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

uint32_t Field(uint32_t value, DWORD mask)
{
    if (!mask)
        return 0;
    const int s = Shift(mask);
    const uint32_t max = mask >> s;
    return (((value & mask) >> s) * 255 + max / 2) / max;
}

// A bitmap file (from its file header on) as a bitmap object.
std::unique_ptr<CBitmapObject> ParseBitmapFile(const CReader& r, bool dibSection)
{
    if (!r.Has(0, 14 + 12) || r.data[0] != 'B' || r.data[1] != 'M')
        return Fail(), nullptr;
    const uint32_t offBits = r.U32(10);
    const uint32_t headerSize = r.U32(14);
    int32_t width, height;
    int bitCount;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    DWORD masks[3] = {0, 0, 0};
    DWORD alphaMask = 0;
    size_t paletteOffset;
    size_t paletteEntry = 4;
    if (headerSize == 12) { // BITMAPCOREHEADER
        width = r.U16(18);
        height = r.U16(20);
        if (r.U16(22) != 1)
            return Fail(), nullptr;
        bitCount = r.U16(24);
        paletteOffset = 26;
        paletteEntry = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (!r.Has(14, headerSize))
            return Fail(), nullptr;
        width = r.S32(18);
        height = r.S32(22);
        if (r.U16(26) != 1)
            return Fail(), nullptr;
        bitCount = r.U16(28);
        compression = r.U32(30);
        colorsUsed = r.U32(46);
        paletteOffset = 14 + headerSize;
        if (compression == BI_BITFIELDS) {
            const size_t maskOffset = headerSize == 40 ? paletteOffset : 54;
            if (!r.Has(maskOffset, 12))
                return Fail(), nullptr;
            for (int i = 0; i < 3; ++i)
                masks[i] = r.U32(maskOffset + size_t(i) * 4);
            if (headerSize == 40)
                paletteOffset += 12;
        }
        if (headerSize >= 56)
            alphaMask = r.U32(66);
    } else {
        return Fail(), nullptr;
    }
    const bool supported = (compression == BI_RGB && (bitCount == 1 || bitCount == 4 || bitCount == 8 ||
                                                      bitCount == 16 || bitCount == 24 || bitCount == 32)) ||
                           (compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32));
    if (!supported)
        return Fail(), nullptr;
    if (compression == BI_BITFIELDS && (!masks[0] || !masks[1] || !masks[2]))
        return Fail(), nullptr;
    const int64_t absHeight = height < 0 ? -int64_t(height) : height;
    if (!Velk::Platform::IsImageSizeAllowed(width, absHeight))
        return Fail(), nullptr;
    const bool topDown = height < 0;

    std::vector<RGBQUAD> palette;
    if (bitCount <= 8) {
        const uint32_t maxColors = 1u << bitCount;
        uint32_t count = colorsUsed ? colorsUsed : maxColors;
        // Without a count, writers may still store fewer entries than the
        // depth allows: the pixels' offset tells how many there are.
        if (!colorsUsed && offBits > paletteOffset)
            count = std::min<uint32_t>(count, uint32_t((offBits - paletteOffset) / paletteEntry));
        if (count > maxColors || !r.Has(paletteOffset, size_t(count) * paletteEntry))
            return Fail(), nullptr;
        palette.resize(maxColors, RGBQUAD{0, 0, 0, 0});
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = r.data + paletteOffset + size_t(i) * paletteEntry;
            palette[i] = RGBQUAD{p[0], p[1], p[2], 0};
        }
    }
    const size_t stride = size_t(StrideFor(width, bitCount));
    if (!r.Has(offBits, stride * size_t(absHeight)))
        return Fail(), nullptr;

    auto bitmap = std::make_unique<CBitmapObject>();
    const bool convert32 = bitCount == 32 && compression == BI_BITFIELDS && !IsStandard32(masks, alphaMask);
    if (!AllocateBitmap(*bitmap, width, int(absHeight), bitCount)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->isDIB = true;
    bitmap->topDown = topDown;
    bitmap->palette = std::move(palette);
    if (bitCount == 16 && compression == BI_BITFIELDS) {
        bitmap->compression = BI_BITFIELDS;
        std::memcpy(bitmap->masks, masks, sizeof(masks));
    }
    const uint8_t* pixels = r.data + offBits;
    if (!convert32) {
        std::memcpy(bitmap->bits.get(), pixels, stride * size_t(absHeight));
    } else {
        for (size_t y = 0; y < size_t(absHeight); ++y) {
            const uint8_t* in = pixels + y * stride;
            auto* out = reinterpret_cast<uint32_t*>(bitmap->bits.get() + y * stride);
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, in + size_t(x) * 4, 4);
                out[x] = (Field(v, alphaMask) << 24) | (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) |
                         Field(v, masks[2]);
            }
        }
    }
    if (!dibSection) {
        // A device-dependent bitmap: 32-bit, top-down.
        auto ddb = std::make_unique<CBitmapObject>();
        if (!AllocateBitmap(*ddb, width, int(absHeight), 32)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        for (int y = 0; y < ddb->height; ++y)
            for (int x = 0; x < ddb->width; ++x)
                ddb->WritePixel(x, y, bitmap->ReadPixel(x, y));
        return ddb;
    }
    return bitmap;
}

// One image of a cursor or icon file, as straight ARGB pixels.
bool ParseIconImage(const CReader& r, size_t offset, size_t size, CCursorObject& out)
{
    if (!r.Has(offset, size) || size < 40)
        return Fail();
    const CReader image{r.data + offset, size};
    if (image.data[0] == 0x89 && image.data[1] == 'P') // PNG-compressed images are not read here
        return Fail();
    if (image.U32(0) != 40)
        return Fail();
    const int32_t width = image.S32(4);
    const int32_t doubleHeight = image.S32(8);
    const int bitCount = image.U16(14);
    const uint32_t compression = image.U32(16);
    const uint32_t colorsUsed = image.U32(32);
    if (image.U16(12) != 1 || compression != BI_RGB || width <= 0 || width > 256 || doubleHeight <= 0 ||
        doubleHeight > 512 || (doubleHeight & 1) ||
        !(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32))
        return Fail();
    const int height = doubleHeight / 2;
    size_t at = 40;
    std::vector<RGBQUAD> palette;
    if (bitCount <= 8) {
        const uint32_t maxColors = 1u << bitCount;
        const uint32_t count = colorsUsed ? colorsUsed : maxColors;
        if (count > maxColors || !image.Has(at, size_t(count) * 4))
            return Fail();
        palette.resize(maxColors, RGBQUAD{0, 0, 0, 0});
        std::memcpy(palette.data(), image.data + at, size_t(count) * 4);
        at += size_t(count) * 4;
    }
    const size_t xorStride = size_t(StrideFor(width, bitCount));
    const size_t andStride = size_t(StrideFor(width, 1));
    if (!image.Has(at, xorStride * size_t(height) + andStride * size_t(height)))
        return Fail();
    const uint8_t* xorBits = image.data + at;
    const uint8_t* andBits = xorBits + xorStride * size_t(height);
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    bool anyAlpha = false;
    if (bitCount == 32)
        for (size_t i = 0; i < size_t(height) * xorStride; i += 4)
            anyAlpha = anyAlpha || xorBits[i + 3] != 0;
    for (int y = 0; y < height; ++y) {
        const size_t fileRow = size_t(height - 1 - y); // bottom-up
        const uint8_t* row = xorBits + fileRow * xorStride;
        const uint8_t* mask = andBits + fileRow * andStride;
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0, alpha;
            switch (bitCount) {
            case 32:
            case 24: {
                const uint8_t* p = row + size_t(x) * size_t(bitCount / 8);
                rgb = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                break;
            }
            default: {
                unsigned index;
                if (bitCount == 8)
                    index = row[x];
                else if (bitCount == 4)
                    index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
                else
                    index = (row[x >> 3] >> (7 - (x & 7))) & 1;
                const RGBQUAD& q = palette[index];
                rgb = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
            }
            }
            const bool masked = (mask[x >> 3] >> (7 - (x & 7))) & 1;
            if (bitCount == 32 && anyAlpha)
                alpha = row[size_t(x) * 4 + 3];
            else
                alpha = masked ? 0 : 255;
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = (alpha << 24) | rgb;
        }
    }
    return true;
}

std::unique_ptr<CCursorObject> ParseCursorFile(const CReader& r, UINT type, int cx, int cy)
{
    if (!r.Has(0, 6) || r.U16(0) != 0)
        return Fail(), nullptr;
    const uint16_t fileType = r.U16(2);
    const uint16_t count = r.U16(4);
    if ((fileType != 1 && fileType != 2) || count == 0 || !r.Has(6, size_t(count) * 16))
        return Fail(), nullptr;
    const int wantX = cx > 0 ? cx : 32, wantY = cy > 0 ? cy : 32;
    size_t best = 0;
    int bestScore = INT32_MAX;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + i * 16;
        const int w = r.data[e] ? r.data[e] : 256;
        const int h = r.data[e + 1] ? r.data[e + 1] : 256;
        const int score = std::abs(w - wantX) + std::abs(h - wantY);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const size_t e = 6 + best * 16;
    auto object = std::make_unique<CCursorObject>(type == IMAGE_ICON ? EObjectKind::Icon : EObjectKind::Cursor);
    if (!ParseIconImage(r, r.U32(e + 12), r.U32(e + 8), *object))
        return nullptr;
    if (fileType == 2) {
        object->hotSpot.x = std::min<LONG>(r.U16(e + 4), object->width - 1);
        object->hotSpot.y = std::min<LONG>(r.U16(e + 6), object->height - 1);
    } else {
        object->hotSpot = POINT{object->width / 2, object->height / 2};
    }
    return object;
}

// System cursors: shared, drawn plainly (a white arrow with a black edge).
HCURSOR SystemCursor(uintptr_t id)
{
    static Velk::Platform::CPlatformMutex lock;
    static std::vector<std::pair<uintptr_t, HCURSOR>>* cursors = new std::vector<std::pair<uintptr_t, HCURSOR>>;
    static const uintptr_t known[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                      32644, 32645, 32646, 32648, 32649, 32650};
    if (std::find(std::begin(known), std::end(known), id) == std::end(known)) {
        SetLastError(1814); // ERROR_RESOURCE_NAME_NOT_FOUND
        return nullptr;
    }
    std::lock_guard guard(lock);
    for (const auto& c : *cursors)
        if (c.first == id)
            return c.second;
    auto cursor = std::make_unique<CCursorObject>(EObjectKind::Cursor);
    cursor->width = cursor->height = 32;
    cursor->pixels.assign(32 * 32, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 12; ++x)
            cursor->pixels[size_t(y) * 32 + size_t(x)] = (x == 0 || x == y / 2 + 1 || y == 19) ? 0xFF000000 : 0xFFFFFFFF;
    cursor->SetStock();
    auto handle = static_cast<HCURSOR>(AddObject(std::move(cursor)));
    cursors->emplace_back(id, handle);
    return handle;
}

HCURSOR g_currentCursor = nullptr;

} // namespace

namespace Velk::Platform::Detail {

HICON AddIconFromPixels(int width, int height, std::vector<uint32_t> pixels, bool shared)
{
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        return nullptr;
    auto icon = std::make_unique<CCursorObject>(EObjectKind::Icon);
    icon->width = width;
    icon->height = height;
    icon->hotSpot = POINT{width / 2, height / 2};
    icon->pixels = std::move(pixels);
    if (shared)
        icon->SetStock();
    return static_cast<HICON>(AddObject(std::move(icon)));
}

} // namespace Velk::Platform::Detail

HANDLE LoadImageW(HINSTANCE instance, const WCHAR* name, UINT type, int cx, int cy, UINT flags)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flags & LR_LOADFROMFILE)) {
        // Only the system's own cursors exist as resources here.
        if (!instance && type == IMAGE_CURSOR && IS_INTRESOURCE(name))
            return SystemCursor(LOWORD(reinterpret_cast<uintptr_t>(name)));
        SetLastError(1814);
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(ToUtf8(name).c_str(), bytes))
        return nullptr;
    const CReader reader{bytes.data(), bytes.size()};
    switch (type) {
    case IMAGE_BITMAP: {
        auto bitmap = ParseBitmapFile(reader, (flags & LR_CREATEDIBSECTION) != 0);
        return bitmap ? AddObject(std::move(bitmap)) : nullptr;
    }
    case IMAGE_CURSOR:
    case IMAGE_ICON: {
        auto cursor = ParseCursorFile(reader, type, (flags & LR_DEFAULTSIZE) ? 0 : cx, (flags & LR_DEFAULTSIZE) ? 0 : cy);
        return cursor ? AddObject(std::move(cursor)) : nullptr;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name)
{
    if (instance || !IS_INTRESOURCE(name)) {
        SetLastError(1814);
        return nullptr;
    }
    return SystemCursor(LOWORD(reinterpret_cast<uintptr_t>(name)));
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    if (instance || !IS_INTRESOURCE(name)) {
        SetLastError(1814);
        return nullptr;
    }
    return SystemCursor(LOWORD(reinterpret_cast<uintptr_t>(name)));
}

HCURSOR LoadCursorFromFileW(const WCHAR* path)
{
    return static_cast<HCURSOR>(LoadImageW(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

HCURSOR LoadCursorFromFileA(const char* path)
{
    if (!path)
        return nullptr;
    const std::u16string wide = ToUtf16(path);
    return LoadCursorFromFileW(wide.c_str());
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return std::exchange(g_currentCursor, cursor);
}

HCURSOR GetCursor()
{
    return g_currentCursor;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CCursorObject* c = FindCursorOrIcon(cursor);
    if (!c)
        return FALSE;
    if (!c->IsStock())
        RemoveObject(cursor);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    return DestroyCursor(icon);
}

HICON CopyIcon(HICON icon)
{
    CCursorObject* c = FindCursorOrIcon(icon);
    if (!c)
        return nullptr;
    auto copy = std::make_unique<CCursorObject>(c->GetKind());
    copy->width = c->width;
    copy->height = c->height;
    copy->hotSpot = c->hotSpot;
    copy->pixels = c->pixels;
    return static_cast<HICON>(AddObject(std::move(copy)));
}

namespace Velk::Platform::Test {

bool GetCursorImage(HCURSOR cursor, int& width, int& height, POINT& hotSpot, std::vector<uint32_t>* pixels)
{
    CCursorObject* c = FindCursorOrIcon(cursor);
    if (!c)
        return false;
    width = c->width;
    height = c->height;
    hotSpot = c->hotSpot;
    if (pixels)
        *pixels = c->pixels;
    return true;
}

} // namespace Velk::Platform::Test
