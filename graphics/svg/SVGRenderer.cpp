#include "graphics/svg/SVGRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// The context's user-to-device transform as the gradient check reads it:
// its matrix, then the target's device offset and scale.
void ReadDeviceTransform(cairo_t* cr, CGradientChecks::Transform& transform)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_surface_t* target = cairo_get_group_target(cr);
    double ox = 0.0, oy = 0.0, sx = 1.0, sy = 1.0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    transform = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0, ox, oy, sx, sy};
}

// True when cairo can draw with the pattern at the device transform.
// cairo hands a gradient to pixman in 16.16 fixed point; one whose device
// matrix does not fit there (a centre thousands of shapes away) fails the
// drawing and leaves the context and its surface in error for good, so that
// nothing after it draws. The pattern is tried first on a one-pixel surface
// with the target's device transform, which builds the same pixman matrix.
bool CanDrawPattern(const CGradientChecks::Transform& transform, cairo_pattern_t* pattern)
{
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_surface_set_device_scale(probe, transform[8], transform[9]);
    cairo_surface_set_device_offset(probe, transform[6], transform[7]);
    cairo_t* test = cairo_create(probe);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, transform[0], transform[1], transform[2], transform[3], transform[4], transform[5]);
    cairo_set_matrix(test, &matrix);
    cairo_set_source(test, pattern);
    cairo_paint(test);
    const bool drawn = cairo_status(test) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(test);
    cairo_surface_destroy(probe);
    return drawn;
}

// True when the user-space box lies wholly outside the end circle of a
// radial gradient (the unit circle of gradient space): with the focal point
// inside it, every point there is past the last stop. pixman loses the
// gradient far from its centre (transparent pixels), so such a shape is
// given the last stop's colour that it would show.
bool IsBeyondEndCircle(const CGradient& g, double x0, double y0, double x1, double y1)
{
    const float* m = g.xform;
    double qx[4], qy[4];
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        qx[i] = m[0] * xs[i] + m[2] * ys[i] + m[4];
        qy[i] = m[1] * xs[i] + m[3] * ys[i] + m[5];
        if (!std::isfinite(qx[i]) || !std::isfinite(qy[i]))
            return false;
    }
    // The box is a parallelogram there: outside it when the centre is on
    // the outer side of one of its edges, then at least 1 from every edge.
    bool inside = true;
    double nearest = std::numeric_limits<double>::infinity();
    double turn = 0.0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double ex = qx[j] - qx[i], ey = qy[j] - qy[i];
        const double cross = ex * -qy[i] - ey * -qx[i];
        if (cross != 0.0) {
            if (turn == 0.0)
                turn = cross;
            else if ((cross > 0.0) != (turn > 0.0))
                inside = false;
        }
        const double length2 = ex * ex + ey * ey;
        double t = length2 > 0.0 ? (-qx[i] * ex - qy[i] * ey) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = qx[i] + t * ex, dy = qy[i] + t * ey;
        nearest = std::min(nearest, dx * dx + dy * dy);
    }
    return !inside && nearest > 1.0;
}

// What one DrawShapes call paints with: the context, its device transform,
// what is known of the gradients there, and the count of replaced paints.
struct SDrawing
{
    cairo_t* cr;
    CGradientChecks::Transform transform;
    int8_t* drawable = nullptr;
    size_t replaced = 0;
};

// Sets the source for a paint; returns the pattern made for it (the caller
// destroys it), and false when the paint draws nothing. A gradient cairo
// cannot draw here takes its last stop's colour, counted in replaced; so
// does, uncounted, a padded radial gradient whose end circle the path's
// extents (of its stroke or fill) lie wholly outside. known is the paint's
// slot in the drawing's checks, if any.
bool SelectPaint(SDrawing& drawing, const CPaint& paint, double opacity, bool stroke, cairo_pattern_t*& pattern,
                 int8_t* known)
{
    cairo_t* cr = drawing.cr;
    pattern = nullptr;
    double rgba[4];
    if (paint.type == EPaintType::Color) {
        ColorComponents(paint.color, opacity, rgba);
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
        return false;
    if (paint.gradient.stops.empty())
        return false;
    if (paint.type == EPaintType::RadialGradient && paint.gradient.spread == ESpread::Pad) {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        if (stroke)
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        else
            cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        if (IsBeyondEndCircle(paint.gradient, x0, y0, x1, y1)) {
            ColorComponents(paint.gradient.stops.back().color, opacity, rgba);
            cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
            return true;
        }
    }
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
    if (known && *known < 0)
        *known = CanDrawPattern(drawing.transform, pattern) ? 1 : 0;
    if (known ? *known == 0 : !CanDrawPattern(drawing.transform, pattern)) {
        cairo_pattern_destroy(pattern);
        pattern = nullptr;
        ++drawing.replaced;
        ColorComponents(paint.gradient.stops.back().color, opacity, rgba);
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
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

int8_t* CGradientChecks::At(const Transform& transform, size_t paints)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->transform == transform && it->drawable.size() == paints) {
            std::rotate(m_entries.begin(), it, it + 1);
            return m_entries.front().drawable.data();
        }
    if (m_entries.size() < kKept)
        m_entries.emplace_back();
    std::rotate(m_entries.begin(), m_entries.end() - 1, m_entries.end());
    SEntry& entry = m_entries.front();
    entry.transform = transform;
    entry.drawable.assign(paints, -1);
    return entry.drawable.data();
}

namespace {

// What one pixel of the paint costs, with the shape's opacity.
double PixelCost(const CPaint& paint, double opacity)
{
    if (paint.type == EPaintType::None)
        return 0.0;
    double cost = kPixelDrawCost;
    bool translucent = !(opacity >= 1.0);
    if (paint.type == EPaintType::Color) {
        translucent = translucent || (paint.color >> 24) != 0xFF;
    } else {
        cost += paint.type == EPaintType::RadialGradient ? kRadialPixelDrawCost : kLinearPixelDrawCost;
        cost += kStopPixelDrawCost * double(paint.gradient.stops.size());
        for (const CGradientStop& stop : paint.gradient.stops)
            translucent = translucent || (stop.color >> 24) != 0xFF;
    }
    return translucent ? cost + kTranslucentPixelDrawCost : cost;
}

double GradientCost(const CPaint& paint)
{
    if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
        return 0.0;
    const double stops = double(paint.gradient.stops.size());
    return kStopSquareDrawCost * stops * stops;
}

// The area of the box grown by margin on every side, within the picture
// of width x height (unbounded for a picture without a size).
double CoveredArea(const float bounds[4], double margin, double width, double height)
{
    double x0 = double(bounds[0]) - margin, y0 = double(bounds[1]) - margin;
    double x1 = double(bounds[2]) + margin, y1 = double(bounds[3]) + margin;
    if (width > 0.0 && height > 0.0) {
        x0 = std::max(x0, 0.0);
        y0 = std::max(y0, 0.0);
        x1 = std::min(x1, width);
        y1 = std::min(y1, height);
    }
    if (!(x1 > x0) || !(y1 > y0))
        return 0.0;
    return (x1 - x0) * (y1 - y0);
}

} // namespace

void MeasureDrawCost(CShape& shape, double width, double height)
{
    const bool fill = shape.fill.type != EPaintType::None;
    const bool stroke =
        shape.stroke.type != EPaintType::None && shape.strokeWidth > 0.0f && std::isfinite(shape.strokeWidth);
    shape.segments = 0;
    shape.rows = 0.0;
    shape.overlap = 0.0;
    shape.pixels = 0.0;
    shape.gradients = 0.0;
    if (!fill && !stroke)
        return;
    const double lineWidth = stroke ? double(shape.strokeWidth) : 0.0;
    double length = 0.0;
    for (const CPath& path : shape.paths) {
        const auto& p = path.points;
        double rows = 0.0;
        size_t segments = 0;
        for (size_t i = 0; i + 3 < p.size(); i += 3) {
            const double top = std::min({p[i].y, p[i + 1].y, p[i + 2].y, p[i + 3].y});
            const double bottom = std::max({p[i].y, p[i + 1].y, p[i + 2].y, p[i + 3].y});
            const double extent = double(bottom) - double(top);
            rows += (fill ? extent : 0.0) + (stroke ? extent + lineWidth : 0.0);
            ++segments;
            // The control polygon is never shorter than its curve.
            for (size_t j = i; j < i + 3; ++j)
                length += std::hypot(double(p[j + 1].x) - p[j].x, double(p[j + 1].y) - p[j].y);
        }
        // The edges a row of the path holds on average, met by every segment.
        const double pathHeight = std::max(1.0, double(path.bounds[3]) - double(path.bounds[1]) + lineWidth);
        shape.overlap += kOverlapDrawCost * double(segments) * rows / pathHeight;
        shape.rows += rows;
        shape.segments += segments;
    }
    // Every pixel an edge passes through is drawn, hence the margin of one.
    if (fill)
        shape.pixels += CoveredArea(shape.bounds, 1.0, width, height) * PixelCost(shape.fill, shape.opacity);
    if (stroke) {
        // Joins and caps reach past half the width.
        const double area = std::min(CoveredArea(shape.bounds, lineWidth + 1.0, width, height),
                                     length * (lineWidth + 2.0) + (lineWidth + 2.0) * (lineWidth + 2.0));
        shape.pixels += area * PixelCost(shape.stroke, shape.opacity);
    }
    shape.gradients = (fill ? GradientCost(shape.fill) : 0.0) + (stroke ? GradientCost(shape.stroke) : 0.0);
}

namespace {

// The shapes from first within the budget at the scale (the end of them),
// and what drawing them costs.
size_t WithinBudget(const CParsedImage& image, double scale, double& cost, double budget = kMaxDrawCost,
                    size_t first = 0)
{
    if (!(scale >= 0.0) || !std::isfinite(scale))
        scale = 1.0;
    cost = 0.0;
    for (size_t i = first; i < image.shapes.size(); ++i) {
        const CShape& shape = image.shapes[i];
        const double more = double(shape.segments) * kSegmentDrawCost + shape.rows * scale + shape.overlap +
                            shape.pixels * scale * scale + shape.gradients;
        if (!(cost + more <= budget))
            return i;
        cost += more;
    }
    return image.shapes.size();
}

} // namespace

size_t CountShapesWithinBudget(const CParsedImage& image, double scale)
{
    double cost = 0.0;
    return WithinBudget(image, scale, cost);
}

double MeasureDrawCost(const CParsedImage& image, double scale)
{
    double cost = 0.0;
    WithinBudget(image, scale, cost);
    return cost;
}

size_t CountShapesWithin(const CParsedImage& image, double scale, double budget, size_t first, double* cost)
{
    double spent = 0.0;
    const size_t end = WithinBudget(image, scale, spent, budget, std::min(first, image.shapes.size()));
    if (cost)
        *cost = spent;
    return end;
}

size_t CutGradientStops(CPaint& paint)
{
    if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
        return 0;
    std::vector<CGradientStop>& stops = paint.gradient.stops;
    if (stops.size() <= kLeastKeptGradientStops)
        return 0;
    // Picture pixels from the start to the end: across the lines of equal
    // colour for a linear gradient; along the circle's widest radius (the
    // matrix's norm bounds it) for a radial one.
    const float* x = paint.gradient.xform;
    double length = 0.0;
    if (paint.type == EPaintType::LinearGradient) {
        length = 1.0 / std::hypot(double(x[1]), double(x[3]));
    } else {
        const double determinant = double(x[0]) * x[3] - double(x[1]) * x[2];
        length = std::hypot(std::hypot(double(x[0]), double(x[1])), std::hypot(double(x[2]), double(x[3]))) /
                 std::fabs(determinant);
    }
    // Stretches of a pixel, two stops each.
    const double most = double(kMostKeptGradientStops / 2), least = double(kLeastKeptGradientStops / 2);
    const size_t stretches = size_t(length >= least ? std::min(std::ceil(length), most) : least);
    if (stops.size() <= 2 * stretches)
        return 0;
    const size_t had = stops.size();
    std::vector<CGradientStop> kept;
    kept.reserve(2 * stretches);
    size_t current = 0, first = 0;
    for (size_t i = 0; i <= had; ++i) {
        size_t stretch = 0;
        if (i < had) {
            const double offset = double(stops[i].offset);
            stretch = offset > 0.0 ? std::min(stretches - 1, size_t(std::min(offset, 1.0) * double(stretches))) : 0;
        }
        if (i == 0) {
            current = stretch;
        } else if (i == had || stretch != current) {
            kept.push_back(stops[first]);
            if (i - 1 != first)
                kept.push_back(stops[i - 1]);
            current = stretch;
            first = i;
        }
    }
    stops = std::move(kept);
    return had;
}

size_t DrawShapes(cairo_t* cr, const CParsedImage& image, CGradientChecks* checks, size_t* drawnShapes,
                  SSharedDrawBudget* shared)
{
    if (drawnShapes)
        *drawnShapes = 0;
    if (shared)
        shared->spent = 0.0, shared->withinOwn = 0;
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return 0;
    SDrawing drawing {cr, {}};
    ReadDeviceTransform(cr, drawing.transform);
    // Device pixels per image pixel, as the rows are counted.
    const auto& t = drawing.transform;
    const double scale = std::sqrt(std::fabs((t[0] * t[3] - t[1] * t[2]) * t[8] * t[9]));
    double cost = 0.0;
    size_t drawn = WithinBudget(image, scale, cost);
    if (shared) {
        shared->withinOwn = drawn;
        if (!(cost <= shared->left))
            drawn = WithinBudget(image, scale, cost, std::max(0.0, shared->left));
        shared->spent = cost;
    }
    if (drawnShapes)
        *drawnShapes = drawn;
    return DrawShapeRange(cr, image, 0, drawn, checks);
}

size_t DrawShapeRange(cairo_t* cr, const CParsedImage& image, size_t first, size_t end, CGradientChecks* checks)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return 0;
    end = std::min(end, image.shapes.size());
    SDrawing drawing {cr, {}};
    ReadDeviceTransform(cr, drawing.transform);
    if (checks)
        drawing.drawable = checks->At(drawing.transform, 2 * image.shapes.size());
    // save/restore keeps the graphics state but not the path.
    cairo_path_t* callerPath = cairo_copy_path(cr);
    cairo_save(cr);
    if (image.width > 0.0f && image.height > 0.0f) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0.0, 0.0, image.width, image.height);
        cairo_clip(cr);
    }
    for (size_t i = first; i < end; ++i) {
        const CShape& shape = image.shapes[i];
        const bool fill = shape.fill.type != EPaintType::None;
        const bool stroke = shape.stroke.type != EPaintType::None && shape.strokeWidth > 0.0f &&
                            std::isfinite(shape.strokeWidth);
        if (!shape.visible || (!fill && !stroke))
            continue;
        int8_t* known = drawing.drawable ? drawing.drawable + 2 * i : nullptr;
        cairo_set_fill_rule(cr, shape.fillRule == EFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                     : CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        AddPaths(cr, shape);
        cairo_pattern_t* pattern = nullptr;
        if (fill && SelectPaint(drawing, shape.fill, shape.opacity, false, pattern, known))
            cairo_fill_preserve(cr);
        if (pattern)
            cairo_pattern_destroy(pattern);
        if (stroke) {
            cairo_set_line_width(cr, shape.strokeWidth);
            if (SelectPaint(drawing, shape.stroke, shape.opacity, true, pattern, known ? known + 1 : nullptr))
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
    return drawing.replaced;
}

} // namespace Velk::Graphics::SVG
