#pragma once

// Draws a parsed SVG image with cairo, in the context's current user space
// (one image pixel per user unit), clipped to the image's box as SVG's
// viewport is (nothing is clipped for an image without a size). Fill rule,
// fill and stroke paints, opacity and stroke width are applied; line caps,
// joins, miter limit and dashes are left to the context's own settings.
// The context's state and current path are as they were afterwards, and it
// carries no error: a gradient cairo cannot draw at the context's transform
// is drawn in its last stop's colour. Returns how many paints were drawn
// so. Checks, when given, keep what was found out about the gradients for
// the next draws of the same image.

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
// Then what filling the pixels costs: the pixels of the picture that a
// fill or stroke covers (its box within the picture, a stroke no more than
// its length times its width) times what one pixel of its paint costs. A
// gradient costs many times a colour, a radial one more, a translucent
// paint more again, and each pixel looks its colour up through the
// gradient's stops (pixman walks them from the first each time a pixel
// passes one). Making a gradient costs with the square of its stops.
// A picture drawn at a scale costs each shape's segments, its rows times
// the scale, its overlap, its pixels times the square of the scale and its
// gradients; the shapes past the budget, in document order, are left out.
// About a second of drawing on a fast machine.
constexpr double kMaxDrawCost = 3.0e6;
constexpr double kSegmentDrawCost = 16.0;
constexpr double kOverlapDrawCost = 0.2;
constexpr double kPixelDrawCost = 0.004;
constexpr double kTranslucentPixelDrawCost = 0.01;
constexpr double kLinearPixelDrawCost = 0.03;
constexpr double kRadialPixelDrawCost = 0.045;
constexpr double kStopPixelDrawCost = 0.0005;
constexpr double kStopSquareDrawCost = 2.0e-6;
// Sets the shape's costs (CShape) from its paths and paints, for a picture
// of width x height (no bound for a picture without a size).
void MeasureDrawCost(CShape& shape, double width = 0.0, double height = 0.0);
// How many of the image's shapes, from the first, are drawn at the scale
// (device pixels per image pixel) within the budget.
size_t CountShapesWithinBudget(const CParsedImage& image, double scale);
// What drawing those shapes costs.
double MeasureDrawCost(const CParsedImage& image, double scale);
// The end of the shapes from first on that drawing at the scale within
// budget takes (first itself when the next alone costs more); cost, when
// given, is set to what drawing them costs.
size_t CountShapesWithin(const CParsedImage& image, double scale, double budget, size_t first = 0,
                         double* cost = nullptr);

// A gradient keeps no more stops than can show: at most two for every
// picture pixel along its length (from its start to its end, or its
// radius), never fewer than the least kept and never more than the most.
// Past that, the stops of each stretch of the length are cut to the first
// and the last of them: the colours at the stretch's ends, and any sudden
// change there, stay as they were.
constexpr size_t kLeastKeptGradientStops = 64;
constexpr size_t kMostKeptGradientStops = 1024;
// Cuts the stops of a gradient paint to those that can show; the count it
// had when it cut them, else 0.
size_t CutGradientStops(CPaint& paint);

// What one draw may spend when it shares a budget with others (the
// pictures of one paint of a window): at most what is left, and never more
// than a picture's own budget.
struct SSharedDrawBudget
{
    double left = kMaxDrawCost;
    // Set by the draw: what it spent, and the shapes its own budget alone
    // would have drawn (more than drawn when the shared budget cut it).
    double spent = 0.0;
    size_t withinOwn = 0;
};

// Draws the shapes within the draw budget at the context's scale (and
// within the shared budget, when given); drawn, when given, is set to how
// many shapes from the first that was.
size_t DrawShapes(cairo_t* cr, const CParsedImage& image, CGradientChecks* checks = nullptr,
                  size_t* drawn = nullptr, SSharedDrawBudget* shared = nullptr);
// Draws the shapes from first up to end, whatever they cost (a picture
// drawn over several paints, each its share of the budget); returns as
// DrawShapes does.
size_t DrawShapeRange(cairo_t* cr, const CParsedImage& image, size_t first, size_t end,
                      CGradientChecks* checks = nullptr);

} // namespace Velk::Graphics::SVG
