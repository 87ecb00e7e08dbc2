#pragma once

#include <cairo.h>

namespace Velk::Graphics {

// About what filling or stroking the current path of a cairo context costs:
// the device rows that each edge of the path (or of its stroke's outline,
// dashes included) spans inside the clip, summed. Cairo's scan conversion
// takes about a quarter of a microsecond per unit, however the edges cross.
// Costs a walk over the path (curves flattened), nothing is drawn.
double EstimatePathFillWork(cairo_t* context);
double EstimatePathStrokeWork(cairo_t* context);

} // namespace Velk::Graphics
