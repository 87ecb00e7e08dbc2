#pragma once

// Pixel accessors by depth: addresses come straight from stride and depth;
// only unusual depths go through GDI.
#include "graphics/bitmaps/IBitmap.h"

#include <cstring>

namespace Velk::Graphics {

// 32 bits: one word per pixel, R in bits 16-23; writes set alpha 255. Rows
// are width words apart unless a stride in bytes is given.
class CDIB32BGRIterator
{
public:
    CDIB32BGRIterator(void* pixels, int32_t width, int32_t height, int32_t stride = 0)
        : m_pixels(static_cast<uint8_t*>(pixels)), m_width(width), m_height(height),
          m_stride(stride > 0 ? stride : width * 4)
    {
    }
    uint8_t* Address(int32_t x, int32_t y) const { return m_pixels + size_t(y) * size_t(m_stride) + size_t(x) * 4; }
    static void Read(const uint8_t* p, uint8_t rgb[3])
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        rgb[0] = uint8_t(v >> 16);
        rgb[1] = uint8_t(v >> 8);
        rgb[2] = uint8_t(v);
    }
    static void Write(uint8_t* p, const uint8_t rgb[3])
    {
        const uint32_t v = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        std::memcpy(p, &v, 4);
    }

private:
    uint8_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
};

// 24 bits: B, G, R bytes; rows of ((width * 24 + 31) >> 3) & ~3 bytes.
class CDIB24BGRIterator
{
public:
    CDIB24BGRIterator(void* pixels, int32_t width, int32_t height)
        : m_pixels(static_cast<uint8_t*>(pixels)), m_width(width), m_height(height),
          m_stride(((width * 24 + 31) >> 3) & ~3)
    {
    }
    uint8_t* Address(int32_t x, int32_t y) const { return m_pixels + size_t(y) * size_t(m_stride) + size_t(x) * 3; }
    static void Read(const uint8_t* p, uint8_t rgb[3])
    {
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
    }
    static void Write(uint8_t* p, const uint8_t rgb[3])
    {
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
    }

private:
    uint8_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
};

// 16 bits, 5-5-5: rows counted from the bottom; each field keeps the top five
// bits of its 8-bit component.
class CDIB16BGRIterator
{
public:
    CDIB16BGRIterator(void* pixels, int32_t width, int32_t height)
        : m_pixels(static_cast<uint8_t*>(pixels)), m_width(width), m_height(height), m_stride(width + (width & 1))
    {
    }
    uint8_t* Address(int32_t x, int32_t y) const
    {
        return m_pixels + (size_t(x) + size_t(m_height - y - 1) * size_t(m_stride)) * 2;
    }
    static void Read(const uint8_t* p, uint8_t rgb[3])
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        rgb[0] = uint8_t(((v >> 10) & 0x1F) * 8);
        rgb[1] = uint8_t(((v >> 5) & 0x1F) * 8);
        rgb[2] = uint8_t((v & 0x1F) * 8);
    }
    static void Write(uint8_t* p, const uint8_t rgb[3])
    {
        const auto v = uint16_t(((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3));
        std::memcpy(p, &v, 2);
    }

private:
    uint8_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
};

// 8 bits of grey: the byte in all three components; writes (R + 2G + B) / 4.
class CDIB8MonoIterator
{
public:
    CDIB8MonoIterator(void* pixels, int32_t width, int32_t height)
        : m_pixels(static_cast<uint8_t*>(pixels)), m_width(width), m_height(height),
          m_stride(((width * 8 + 31) >> 3) & ~3)
    {
    }
    uint8_t* Address(int32_t x, int32_t y) const { return m_pixels + size_t(y) * size_t(m_stride) + size_t(x); }
    static void Read(const uint8_t* p, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = *p; }
    static void Write(uint8_t* p, const uint8_t rgb[3]) { *p = uint8_t((rgb[0] + 2 * rgb[1] + rgb[2]) >> 2); }

private:
    uint8_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
};

template <class TIterator>
class TDIBPixelAccess : public IRGBPixelAccess
{
public:
    template <class... Extra>
    TDIBPixelAccess(void* pixels, int32_t width, int32_t height, Extra... extra)
        : m_iterator(pixels, width, height, extra...)
    {
    }

    uint8_t* ReadPixel(uint8_t rgb[3], const Velk::Core::C2DPoint& point) override
    {
        TIterator::Read(m_iterator.Address(point.x + m_originX, point.y + m_originY), rgb);
        return rgb;
    }
    void WritePixel(const Velk::Core::C2DPoint& point, const uint8_t rgb[3]) override
    {
        TIterator::Write(m_iterator.Address(point.x + m_originX, point.y + m_originY), rgb);
    }

private:
    TIterator m_iterator;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
};

// Any other depth: through GetPixel and SetPixel on a memory DC.
class CPixelAccess : public IRGBPixelAccess
{
};

class CSysBitmapPixelAccess : public CPixelAccess
{
public:
    explicit CSysBitmapPixelAccess(HBITMAP bitmap);
    ~CSysBitmapPixelAccess() override;
    CSysBitmapPixelAccess(const CSysBitmapPixelAccess&) = delete;
    CSysBitmapPixelAccess& operator=(const CSysBitmapPixelAccess&) = delete;

    uint8_t* ReadPixel(uint8_t rgb[3], const Velk::Core::C2DPoint& point) override;
    void WritePixel(const Velk::Core::C2DPoint& point, const uint8_t rgb[3]) override;

private:
    HDC m_dc;
    void* m_previous = nullptr;
};

// The accessor for a depth: null without pixels.
IRGBPixelAccess* CreatePixelAccessFor(void* pixels, int bitsPerPixel, const Velk::Core::C2DSize& size, HBITMAP handle,
                                      bool systemFallback);

} // namespace Velk::Graphics
