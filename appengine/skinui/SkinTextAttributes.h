#pragma once

// Text drawers and native edit boxes of skin elements set up from their
// attributes and the style in effect.
#include "graphics/surface/DrawingUtilities.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Graphics {
class CTextDrawer;
class IFont;
} // namespace Velk::Graphics

namespace Velk::GUI::Widgets {
class CTextEditBoxBase;
}

namespace Velk::AppEngine {

// What the style context gives a text: its font (may be null), colour, the
// escapement of the text in degrees and the opacity of the innermost host.
struct CTextStyle
{
    const Velk::Graphics::IFont* font = nullptr;
    Velk::Graphics::CColor3 textColor;
    double escapement = 0.0;
    double opacity = 1.0;
};

// Colours, font, transform, fitting and layout of a text drawer. Tells
// whether a "background_color" was given.
bool ApplyTextDrawerAttributes(Velk::Graphics::CTextDrawer& drawer,
                               const Velk::Containers::IConstNamedAttributes& attributes, const CTextStyle& style);

// The drawer's size: the text's own along an axis whose "width" or "height"
// is absent or empty, the given size otherwise. Without a width the text
// never breaks into words.
void ApplyTextSize(Velk::Graphics::CTextDrawer& drawer, const Velk::Containers::IConstNamedAttributes& attributes,
                   double scale, bool& widthGiven, bool& heightGiven);

// Colours, edges, font and typing mode of a native edit box (the style
// gives the text colour and the font).
void ApplyTextEditBoxAttributes(Velk::GUI::Widgets::CTextEditBoxBase& box,
                                const Velk::Containers::IConstNamedAttributes& attributes, const CTextStyle& style);

} // namespace Velk::AppEngine
