#pragma once

// Font and size attributes of skin elements, in skin units turned into
// pixels by the element's pixel scale factor.
#include <cstdint>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::Graphics {
class I2DSize;
class IFontDescription;
} // namespace Velk::Graphics

namespace Velk::AppEngine {

// Skin sizes beyond this many pixels (the largest side a skin's root may
// take as well) are cut to it before anything is made at that size.
constexpr int32_t kMaxSkinPixels = 32767;
// Font sizes beyond this many pixels are cut to it.
constexpr int32_t kMaxFontPixels = 16384;

// value × scale rounded half away from zero, within ±kMaxSkinPixels; a scale
// that is no finite number counts as 1.
int32_t SkinUnitsToPixels(double value, double scale);

// "width" and "height" (whole numbers, truncated) scaled into the size; an
// absent or unreadable one keeps the current value. One beyond
// kMaxSkinPixels is cut to it, with a warning in the log naming the element.
void ApplyWidgetSize(Velk::Graphics::I2DSize& size, const Velk::Containers::IConstNamedAttributes& attributes,
                     double scale, const char* elementName = nullptr, Velk::Core::IMessageLog* log = nullptr);

// Applies "font_face", "font_size" / "font_height" (absolute, "+n", "-n",
// "n%"), "font_size_mode", "font_weight", "text_decoration", "font_style"
// and "font_quality" to a style's font and its size mode (1 character,
// 0 cell), which becomes the mode the attributes ask for. A relative size in
// another mode than the style's is reported to the log as a warning, under
// the element's name.
void ApplyFontAttributes(Velk::Graphics::IFontDescription& font, int32_t& sizeMode,
                         const Velk::Containers::IConstNamedAttributes& attributes, double scale,
                         const char* elementName, Velk::Core::IMessageLog* log);

} // namespace Velk::AppEngine
