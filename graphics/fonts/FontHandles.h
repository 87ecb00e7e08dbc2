#pragma once

// GDI fonts made from font descriptions and read back from them.
#include "graphics/fonts/IFontDescription.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

// A new GDI font (the caller's) from a description, or null. The face name
// takes at most 31 bytes, cut at a character boundary.
HFONT CreateFontFromDescription(const IFontDescription& description);
// Sets the description from a GDI font; false when the handle is no font.
bool ReadFontDescription(HFONT font, IFontDescription& description);
// Em height in pixels: -height for a negative GDI height, otherwise the cell
// height less the internal leading measured on a DC compatible with dc; 0
// without a font.
double GetFontEmHeight(HFONT font, HDC dc);
BYTE QualityToGdi(int32_t quality);
int32_t QualityFromGdi(BYTE quality);

} // namespace Velk::Graphics
