#pragma once

// Measuring of texts for the text drawer.
#include "core/containers/CCharString.h"
#include "core/geometry/C2DSize.h"
#include "graphics/surface/IDrawSurface.h"

namespace Velk::Graphics {

class IFont;

// Extents of a text at its typographic line height in the scaled user space.
// Without a surface the shared measuring surface is used, under its lock.
void MeasureText(DoubleRectangle& extents, const char* text, const IFont* font, IDrawSurface* surface, double scale);
// The padding a fitted text box gets around its text, in pixels at scale 1.
constexpr double kTextFitPadding = 3.0;
// The text box padded and turned by the angle (degrees).
void GetRotatedTextSize(Velk::Core::C2DSize& size, double width, double height, double angle,
                        double padding = kTextFitPadding);
Velk::Core::CCharString ToLowerUTF8(const char* text);
Velk::Core::CCharString ToUpperUTF8(const char* text);

} // namespace Velk::Graphics
