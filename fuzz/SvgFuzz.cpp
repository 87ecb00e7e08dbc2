// The SVG reader of skins' vector images. The first byte picks the output
// unit (low 3 bits) and the dots per inch; the rest is the document. A
// document is either refused with a reason or read into shapes whose every
// coordinate, bound, stroke value and gradient is finite, with focal points
// within their circles and stops in order within 0..1 and no more than are
// kept, and whose costs are never negative; what is read then
// draws without error, drawn again through the gradient checks of a draw
// as it was without them.

#include "fuzz/FuzzSupport.h"
#include "graphics/svg/SVGParser.h"
#include "graphics/svg/SVGRenderer.h"

#include <cairo.h>

#include <cmath>
#include <string>

using namespace Velk::Graphics::SVG;

namespace {

bool Finite(float v)
{
    return std::isfinite(v);
}

void CheckPaint(const CPaint& paint)
{
    if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
        return;
    const CGradient& g = paint.gradient;
    for (float v : g.xform)
        FUZZ_CHECK(Finite(v));
    FUZZ_CHECK(g.stops.size() >= 2 && g.stops.size() <= kMostKeptGradientStops);
    float last = 0.0f;
    for (const CGradientStop& stop : g.stops) {
        FUZZ_CHECK(stop.offset >= last && stop.offset <= 1.0f);
        last = stop.offset;
    }
    if (paint.type == EPaintType::RadialGradient) {
        FUZZ_CHECK(Finite(g.fx) && Finite(g.fy));
        FUZZ_CHECK(double(g.fx) * g.fx + double(g.fy) * g.fy <= 1.0 + 1e-5);
    }
}

// Draws into a small surface, scaled to fit it; the gradients the draw gave
// their last colour.
size_t Draw(const CParsedImage& image, CGradientChecks* checks)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24);
    cairo_t* cr = cairo_create(surface);
    const double side = std::max(image.width, image.height);
    if (side > 0.0)
        cairo_scale(cr, 24.0 / side, 24.0 / side);
    const size_t replaced = DrawShapes(cr, image, checks);
    FUZZ_CHECK(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return replaced;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    static const char* const units[] = {"px", "pt", "pc", "mm", "cm", "in", "em", ""};
    static const float dpis[] = {96.0f, 72.0f, 1.0f, 600.0f};
    const std::string text = input.Rest();
    std::string reason;
    const auto image = Parse(text, units[selector & 7], dpis[(selector >> 3) & 3], 0x123456, &reason);
    if (!image) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(Finite(image->width) && Finite(image->height) && image->width >= 0.0f && image->height >= 0.0f);
    FUZZ_CHECK(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
    for (const CShape& shape : image->shapes) {
        for (float b : shape.bounds)
            FUZZ_CHECK(Finite(b));
        FUZZ_CHECK(Finite(shape.strokeWidth) && Finite(shape.strokeDashOffset) && Finite(shape.opacity));
        for (float d : shape.strokeDashArray)
            FUZZ_CHECK(Finite(d));
        for (const CPath& path : shape.paths) {
            FUZZ_CHECK(path.points.empty() || path.points.size() % 3 == 1);
            for (const CPoint& p : path.points)
                FUZZ_CHECK(Finite(p.x) && Finite(p.y));
        }
        CheckPaint(shape.fill);
        CheckPaint(shape.stroke);
        for (double cost : {shape.rows, shape.overlap, shape.pixels, shape.gradients})
            FUZZ_CHECK(cost >= 0.0 && !std::isnan(cost));
    }
    // Checks kept from a draw answer the next one as a fresh try does.
    CGradientChecks checks;
    const size_t replaced = Draw(*image, nullptr);
    FUZZ_CHECK(Draw(*image, &checks) == replaced);
    FUZZ_CHECK(Draw(*image, &checks) == replaced);
    return 0;
}
