#include "graphics/images/SVGImages.h"

#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"
#include "graphics/svg/SVGParser.h"
#include "graphics/svg/SVGRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Velk::Graphics {

namespace {

bool HasGradients(const SVG::CParsedImage& image)
{
    const auto gradient = [](const SVG::CPaint& paint) {
        return paint.type == SVG::EPaintType::LinearGradient || paint.type == SVG::EPaintType::RadialGradient;
    };
    return std::any_of(image.shapes.begin(), image.shapes.end(),
                       [&](const SVG::CShape& shape) { return gradient(shape.fill) || gradient(shape.stroke); });
}

} // namespace

CNanoSVGImage::CNanoSVGImage(std::unique_ptr<SVG::CParsedImage> image)
    : m_image(std::move(image))
{
    if (m_image && HasGradients(*m_image))
        m_checks = std::make_unique<SVG::CGradientChecks>();
}

CNanoSVGImage::~CNanoSVGImage() = default;

double CNanoSVGImage::GetWidth() const
{
    return m_image ? m_image->width : 0.0;
}

double CNanoSVGImage::GetHeight() const
{
    return m_image ? m_image->height : 0.0;
}

void CNanoSVGImage::Draw(IDrawSurface& surface) const
{
    if (!m_image)
        return;
    const bool checking = m_checks && !m_checking.test_and_set(std::memory_order_acquire);
    const size_t replaced = DrawSVGShapes(*m_image, surface, checking ? m_checks.get() : nullptr);
    if (checking)
        m_checking.clear(std::memory_order_release);
    if (replaced > 0)
        m_replacedPaints.store(true, std::memory_order_relaxed);
}

size_t DrawSVGShapes(const SVG::CParsedImage& image, IDrawSurface& surface, SVG::CGradientChecks* checks)
{
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId)))
        return SVG::DrawShapes(context, image, checks);
    return 0;
}

HBITMAP RasterizeSVGImage(const IConstSVGImage& image, double scale, bool* hasAlpha)
{
    if (hasAlpha)
        *hasAlpha = true;
    const double width = image.GetWidth(), height = image.GetHeight();
    const int w = RoundHalfAway(width * scale), h = RoundHalfAway(height * scale);
    if (w < 1 || h < 1)
        return nullptr;
    HBITMAP bitmap = CreateTopDownDIBSection(Velk::Core::C2DSize(w, h), 32);
    if (!bitmap)
        return nullptr;
    CBitmapAdapter adapter(bitmap);
    if (IDrawSurface* surface = adapter.CreateDrawSurface()) {
        surface->GetTransform().Scale(w / width, h / height);
        image.Draw(*surface);
        delete surface;
    }
    if (hasAlpha) {
        const auto* pixels = static_cast<const uint32_t*>(adapter.GetPixels());
        bool anyAlpha = !pixels;
        for (size_t i = 0; pixels && i < size_t(w) * size_t(h) && !anyAlpha; ++i)
            anyAlpha = (pixels[i] >> 24) != 0xFF;
        *hasAlpha = anyAlpha;
    }
    return adapter.ReleaseHandle();
}

HBITMAP RasterizeSVGFile(const char* path, double scale, bool* hasAlpha)
{
    std::unique_ptr<IConstSVGImage> image(LoadSVGFile(path));
    if (!image || !ChargeSVGRaster(path, *image, scale)) {
        if (hasAlpha)
            *hasAlpha = true;
        return nullptr;
    }
    return RasterizeSVGImage(*image, scale, hasAlpha);
}

bool ChargeSVGRaster(const char* path, const IConstSVGImage& image, double scale)
{
    return ChargeScaledPixels(path, image.GetWidth(), image.GetHeight(), scale);
}

size_t CountReplacedPaints(const IConstSVGImage& image, double scale)
{
    const auto* nano = dynamic_cast<const CNanoSVGImage*>(&image);
    const SVG::CParsedImage* parsed = nano ? nano->GetParsedImage() : nullptr;
    if (!parsed || !(image.GetWidth() > 0 && image.GetHeight() > 0))
        return 0;
    if (!HasGradients(*parsed))
        return 0;
    // Whether cairo can draw a gradient depends on the transform only: one
    // pixel of the picture drawn at the scale tells.
    const int w = RoundHalfAway(image.GetWidth() * scale), h = RoundHalfAway(image.GetHeight() * scale);
    if (w < 1 || h < 1)
        return 0;
    CDIBBitmap probe(Velk::Core::C2DSize(1, 1), 32);
    std::unique_ptr<IDrawSurface> surface(probe.CreateDrawSurface());
    if (!surface)
        return 0;
    surface->GetTransform().Scale(w / image.GetWidth(), h / image.GetHeight());
    return DrawSVGShapes(*parsed, *surface);
}

IConstSVGImage* LoadSVGFile(const char* path)
{
    auto parsed = SVG::ParseFile(path, "px", 96.0f, 0);
    return parsed ? new CNanoSVGImage(std::move(parsed)) : nullptr;
}

IConstSVGImage* ParseSVGText(const char* text, uint32_t currentColor)
{
    if (!text)
        return nullptr;
    auto parsed = SVG::Parse(std::string_view(text, std::strlen(text)), "px", 96.0f, currentColor);
    return parsed ? new CNanoSVGImage(std::move(parsed)) : nullptr;
}

} // namespace Velk::Graphics
