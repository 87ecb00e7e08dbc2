#pragma once

#include "core/geometry/C2DSize.h"
#include "graphics/bitmaps/TNativeHandleRecord.h"

namespace Velk::Graphics {

class IDrawSurface;

// A back buffer.
class IOffscreen
{
public:
    virtual HBITMAP GetNativeHandle() const = 0;
    virtual HBITMAP GetNativeHandle() = 0;
    virtual Velk::Core::C2DSize GetSize() const = 0;
    virtual IDrawSurface* CreateDrawSurface(IDrawSurface* reference) const = 0;
    // A new surface (the caller's) on the buffer, or null.
    virtual IDrawSurface* CreateDrawSurface(IDrawSurface* reference) = 0;
    virtual ~IOffscreen() = default;
};

class COffscreen : public IOffscreen
{
public:
    COffscreen();
    COffscreen(const COffscreen&) = delete;
    COffscreen& operator=(const COffscreen&) = delete;
    ~COffscreen() override;

    HBITMAP GetNativeHandle() const override { return m_record->GetHandle(); }
    HBITMAP GetNativeHandle() override { return m_record->GetHandle(); }
    Velk::Core::C2DSize GetSize() const override;
    IDrawSurface* CreateDrawSurface(IDrawSurface* reference) const override
    {
        return const_cast<COffscreen*>(this)->CreateDrawSurface(reference);
    }
    IDrawSurface* CreateDrawSurface(IDrawSurface* reference) override;

protected:
    // Releases the old record and makes a new owning one for the handle.
    void InstallHandle(HBITMAP handle);

    CBitmapHandleRecord* m_record;
};

// A device-dependent bitmap compatible with the reference surface's DC (or
// the screen).
class CDDBOffscreen : public COffscreen
{
public:
    explicit CDDBOffscreen(const Velk::Core::C2DSize& size, IDrawSurface* reference = nullptr);
};

} // namespace Velk::Graphics
