#pragma once

// Reads SVG documents into their vector form (CParsedImage). SVG files come
// from users: every size, count and depth is bounded, and a document beyond
// the bounds, or one that is not well-formed XML, is refused with a reason.
// Within a well-formed document, a value that cannot be read is ignored the
// way SVG renderers ignore it (the property keeps its inherited value, path
// data is drawn up to its first error).

#include "graphics/svg/CParsedImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Velk::Graphics::SVG {

constexpr int kMaxNestingDepth = 64;           // the root element is level 1
constexpr size_t kMaxElements = 100000;        // every element counts, known or not
constexpr size_t kMaxPathNumbers = 1000000;    // numbers of one path data or points list
constexpr size_t kMaxPoints = 4000000;         // path points of the whole image
constexpr size_t kMaxGradientStops = 1000000;  // stops of all the paints of the image
constexpr size_t kMaxTextBytes = 32u << 20;    // document text
constexpr double kMaxImageSide = 1000000.0;    // image width and height, in the output unit

// text: the document. units: the unit of the output coordinates ("px", "pt",
// "pc", "mm", "cm", "in"; anything else is "px"). dpi: pixels per inch for the
// absolute units. currentColor: 0xBBGGRR, the colour that "currentColor" takes
// when no color property says otherwise. reason, when given, receives why the
// document was refused. Never throws.
std::unique_ptr<CParsedImage> Parse(std::string_view text, const char* units = "px", float dpi = 96.0f,
                                    uint32_t currentColor = 0, std::string* reason = nullptr);

// The same for a file given by its UTF-8 path.
std::unique_ptr<CParsedImage> ParseFile(const char* path, const char* units = "px", float dpi = 96.0f,
                                        uint32_t currentColor = 0, std::string* reason = nullptr);

} // namespace Velk::Graphics::SVG
