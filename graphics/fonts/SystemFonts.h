#pragma once

#include "graphics/fonts/IFont.h"

namespace Velk::Graphics {

// The default font of the GUI: a shared font made once from the system
// message-box font; it lives until the process ends.
IFont* GetSystemMessageFont();
const IFontDescription& GetSystemMessageFontDescription();
// A new GDI font (the caller's) made from the system message-box font, read
// in the DPI-unaware context.
HFONT CreateMessageBoxFont();

} // namespace Velk::Graphics
