#include "tests/graphics/ImageFiles.h"

#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/SystemFonts.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace Velk::Test {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

int Stride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

void PutPixelRow(std::vector<uint8_t>& out, const BmpSpec& s, int row)
{
    std::vector<uint8_t> bytes(size_t(Stride(s.width, s.bits)), 0);
    for (int x = 0; x < s.width; ++x) {
        const uint32_t v = s.pixels[size_t(row) * size_t(s.width) + size_t(x)];
        switch (s.bits) {
        case 32: std::memcpy(&bytes[size_t(x) * 4], &v, 4); break;
        case 24:
            bytes[size_t(x) * 3] = uint8_t(v);
            bytes[size_t(x) * 3 + 1] = uint8_t(v >> 8);
            bytes[size_t(x) * 3 + 2] = uint8_t(v >> 16);
            break;
        case 16: bytes[size_t(x) * 2] = uint8_t(v), bytes[size_t(x) * 2 + 1] = uint8_t(v >> 8); break;
        case 8: bytes[size_t(x)] = uint8_t(v); break;
        case 4: bytes[size_t(x) / 2] |= uint8_t((v & 0xF) << ((x & 1) ? 0 : 4)); break;
        case 1: bytes[size_t(x) / 8] |= uint8_t((v & 1) << (7 - (x & 7))); break;
        }
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

CTempFolder::CTempFolder()
{
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() /
             ("velk-graphics-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

CTempFolder::~CTempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> MakeBmp(const BmpSpec& s)
{
    std::vector<uint8_t> info;
    const bool core = s.headerSize == 12;
    Put32(info, s.headerSize);
    if (core) {
        Put16(info, uint32_t(s.width));
        Put16(info, uint32_t(s.height));
        Put16(info, 1);
        Put16(info, uint32_t(s.bits));
    } else {
        Put32(info, uint32_t(s.width));
        Put32(info, uint32_t(s.topDown ? -s.height : s.height));
        Put16(info, 1);
        Put16(info, uint32_t(s.bits));
        Put32(info, s.compression);
        Put32(info, uint32_t(Stride(s.width, s.bits) * s.height));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, uint32_t(s.palette.size()));
        Put32(info, 0);
        for (int i = 0; i < 4 && info.size() < s.headerSize; ++i)
            Put32(info, s.masks[i]);
        info.resize(s.headerSize, 0);
        if (s.headerSize == 40 && s.compression == 3)
            for (int i = 0; i < 3; ++i)
                Put32(info, s.masks[i]);
    }
    for (uint32_t c : s.palette) {
        info.push_back(uint8_t(c));
        info.push_back(uint8_t(c >> 8));
        info.push_back(uint8_t(c >> 16));
        if (!core)
            info.push_back(0);
    }
    std::vector<uint8_t> pixels;
    for (int i = 0; i < s.height; ++i)
        PutPixelRow(pixels, s, s.topDown ? i : s.height - 1 - i);
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, uint32_t(14 + info.size() + pixels.size()));
    Put32(file, 0);
    Put32(file, uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> MakePng(const PngSpec& s)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png write");
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colors;
        std::vector<png_byte> alpha;
        for (uint32_t c : s.palette) {
            colors.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
            alpha.push_back(png_byte(c >> 24));
        }
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
        png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    }
    png_write_info(png, info);
    const int channels = s.colorType == 6 ? 4 : s.colorType == 2 ? 3 : s.colorType == 4 ? 2 : 1;
    const int bytesPerSample = s.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(size_t(s.height));
    for (int y = 0; y < s.height; ++y) {
        auto& row = rows[size_t(y)];
        row.assign(size_t(s.width * channels * bytesPerSample + 8), 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
            if (s.colorType == 3 || (s.colorType == 0 && s.bitDepth < 8)) {
                const int bits = s.bitDepth;
                const int bitPos = x * bits;
                row[size_t(bitPos / 8)] |= png_byte((v & ((1u << bits) - 1)) << (8 - bits - bitPos % 8));
                continue;
            }
            uint32_t samples[4] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24};
            if (s.colorType == 0)
                samples[0] = v & 0xFFFF;
            for (int c = 0; c < channels; ++c) {
                const size_t at = size_t((x * channels + c) * bytesPerSample);
                if (bytesPerSample == 2) {
                    const uint32_t wide = s.colorType == 0 ? samples[c] : samples[c] * 257;
                    row[at] = png_byte(wide >> 8);
                    row[at + 1] = png_byte(wide);
                } else {
                    row[at] = png_byte(samples[c]);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PrimeProcessWideGraphics()
{
    Velk::Graphics::DoubleRectangle extents;
    Velk::Graphics::MeasureText(extents, "x", Velk::Graphics::GetSystemMessageFont(), nullptr, 1.0);
}

std::vector<uint8_t> MakeCursor(int width, int height, int bits, int hotX, int hotY, uint32_t argb)
{
    std::vector<uint8_t> image;
    Put32(image, 40);
    Put32(image, uint32_t(width));
    Put32(image, uint32_t(height * 2));
    Put16(image, 1);
    Put16(image, uint32_t(bits));
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    if (bits == 1) {
        Put32(image, 0x000000);
        Put32(image, 0xFFFFFF);
    }
    const int xorStride = Stride(width, bits), andStride = Stride(width, 1);
    for (int y = 0; y < height; ++y) { // bottom-up; pixels in the left half are opaque
        std::vector<uint8_t> row(size_t(xorStride), 0);
        for (int x = 0; x < width; ++x) {
            if (bits == 32)
                std::memcpy(&row[size_t(x) * 4], &argb, 4);
            else if (argb & 0xFFFFFF)
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x & 7));
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(size_t(andStride), 0);
        for (int x = width / 2; x < width; ++x)
            row[size_t(x) / 8] |= uint8_t(0x80 >> (x & 7));
        image.insert(image.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    file.push_back(uint8_t(width));
    file.push_back(uint8_t(height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, uint32_t(hotX));
    Put16(file, uint32_t(hotY));
    Put32(file, uint32_t(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

} // namespace Velk::Test
