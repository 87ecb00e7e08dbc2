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
// The text box padded by 3 pixels and turned by the angle (degrees).
void GetRotatedTextSize(Velk::Core::C2DSize& size, double width, double height, double angle);
Velk::Core::CCharString ToLowerUTF8(const char* text);
Velk::Core::CCharString ToUpperUTF8(const char* text);

} // namespace Velk::Graphics
