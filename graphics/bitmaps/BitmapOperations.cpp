#include "graphics/bitmaps/BitmapOperations.h"

#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"

#include <memory>

namespace Velk::Graphics {

namespace {

bool IsDirect32(const IBitmap& bitmap)
{
    return bitmap.GetBitsPerPixel() == 32 && bitmap.GetPixels();
}

// The bitmap itself when it is 32-bit with pixels of that size, else a copy.
const IBitmap* As32(const IBitmap& bitmap, const Velk::Core::C2DSize& size, std::unique_ptr<CDIBBitmap>& copy)
{
    if (IsDirect32(bitmap) && bitmap.GetSize() == size)
        return &bitmap;
    copy = std::make_unique<CDIBBitmap>(size, 32);
    DrawBitmapInto(bitmap, *copy);
    return copy.get();
}

} // namespace

void DrawBitmapInto(const IBitmap& source, IBitmap& destination)
{
    std::unique_ptr<IDrawSurface> surface(destination.CreateDrawSurface());
    if (!surface)
        return;
    surface->GetSource().SetBitmap(&source, 0, 0, kExtendNone, kFilterBilinear);
    surface->Paint();
}

CDIBBitmap* CombineImageAndMask(const IBitmap& image, const IBitmap& mask)
{
    const Velk::Core::C2DSize size = image.GetSize();
    std::unique_ptr<CDIBBitmap> imageCopy, maskCopy;
    const IBitmap* picture = IsDirect32(image) ? &image : As32(image, size, imageCopy);
    const IBitmap* grey = As32(mask, size, maskCopy);
    auto* result = new CDIBBitmap(size, 32);
    const auto* in = static_cast<const uint32_t*>(picture->GetPixels());
    const auto* m = static_cast<const uint32_t*>(grey->GetPixels());
    auto* out = static_cast<uint32_t*>(result->GetPixels());
    if (in && m && out) {
        const size_t count = size_t(size.width) * size_t(size.height);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t mv = m[i];
            const uint32_t g = ((mv & 0xFF) + 2 * ((mv >> 8) & 0xFF) + ((mv >> 16) & 0xFF)) >> 2;
            const uint32_t v = in[i];
            out[i] = (g << 24) | ((((v >> 16) & 0xFF) * g / 255) << 16) | ((((v >> 8) & 0xFF) * g / 255) << 8) |
                     ((v & 0xFF) * g / 255);
        }
    }
    return result;
}

CDIBBitmap* MakeAlphaMask(const IBitmap& bitmap)
{
    const Velk::Core::C2DSize size = bitmap.GetSize();
    CDIBBitmap copy(size, 32);
    copy.Clear();
    DrawBitmapInto(bitmap, copy);
    if (auto* pixels = static_cast<uint32_t*>(copy.GetPixels())) {
        const size_t count = size_t(size.width) * size_t(size.height);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = pixels[i] >> 24;
            pixels[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
        }
    }
    auto* mask = new CDIBBitmap(size, 8);
    std::unique_ptr<IDrawSurface> surface(mask->CreateDrawSurface());
    if (surface) {
        surface->GetTransform().Translate(0, 0);
        surface->GetSource().SetBitmap(&copy, 0, 0, kExtendNone, kFilterBilinear);
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(0, 0, size.width, size.height);
        surface->ClipWithPath();
        surface->Paint();
    }
    return mask;
}

CDIBBitmap* ScaleBitmap(const IBitmap& bitmap, double factor)
{
    const Velk::Core::C2DSize size = bitmap.GetSize();
    const Velk::Core::C2DSize scaled(RoundHalfAway(size.width * factor), RoundHalfAway(size.height * factor));
    auto* result = new CDIBBitmap(scaled, bitmap.GetBitsPerPixel());
    result->Clear();
    if (size.width <= 0 || size.height <= 0)
        return result;
    std::unique_ptr<IDrawSurface> surface(result->CreateDrawSurface());
    if (surface) {
        surface->GetTransform().Scale(double(scaled.width) / size.width, double(scaled.height) / size.height);
        surface->GetSource().SetBitmap(&bitmap, 0, 0, kExtendPad, kFilterBilinear);
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(0, 0, size.width, size.height);
        surface->ClipWithPath();
        surface->Paint();
    }
    return result;
}

void GetBitmapPixel(const IBitmap& bitmap, const Velk::Core::C2DPoint& point, uint8_t rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    const Velk::Core::C2DSize size = bitmap.GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return;
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    if (access)
        access->ReadPixel(rgb, point);
}

} // namespace Velk::Graphics
