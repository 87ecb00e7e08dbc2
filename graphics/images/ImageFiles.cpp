#include "graphics/images/ImageFiles.h"

#include "core/files/ContentReads.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/SVGImages.h"
#include "platform/win32/ImageLimits.h"
#include "platform/win32/WinGdi.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace Velk::Graphics {

namespace {

// Files come from users: libpng's own limits as well as ours.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}

std::string LowerExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    std::string ext = dot ? dot : "";
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

struct CPngReader
{
    std::string path;
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~CPngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

// The libpng part, kept apart from locals that must survive its jumps.
bool ReadPng(CPngReader& r, HBITMAP& bitmap, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!Velk::Platform::IsImageSizeAllowed(width, height) || !Velk::System::ChargeContentPixels(r.path, width, height))
        return false;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(r.png);
    if (depth == 16)
        png_set_strip_16(r.png);
    if (depth < 8)
        png_set_packing(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4)
        return false;
    bitmap = CreateTopDownDIBSection(Velk::Core::C2DSize(int32_t(width), int32_t(height)), 32);
    auto* pixels = static_cast<uint8_t*>(GetBitmapPixels(bitmap));
    if (!pixels)
        return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + size_t(y) * size_t(width) * 4;
    png_read_image(r.png, rows.data());
    return true;
}

} // namespace

bool ChargeScaledPixels(const char* path, double width, double height, double scale)
{
    width = std::round(width * scale);
    height = std::round(height * scale);
    if (!(width >= 1.0 && height >= 1.0))
        return true;
    if (!Velk::Platform::IsImageSizeAllowed(int64_t(std::min(width, 1e9)), int64_t(std::min(height, 1e9))))
        return false;
    return Velk::System::ChargeContentPixels(path ? path : "", uint64_t(width), uint64_t(height));
}

HBITMAP LoadPNGFile(const char* path, bool* hasAlpha)
{
    if (!path || !*path)
        return nullptr;
    CPngReader reader;
    reader.path = path;
    const int file = Velk::System::OpenContentFile(path);
    if (file < 0)
        return nullptr;
    reader.file = ::fdopen(file, "rb");
    if (!reader.file) {
        ::close(file);
        return nullptr;
    }
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!reader.png)
        return nullptr;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return nullptr;
    png_set_user_limits(reader.png, png_uint_32(Velk::Platform::kMaxImageSide),
                        png_uint_32(Velk::Platform::kMaxImageSide));
    png_set_chunk_malloc_max(reader.png, kMaxChunkBytes);
    png_set_chunk_cache_max(reader.png, kMaxCachedChunks);
    HBITMAP bitmap = nullptr;
    std::vector<png_bytep> rows;
    if (!ReadPng(reader, bitmap, rows)) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    // R, G, B, A bytes become premultiplied 0xAARRGGBB words.
    bool anyAlpha = false;
    const Velk::Core::C2DSize size = GetBitmapSize(bitmap);
    auto* bytes = static_cast<uint8_t*>(GetBitmapPixels(bitmap));
    const size_t count = size_t(size.width) * size_t(size.height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = bytes + i * 4;
        const uint32_t a = p[3];
        const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
        const uint32_t word = (a << 24) | (r << 16) | (g << 8) | b;
        std::memcpy(p, &word, 4);
        anyAlpha = anyAlpha || a != 255;
    }
    if (hasAlpha)
        *hasAlpha = anyAlpha;
    return bitmap;
}

HBITMAP LoadImageFile(const char* path, bool* hasAlpha)
{
    if (!path || !*path)
        return nullptr;
    const std::string ext = LowerExtension(path);
    if (ext == ".png")
        return LoadPNGFile(path, hasAlpha);
    if (ext == ".svg")
        return RasterizeSVGFile(path, 1.0, hasAlpha);
    return LoadBitmapFile(path, hasAlpha);
}

} // namespace Velk::Graphics
