#pragma once

// The vector form of a parsed SVG document: shapes in document order, each a
// set of cubic Bezier paths in pixels with its paints and stroke settings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velk::Graphics::SVG {

enum class EPaintType : uint8_t
{
    None,
    Color,
    LinearGradient,
    RadialGradient,
};

enum class ESpread : uint8_t
{
    Pad,
    Reflect,
    Repeat,
};

enum class ELineJoin : uint8_t
{
    Miter,
    Round,
    Bevel,
};

enum class ELineCap : uint8_t
{
    Butt,
    Round,
    Square,
};

enum class EFillRule : uint8_t
{
    NonZero,
    EvenOdd,
};

// Colours are 32-bit: red in the lowest byte, then green, blue and alpha in
// the top byte (0xAABBGGRR).
struct CGradientStop
{
    float offset = 0.0f;
    uint32_t color = 0;
};

struct CGradient
{
    // Affine mapping [a b c d e f] (x' = a x + c y + e, y' = b x + d y + f) from
    // pixel space to the unit gradient space: a linear gradient runs from (0,0)
    // to (0,1) there, a radial one is the circle of centre (0,0) and radius 1.
    float xform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    ESpread spread = ESpread::Pad;
    // Focal point of a radial gradient, in gradient space.
    float fx = 0.0f;
    float fy = 0.0f;
    std::vector<CGradientStop> stops;
};

struct CPaint
{
    EPaintType type = EPaintType::None;
    uint32_t color = 0;  // with type Color
    CGradient gradient;  // with the gradient types
};

struct CPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Bounds are {min x, min y, max x, max y}.
struct CPath
{
    // A start point followed by three points per cubic segment.
    std::vector<CPoint> points;
    bool closed = false;
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct CShape
{
    std::string id;
    CPaint fill;
    CPaint stroke;
    float opacity = 1.0f;
    float strokeWidth = 1.0f;
    float strokeDashOffset = 0.0f;
    std::vector<float> strokeDashArray;  // empty: solid
    ELineJoin lineJoin = ELineJoin::Miter;
    ELineCap lineCap = ELineCap::Butt;
    float miterLimit = 4.0f;
    EFillRule fillRule = EFillRule::NonZero;
    bool visible = true;
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<CPath> paths;
    // What drawing the shape costs (SVGRenderer.h): its segments, the pixel
    // rows that the edges of its fill and stroke cross at one pixel per
    // unit, how many edges of each path lie across one another's rows, the
    // pixels of the picture its fill and stroke cover times what a pixel of
    // each paint costs, and what making its gradients costs.
    size_t segments = 0;
    double rows = 0.0;
    double overlap = 0.0;
    double pixels = 0.0;
    double gradients = 0.0;
};

struct CParsedImage
{
    float width = 0.0f;   // pixels
    float height = 0.0f;  // pixels
    std::vector<CShape> shapes;
    // Gradients (one per painted shape) whose stops were cut to those that
    // can show, and the most stops one of them had.
    size_t cutGradients = 0;
    size_t mostStopsCut = 0;
};

} // namespace Velk::Graphics::SVG
