#include "graphics/drawers/TextMeasuring.h"

#include "core/system/CCriticalSection.h"
#include "core/win32/CUTF8Converter.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/Rounding.h"
#include "platform/win32/WinUser.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Graphics {

namespace {

struct CMeasuringSurface
{
    CDIBBitmap bitmap{Velk::Core::C2DSize(2, 2), 32};
    std::unique_ptr<IDrawSurface> surface{bitmap.CreateDrawSurface()};

    IDrawSurface* Get()
    {
        // A surface that lost its device context is made again on the bitmap.
        if (!surface || !surface->GetInterface(kDeviceContextInterfaceId))
            surface.reset(bitmap.CreateDrawSurface());
        return surface.get();
    }
};

Velk::System::CCriticalSection& MeasuringLock()
{
    static Velk::System::CCriticalSection lock {Velk::System::ELockKind::Graphics};
    return lock;
}

CMeasuringSurface& MeasuringSurface()
{
    static CMeasuringSurface surface;
    return surface;
}

template <class TChange>
Velk::Core::CCharString ChangeCase(const char* text, TChange change)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text ? text : "");
    if (!wide)
        return Velk::Core::CCharString(text);
    std::vector<WCHAR> copy(wide, wide + std::char_traits<WCHAR>::length(wide) + 1);
    change(copy.data());
    const char* utf8 = converter.ToUTF8(copy.data());
    return Velk::Core::CCharString(utf8 ? utf8 : "");
}

} // namespace

void MeasureText(DoubleRectangle& extents, const char* text, const IFont* font, IDrawSurface* surface, double scale)
{
    const bool shared = !surface;
    if (shared) {
        MeasuringLock().Lock();
        surface = MeasuringSurface().Get();
    }
    if (surface) {
        surface->SaveState();
        surface->GetTransform().Scale(scale, scale);
        if (font)
            surface->GetFont().SelectFont(font);
        extents = surface->GetFont().GetTextExtents(text, kTextAsTypographicLine);
        surface->RestoreState();
    } else {
        extents = DoubleRectangle{};
    }
    if (shared)
        MeasuringLock().Unlock();
}

void GetRotatedTextSize(Velk::Core::C2DSize& size, double width, double height, double angle, double padding)
{
    const int32_t w0 = RoundHalfAway(width + padding), h0 = RoundHalfAway(height + padding);
    if (angle == 0) {
        size = Velk::Core::C2DSize(w0, h0);
        return;
    }
    const float radians = float(angle * 3.141592653589793 / 180.0);
    const float c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    size = Velk::Core::C2DSize(int32_t(c * w0 + s * h0 + 0.5f), int32_t(c * h0 + s * w0 + 0.5f));
}

Velk::Core::CCharString ToLowerUTF8(const char* text)
{
    return ChangeCase(text, CharLowerW);
}

Velk::Core::CCharString ToUpperUTF8(const char* text)
{
    return ChangeCase(text, CharUpperW);
}

} // namespace Velk::Graphics
