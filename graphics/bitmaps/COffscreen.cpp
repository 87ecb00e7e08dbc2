#include "graphics/bitmaps/COffscreen.h"

#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

namespace Velk::Graphics {

COffscreen::COffscreen()
    : m_record(new CBitmapHandleRecord(nullptr, true))
{
}

COffscreen::~COffscreen()
{
    m_record->Release();
}

void COffscreen::InstallHandle(HBITMAP handle)
{
    m_record->Release();
    m_record = new CBitmapHandleRecord(handle, true);
}

Velk::Core::C2DSize COffscreen::GetSize() const
{
    return GetBitmapSize(m_record->GetHandle());
}

IDrawSurface* COffscreen::CreateDrawSurface(IDrawSurface* /*reference*/)
{
    return CreateDrawSurfaceOn(CreateCairoSurfaceForHBITMAP(m_record->GetHandle()));
}

CDDBOffscreen::CDDBOffscreen(const Velk::Core::C2DSize& size, IDrawSurface* reference)
{
    if (size.width == 0 || size.height == 0)
        return;
    if (HDC dc = GetSurfaceDC(reference)) {
        InstallHandle(CreateCompatibleBitmap(dc, size.width, size.height));
        return;
    }
    HDC screen = GetDC(nullptr);
    InstallHandle(CreateCompatibleBitmap(screen, size.width, size.height));
    ReleaseDC(nullptr, screen);
}

} // namespace Velk::Graphics
