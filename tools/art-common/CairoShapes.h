#pragma once

// Shapes the picture programs share.
#include <cairo.h>

namespace VelkArt {

constexpr double kPi = 3.14159265358979323846;

// A closed rectangle with quarter-circle corners of `radius`, as a sub-path.
inline void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

} // namespace VelkArt
