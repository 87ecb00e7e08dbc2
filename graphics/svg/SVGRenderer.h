#pragma once

// Draws a parsed SVG image with cairo, in the context's current user space
// (one image pixel per user unit). Fill rule, fill and stroke paints, opacity
// and stroke width are applied; line caps, joins, miter limit and dashes are
// left to the context's own settings. The context's state and current path
// are as they were afterwards, and it carries no error: a gradient cairo
// cannot draw at the context's transform is drawn in its last stop's colour.
// Returns how many paints were drawn so.

#include "graphics/svg/CParsedImage.h"

#include <cairo.h>

#include <cstddef>

namespace Velk::Graphics::SVG {

size_t DrawShapes(cairo_t* cr, const CParsedImage& image);

} // namespace Velk::Graphics::SVG
