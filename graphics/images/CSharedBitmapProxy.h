#pragma once

#include "core/events/CEventProvider.h"
#include "graphics/bitmaps/IBitmap.h"

namespace Velk::Graphics {

// A shared bitmap of a skin's cache proxy: a plain count over one wrapped
// bitmap of the process-wide cache (used under the cache locks or on the GUI
// thread only).
class CSharedBitmapProxy : public virtual ISharedBitmap
{
public:
    // Takes the bitmap (a new record, count 1).
    explicit CSharedBitmapProxy(ISharedBitmap* wrapped);
    CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
    CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;
    ~CSharedBitmapProxy() override;

    HBITMAP GetNativeHandle() const override { return m_holder->wrapped->GetNativeHandle(); }
    Velk::Core::C2DSize GetSize() const override { return m_holder->wrapped->GetSize(); }
    int GetBitsPerPixel() const override { return m_holder->wrapped->GetBitsPerPixel(); }
    const void* GetPixels() const override { return static_cast<const IBitmap*>(m_holder->wrapped)->GetPixels(); }
    void* GetPixels() override { return m_holder->wrapped->GetPixels(); }
    IDrawSurface* CreateDrawSurface() const override
    {
        return static_cast<const IBitmap*>(m_holder->wrapped)->CreateDrawSurface();
    }
    IDrawSurface* CreateDrawSurface() override { return m_holder->wrapped->CreateDrawSurface(); }
    void Clear() override { m_holder->wrapped->Clear(); }
    ISharedImage* CreateSharedImage() override { return m_holder->wrapped->CreateSharedImage(); }
    IRGBPixelAccess* CreatePixelAccess() const override
    {
        return static_cast<const IBitmap*>(m_holder->wrapped)->CreatePixelAccess();
    }
    IRGBPixelAccess* CreatePixelAccess() override { return m_holder->wrapped->CreatePixelAccess(); }

    ISharedBitmap* Clone() const override { return new CSharedBitmapProxy(m_holder); }
    ISharedBitmap* Clone() override { return new CSharedBitmapProxy(m_holder); }
    int32_t GetShareCount() const override { return m_holder->count; }

private:
    struct CHolder
    {
        Velk::Core::CEventProvider changed;
        ISharedBitmap* wrapped = nullptr;
        int32_t count = 1;
    };

    explicit CSharedBitmapProxy(CHolder* holder);

    CHolder* m_holder;
};

} // namespace Velk::Graphics
