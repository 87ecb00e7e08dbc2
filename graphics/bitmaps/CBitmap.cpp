#include "graphics/bitmaps/CBitmap.h"

#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/bitmaps/PixelAccess.h"
#include "graphics/images/CImage.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoWin32Binding.h"

#include <cstring>

namespace Velk::Graphics {

// CBitmap

CBitmap::CBitmap(HBITMAP handle)
{
    SetHandle(handle);
}

CBitmap::CBitmap(CBitmapHandleRecord* record)
    : m_record(record)
{
    if (m_record)
        m_record->Attach();
}

CBitmap::~CBitmap()
{
    if (m_record)
        m_record->Release();
}

void CBitmap::ReplaceRecord(CBitmapHandleRecord* record)
{
    CBitmapHandleRecord* old = m_record;
    m_record = record;
    if (old)
        old->Release();
}

void CBitmap::SetHandle(HBITMAP handle)
{
    ReplaceRecord(new CBitmapHandleRecord(handle, true));
}

HBITMAP CBitmap::GetNativeHandle() const
{
    return m_record ? m_record->GetHandle() : nullptr;
}

Velk::Core::C2DSize CBitmap::GetSize() const
{
    return GetBitmapSize(GetNativeHandle());
}

int CBitmap::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(GetNativeHandle());
}

const void* CBitmap::GetPixels() const
{
    return GetBitmapPixels(GetNativeHandle());
}

void* CBitmap::GetPixels()
{
    return GetBitmapPixels(GetNativeHandle());
}

IDrawSurface* CBitmap::CreateDrawSurface()
{
    return CreateDrawSurfaceOn(CreateCairoSurfaceForBitmap(*this));
}

void CBitmap::Clear()
{
    void* pixels = GetPixels();
    if (!pixels)
        return;
    const Velk::Core::C2DSize size = GetSize();
    const size_t w = size_t(size.width), h = size_t(size.height);
    switch (GetBitsPerPixel()) {
    case 8: std::memset(pixels, 0, h * ((((w * 8) + 31) >> 3) & ~size_t(3))); break;
    case 16: std::memset(pixels, 0, h * (w + (w & 1)) * 2); break;
    case 24: std::memset(pixels, 0, h * ((((w * 24) + 31) >> 3) & ~size_t(3))); break;
    case 32: std::memset(pixels, 0, w * h * 4); break;
    default: break;
    }
}

ISharedImage* CBitmap::CreateSharedImage()
{
    return new CSharedImage(m_record);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
    return CreatePixelAccessFor(GetPixels(), GetBitsPerPixel(), GetSize(), GetNativeHandle(), true);
}

// CSharedBitmap

ISharedBitmap* CSharedBitmap::Clone() const
{
    if (!m_record) {
        auto* empty = new CBitmapHandleRecord(nullptr, true);
        auto* clone = new CSharedBitmap(empty);
        empty->Release(); // the clone holds the only reference
        return clone;
    }
    return new CSharedBitmap(m_record);
}

int32_t CSharedBitmap::GetShareCount() const
{
    return m_record ? m_record->GetCount() : 0;
}

// CDIBBitmap

CDIBBitmap::CDIBBitmap(const Velk::Core::C2DSize& size, int bitsPerPixel)
    : CSharedBitmap(CreateTopDownDIBSection(size, bitsPerPixel))
    , m_depth(bitsPerPixel)
{
}

int CDIBBitmap::GetBitsPerPixel() const
{
    if (GetNativeHandle())
        m_depth = CBitmap::GetBitsPerPixel();
    return m_depth;
}

void CDIBBitmap::Resize(const Velk::Core::C2DSize& size)
{
    if (size == GetSize())
        return;
    if (size.width > 0 && size.height > 0)
        SetHandle(CreateTopDownDIBSection(size, GetBitsPerPixel()));
    else
        SetHandle(nullptr);
}

// CBitmapAdapter

CBitmapAdapter::CBitmapAdapter(HBITMAP handle)
    : CBitmap(handle)
{
    m_record->SetOwnsHandle(false);
}

void CBitmapAdapter::SetHandle(HBITMAP handle)
{
    CBitmap::SetHandle(handle);
}

HBITMAP CBitmapAdapter::ReleaseHandle()
{
    return m_record ? m_record->TakeHandle() : nullptr;
}

} // namespace Velk::Graphics
