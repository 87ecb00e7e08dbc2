#pragma once

#include "graphics/bitmaps/TNativeHandleRecord.h"
#include "graphics/images/IImage.h"

namespace Velk::Graphics {

// A read-only view of the handle record that bitmaps share.
class CImage : public virtual IImage
{
public:
    // Owns the handle.
    explicit CImage(HBITMAP handle);
    // Shares the record (one more sharer); null makes an empty record.
    explicit CImage(CBitmapHandleRecord* record);
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() override;

    HBITMAP GetHandle() const override;
    HBITMAP GetHandle() override { return static_cast<const CImage*>(this)->GetHandle(); }
    Velk::Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;

protected:
    CBitmapHandleRecord* m_record;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    using CImage::CImage;
    ISharedImage* Clone() const override { return new CSharedImage(m_record); }
    ISharedImage* Clone() override { return new CSharedImage(m_record); }
    int32_t GetReferenceCount() const override { return m_record ? m_record->GetCount() : 0; }
};

} // namespace Velk::Graphics
