#pragma once

// Draws a parsed SVG image with cairo, in the context's current user space
// (one image pixel per user unit). Fill rule, fill and stroke paints, opacity
// and stroke width are applied; line caps, joins, miter limit and dashes are
// left to the context's own settings. The context's state and current path
// are as they were afterwards, and it carries no error: a gradient cairo
// cannot draw at the context's transform is drawn in its last stop's colour.
// Returns how many paints were drawn so. Checks, when given, keep what was
// found out about the gradients for the next draws of the same image.

#include "graphics/svg/CParsedImage.h"

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velk::Graphics::SVG {

// Whether cairo can draw each gradient of one image, found by DrawShapes at
// the device transforms it drew the image at. Handed to every draw of the
// image, it lets the gradients be tried once per transform rather than at
// every draw. The last few transforms are kept (an image that several
// widgets share is drawn at each one's place). One thread at a time.
class CGradientChecks
{
public:
    // The context's matrix, then its target's device offset and scale.
    using Transform = std::array<double, 10>;
    // The answers at the transform for an image of paints paints (fill and
    // stroke of each shape): 1 drawable, 0 not, -1 not tried yet.
    int8_t* At(const Transform& transform, size_t paints);

private:
    static constexpr size_t kKept = 8;
    struct SEntry
    {
        Transform transform {};
        std::vector<int8_t> drawable;
    };
    // The most recent first.
    std::vector<SEntry> m_entries;
};

// What drawing costs, in pixel rows that the edges of shapes cross (cairo
// steps along every edge row by row, and stroking a segment makes edges
// that span it and the stroke's width), with a fixed share per segment and
// one for the edges of a path that every row keeps in order (a path whose
// many segments cross the same rows costs with the square of its segments).
// A picture drawn at a scale costs each shape's segments, its rows times the
// scale and its overlap; the shapes past the budget, in document order, are
// left out. About a second of drawing on a fast machine.
constexpr double kMaxDrawCost = 3.0e6;
constexpr double kSegmentDrawCost = 16.0;
constexpr double kOverlapDrawCost = 0.2;
// Sets the shape's segments and rows (CShape) from its paths and paints.
void MeasureDrawCost(CShape& shape);
// How many of the image's shapes, from the first, are drawn at the scale
// (device pixels per image pixel) within the budget.
size_t CountShapesWithinBudget(const CParsedImage& image, double scale);

// Draws the shapes within the draw budget at the context's scale.
size_t DrawShapes(cairo_t* cr, const CParsedImage& image, CGradientChecks* checks = nullptr);

} // namespace Velk::Graphics::SVG
