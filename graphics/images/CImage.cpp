#include "graphics/images/CImage.h"

#include "graphics/bitmaps/GdiUtilities.h"

namespace Velk::Graphics {

CImage::CImage(HBITMAP handle)
    : m_record(new CBitmapHandleRecord(handle, true))
{
}

CImage::CImage(CBitmapHandleRecord* record)
    : m_record(record)
{
    if (m_record)
        m_record->Attach();
    else
        m_record = new CBitmapHandleRecord(nullptr, true);
}

CImage::~CImage()
{
    m_record->Release();
}

HBITMAP CImage::GetHandle() const
{
    return m_record->GetHandle();
}

Velk::Core::C2DSize CImage::GetSize() const
{
    return GetBitmapSize(GetHandle());
}

int CImage::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(GetHandle());
}

} // namespace Velk::Graphics
