#pragma once

// How skin elements ask their widgets to be drawn: blend modes, buffering,
// off-screen types, redraw priority and the 3D draw styles.
namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::GUI {
class ILightWidget;
class IWidget;
} // namespace Velk::GUI

namespace Velk::AppEngine {

// A "blend_mode" name as cairo's operator number; names outside the list
// (saturate among them) give 2, "src_over".
int ParseBlendMode(const char* text);
// prefix + "draw_style": "points" 0, "wireframe" 1, anything else 2 (filled).
int ReadDrawStyle(const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix);

// "buffered" (or, without it, "anti_flicker") true buffers the widget; a
// false value leaves it as it is. "blend_mode" when present.
void ApplyLightWidgetDrawingAttributes(Velk::GUI::ILightWidget& widget,
                                       const Velk::Containers::IConstNamedAttributes& attributes);
// "offscreen_type" ("card" 1, "none" 0, else 2), switched off by an
// "anti_flicker" or "buffered" that is present and not true; then
// "redraw_priority", or high priority when the skin's refresh priority
// (0 low, 1 normal, 2 high) is above 1.
void ApplyNativeWidgetDrawingAttributes(Velk::GUI::IWidget& widget,
                                        const Velk::Containers::IConstNamedAttributes& attributes,
                                        int refreshPriority);

} // namespace Velk::AppEngine
