// The image files skins name: PNG, bitmap, icon and cursor files, read from
// a file as the resource loaders read them. The first byte selects the
// reader (low 2 bits: 0 PNG, 1 bitmap through the image loader, 2 bitmap as
// a raw DIB section or device bitmap, 3 icon or cursor) and, for cursors,
// the size asked for; the rest is the file. An image that loads has the size
// its header claims, its pixels are premultiplied as the loader promises,
// and nothing of the platform outlives the image.

#include "fuzz/FuzzSupport.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Velk::Graphics;
using Velk::Platform::Test::LiveObjects;

namespace {

struct CBytes
{
    const uint8_t* data;
    size_t size;
    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint32_t BE32(size_t o) const
    {
        return uint32_t(data[o]) << 24 | uint32_t(data[o + 1]) << 16 | uint32_t(data[o + 2]) << 8 | data[o + 3];
    }
    uint32_t LE16(size_t o) const { return uint32_t(data[o]) | uint32_t(data[o + 1]) << 8; }
    uint32_t LE32(size_t o) const { return LE16(o) | LE16(o + 2) << 16; }
};

// One file per process, under a folder of its own.
std::string WriteInput(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/velk-fuzz-image-XXXXXX";
        const char* made = mkdtemp(pattern);
        FUZZ_CHECK(made != nullptr);
        return std::string(made);
    }();
    const std::string path = folder + "/input" + extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
    return path;
}

void CheckPremultiplied(HBITMAP bitmap, bool hasAlpha)
{
    const Velk::Core::C2DSize size = GetBitmapSize(bitmap);
    const auto* pixels = static_cast<const uint32_t*>(GetBitmapPixels(bitmap));
    FUZZ_CHECK(pixels != nullptr);
    const size_t count = size_t(size.width) * size_t(size.height);
    bool anyAlpha = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i], a = p >> 24;
        FUZZ_CHECK((p >> 16 & 0xFF) <= a && (p >> 8 & 0xFF) <= a && (p & 0xFF) <= a);
        anyAlpha = anyAlpha || a != 255;
    }
    FUZZ_CHECK(anyAlpha == hasAlpha);
}

void Png(const CBytes& file)
{
    bool hasAlpha = false;
    HBITMAP bitmap = LoadImageFile(WriteInput(file.data, file.size, ".png").c_str(), &hasAlpha);
    if (!bitmap)
        return;
    // Signature, IHDR length and type, then width and height.
    FUZZ_CHECK(file.Has(0, 24));
    const Velk::Core::C2DSize size = GetBitmapSize(bitmap);
    FUZZ_CHECK(uint32_t(size.width) == file.BE32(16) && uint32_t(size.height) == file.BE32(20));
    CheckPremultiplied(bitmap, hasAlpha);
    DeleteObject(bitmap);
}

// The width and height that a bitmap file's header claims.
void ClaimedBitmapSize(const CBytes& file, int64_t& width, int64_t& height)
{
    FUZZ_CHECK(file.Has(0, 26));
    if (file.LE32(14) == 12) {
        width = file.LE16(18);
        height = file.LE16(20);
    } else {
        width = int32_t(file.LE32(18));
        height = int32_t(file.LE32(22));
        height = height < 0 ? -height : height;
    }
}

void Bitmap(const CBytes& file)
{
    bool hasAlpha = false;
    HBITMAP bitmap = LoadImageFile(WriteInput(file.data, file.size, ".bmp").c_str(), &hasAlpha);
    if (!bitmap)
        return;
    int64_t width = 0, height = 0;
    ClaimedBitmapSize(file, width, height);
    const Velk::Core::C2DSize size = GetBitmapSize(bitmap);
    FUZZ_CHECK(size.width == width && size.height == height);
    FUZZ_CHECK(GetBitmapBitsPerPixel(bitmap) == 32);
    DeleteObject(bitmap);
}

void RawBitmap(const CBytes& file, bool dibSection)
{
    const std::string path = WriteInput(file.data, file.size, ".bmp");
    const std::u16string wide(path.begin(), path.end());
    HANDLE loaded = LoadImageW(nullptr, reinterpret_cast<const WCHAR*>(wide.c_str()), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | (dibSection ? LR_CREATEDIBSECTION : 0));
    if (!loaded)
        return;
    int64_t width = 0, height = 0;
    ClaimedBitmapSize(file, width, height);
    BITMAP info{};
    FUZZ_CHECK(GetObjectW(loaded, sizeof info, &info) != 0);
    FUZZ_CHECK(info.bmWidth == width && (info.bmHeight == height || info.bmHeight == -height));
    FUZZ_CHECK(info.bmBits != nullptr || !dibSection);
    DeleteObject(loaded);
}

void Cursor(const CBytes& file, bool icon, int want)
{
    const std::string path = WriteInput(file.data, file.size, icon ? ".ico" : ".cur");
    const std::u16string wide(path.begin(), path.end());
    HANDLE loaded = LoadImageW(nullptr, reinterpret_cast<const WCHAR*>(wide.c_str()), icon ? IMAGE_ICON : IMAGE_CURSOR,
                               want, want, LR_LOADFROMFILE | (want ? 0 : LR_DEFAULTSIZE));
    if (!loaded)
        return;
    // The entry closest to the size asked for (32 by default) is the one read.
    FUZZ_CHECK(file.Has(0, 6));
    const int wantSide = want > 0 ? want : 32;
    size_t best = 0;
    int bestScore = 1 << 30;
    for (size_t i = 0; i < file.LE16(4); ++i) {
        const size_t e = 6 + i * 16;
        const int w = file.data[e] ? file.data[e] : 256, h = file.data[e + 1] ? file.data[e + 1] : 256;
        const int score = std::abs(w - wantSide) + std::abs(h - wantSide);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const size_t image = file.LE32(6 + best * 16 + 12);
    FUZZ_CHECK(file.Has(image, 12));
    int width = 0, height = 0;
    POINT hotSpot{};
    std::vector<uint32_t> pixels;
    FUZZ_CHECK(Velk::Platform::Test::GetCursorImage(static_cast<HCURSOR>(loaded), width, height, hotSpot, &pixels));
    FUZZ_CHECK(width == int32_t(file.LE32(image + 4)) && height == int32_t(file.LE32(image + 8)) / 2);
    FUZZ_CHECK(pixels.size() == size_t(width) * size_t(height));
    FUZZ_CHECK(hotSpot.x >= 0 && hotSpot.x < width && hotSpot.y >= 0 && hotSpot.y < height);
    DestroyCursor(static_cast<HCURSOR>(loaded));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const CBytes file{input.Here(), input.Left()};
    const int before = LiveObjects();
    switch (selector & 3) {
    case 0: Png(file); break;
    case 1: Bitmap(file); break;
    case 2: RawBitmap(file, (selector & 4) != 0); break;
    default: {
        static const int sides[] = {0, 16, 32, 48, 64, 256, 1, 1000};
        Cursor(file, (selector & 4) != 0, sides[(selector >> 3) & 7]);
        break;
    }
    }
    FUZZ_CHECK(LiveObjects() == before);
    return 0;
}
