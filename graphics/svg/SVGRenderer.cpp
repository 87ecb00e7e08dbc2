#include "graphics/svg/SVGRenderer.h"

#include <cmath>

namespace Velk::Graphics::SVG {

namespace {

constexpr double kByte = 1.0 / 255.0;
// A focal point is kept this far inside its circle (squared, in radii), where
// cairo's two-circle gradients stay a cone-free radial gradient.
constexpr double kFocalLimit = 0.999;

void ColorComponents(uint32_t color, double opacity, double rgba[4])
{
    rgba[0] = double(color & 0xFF) * kByte;
    rgba[1] = double(color >> 8 & 0xFF) * kByte;
    rgba[2] = double(color >> 16 & 0xFF) * kByte;
    rgba[3] = double(color >> 24 & 0xFF) * kByte * opacity;
}

// A gradient pattern in pixel space, or null when its transform cannot be used.
cairo_pattern_t* MakeGradient(EPaintType type, const CGradient& g)
{
    const float* x = g.xform;
    cairo_matrix_t toGradient;
    cairo_matrix_init(&toGradient, x[0], x[1], x[2], x[3], x[4], x[5]);
    cairo_matrix_t toPixels = toGradient;
    if (cairo_matrix_invert(&toPixels) != CAIRO_STATUS_SUCCESS)
        return nullptr;

    if (type == EPaintType::LinearGradient) {
        // The gradient parameter is the second coordinate of the gradient
        // space, v = b x + d y + f: it runs from 0 to 1 between the two points
        // below, whatever the skew or scale of the transform.
        const double nx = toGradient.yx, ny = toGradient.yy;
        const double n2 = nx * nx + ny * ny;
        if (!(n2 > 0.0) || !std::isfinite(n2))
            return nullptr;
        const double x0 = -toGradient.y0 * nx / n2;
        const double y0 = -toGradient.y0 * ny / n2;
        return cairo_pattern_create_linear(x0, y0, x0 + nx / n2, y0 + ny / n2);
    }

    // Radial: the unit circle seen at its mean radius in pixels, so that the
    // pattern matrix stays near a rotation (pixman keeps it in fixed point).
    double fx = g.fx, fy = g.fy;
    // A focal point beyond the float range keeps its direction; an undefined
    // one is the centre.
    if (std::isinf(fx) || std::isinf(fy)) {
        fx = std::isinf(fx) ? std::copysign(1.0, fx) : 0.0;
        fy = std::isinf(fy) ? std::copysign(1.0, fy) : 0.0;
    }
    if (std::isnan(fx) || std::isnan(fy))
        fx = fy = 0.0;
    const double d2 = fx * fx + fy * fy;
    if (d2 > kFocalLimit) {
        const double pull = std::sqrt(kFocalLimit / d2);
        fx *= pull;
        fy *= pull;
    }
    const double radius = std::sqrt(std::fabs(toPixels.xx * toPixels.yy - toPixels.xy * toPixels.yx));
    if (!(radius > 0.0) || !std::isfinite(radius))
        return nullptr;
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, radius, radius);
    cairo_matrix_t toPattern;
    cairo_matrix_multiply(&toPattern, &toGradient, &scale);
    cairo_matrix_t check = toPattern;
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_radial(fx * radius, fy * radius, 0.0, 0.0, 0.0, radius);
    cairo_pattern_set_matrix(pattern, &toPattern);
    return pattern;
}

// Sets the source for a paint; returns the pattern made for it (the caller
// destroys it), and false when the paint draws nothing.
bool SelectPaint(cairo_t* cr, const CPaint& paint, double opacity, cairo_pattern_t*& pattern)
{
    pattern = nullptr;
    double rgba[4];
    if (paint.type == EPaintType::Color) {
        ColorComponents(paint.color, opacity, rgba);
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
        return false;
    pattern = MakeGradient(paint.type, paint.gradient);
    if (!pattern)
        return false;
    for (const CGradientStop& stop : paint.gradient.stops) {
        ColorComponents(stop.color, opacity, rgba);
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    switch (paint.gradient.spread) {
    case ESpread::Pad:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        break;
    case ESpread::Reflect:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
        break;
    case ESpread::Repeat:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        break;
    }
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        pattern = nullptr;
        return false;
    }
    cairo_set_source(cr, pattern);
    return true;
}

void AddPaths(cairo_t* cr, const CShape& shape)
{
    for (const CPath& path : shape.paths) {
        const auto& p = path.points;
        if (p.empty())
            continue;
        cairo_move_to(cr, p[0].x, p[0].y);
        for (size_t i = 0; i + 3 < p.size(); i += 3)
            cairo_curve_to(cr, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y, p[i + 3].x, p[i + 3].y);
        if (path.closed)
            cairo_close_path(cr);
    }
}

} // namespace

void DrawShapes(cairo_t* cr, const CParsedImage& image)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return;
    // save/restore keeps the graphics state but not the path.
    cairo_path_t* callerPath = cairo_copy_path(cr);
    cairo_save(cr);
    for (const CShape& shape : image.shapes) {
        const bool fill = shape.fill.type != EPaintType::None;
        const bool stroke = shape.stroke.type != EPaintType::None && shape.strokeWidth > 0.0f &&
                            std::isfinite(shape.strokeWidth);
        if (!shape.visible || (!fill && !stroke))
            continue;
        cairo_set_fill_rule(cr, shape.fillRule == EFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                     : CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        AddPaths(cr, shape);
        cairo_pattern_t* pattern = nullptr;
        if (fill && SelectPaint(cr, shape.fill, shape.opacity, pattern))
            cairo_fill_preserve(cr);
        if (pattern)
            cairo_pattern_destroy(pattern);
        if (stroke) {
            cairo_set_line_width(cr, shape.strokeWidth);
            if (SelectPaint(cr, shape.stroke, shape.opacity, pattern))
                cairo_stroke_preserve(cr);
            if (pattern)
                cairo_pattern_destroy(pattern);
        }
        cairo_new_path(cr);
    }
    cairo_restore(cr);
    if (callerPath) {
        if (callerPath->status == CAIRO_STATUS_SUCCESS && callerPath->num_data > 0)
            cairo_append_path(cr, callerPath);
        cairo_path_destroy(callerPath);
    }
}

} // namespace Velk::Graphics::SVG
