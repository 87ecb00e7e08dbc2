#pragma once

#include "graphics/bitmaps/IBitmap.h"
#include "graphics/bitmaps/TNativeHandleRecord.h"

namespace Velk::Graphics {

// A GDI bitmap behind a shared handle record.
class CBitmap : public virtual IBitmap
{
public:
    // Owns the handle (which may be null).
    explicit CBitmap(HBITMAP handle = nullptr);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    HBITMAP GetNativeHandle() const override;
    Velk::Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    const void* GetPixels() const override;
    void* GetPixels() override;
    IDrawSurface* CreateDrawSurface() const override { return const_cast<CBitmap*>(this)->CreateDrawSurface(); }
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    ISharedImage* CreateSharedImage() override;
    IRGBPixelAccess* CreatePixelAccess() const override { return const_cast<CBitmap*>(this)->CreatePixelAccess(); }
    IRGBPixelAccess* CreatePixelAccess() override;

    // A new owning record for the handle; the old record is released.
    virtual void SetHandle(HBITMAP handle);

    CBitmapHandleRecord* GetRecord() const { return m_record; }

protected:
    // Shares an existing record (one more sharer).
    explicit CBitmap(CBitmapHandleRecord* record);
    void ReplaceRecord(CBitmapHandleRecord* record);

    CBitmapHandleRecord* m_record = nullptr;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(HBITMAP handle = nullptr) : CBitmap(handle) {}
    // Shares the record.
    explicit CSharedBitmap(CBitmapHandleRecord* record) : CBitmap(record) {}

    ISharedBitmap* Clone() const override;
    ISharedBitmap* Clone() override { return static_cast<const CSharedBitmap*>(this)->Clone(); }
    int32_t GetShareCount() const override;
};

// A bitmap over a new top-down DIB section of a size and depth.
class CDIBBitmap : public CSharedBitmap
{
public:
    CDIBBitmap(const Velk::Core::C2DSize& size, int bitsPerPixel);

    int GetBitsPerPixel() const override;
    // A new DIB section of the same depth when the size changes (contents
    // are not kept); no handle for a size with a non-positive component.
    void Resize(const Velk::Core::C2DSize& size);

private:
    mutable int32_t m_depth;
};

// A handle that belongs to somebody else: never deleted here.
class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(HBITMAP handle);
    void SetHandle(HBITMAP handle) override;
    // Takes the handle out (the record keeps null) and returns it.
    virtual HBITMAP ReleaseHandle();
};

} // namespace Velk::Graphics
