#include "graphics/bitmaps/PixelAccess.h"

#include "graphics/bitmaps/GdiUtilities.h"
#include "platform/win32/WinGdi.h"

namespace Velk::Graphics {

CSysBitmapPixelAccess::CSysBitmapPixelAccess(HBITMAP bitmap)
    : m_dc(CreateCompatibleDC(nullptr))
{
    if (m_dc && bitmap)
        m_previous = SelectObject(m_dc, bitmap);
}

CSysBitmapPixelAccess::~CSysBitmapPixelAccess()
{
    if (m_dc && m_previous)
        SelectObject(m_dc, m_previous);
    ReleaseOrDeleteDC(m_dc);
}

uint8_t* CSysBitmapPixelAccess::ReadPixel(uint8_t rgb[3], const Velk::Core::C2DPoint& point)
{
    const COLORREF c = GetPixel(m_dc, point.x, point.y);
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
    return rgb;
}

void CSysBitmapPixelAccess::WritePixel(const Velk::Core::C2DPoint& point, const uint8_t rgb[3])
{
    SetPixel(m_dc, point.x, point.y, COLORREF(rgb[0] + rgb[1] * 256 + rgb[2] * 65536));
}

IRGBPixelAccess* CreatePixelAccessFor(void* pixels, int bitsPerPixel, const Velk::Core::C2DSize& size, HBITMAP handle,
                                      bool systemFallback)
{
    if (!pixels)
        return nullptr;
    switch (bitsPerPixel) {
    case 32: return new TDIBPixelAccess<CDIB32BGRIterator>(pixels, size.width, size.height);
    case 24: return new TDIBPixelAccess<CDIB24BGRIterator>(pixels, size.width, size.height);
    case 16: return new TDIBPixelAccess<CDIB16BGRIterator>(pixels, size.width, size.height);
    case 8: return new TDIBPixelAccess<CDIB8MonoIterator>(pixels, size.width, size.height);
    default: return systemFallback ? new CSysBitmapPixelAccess(handle) : nullptr;
    }
}

} // namespace Velk::Graphics
