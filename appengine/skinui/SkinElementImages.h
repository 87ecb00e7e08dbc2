#pragma once

// The pictures of skin elements: the image named by a set of attribute-name
// parts, the mask that cuts it and the mouse mask that limits where the
// widget reacts, at the element's pixel scale.
#include <vector>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Graphics {
class IGraphicResourcesManager;
class ISharedImageResource;
} // namespace Velk::Graphics

namespace Velk::AppEngine {

class CSkinParser;

// Both results are new and the caller's, or null. A PNG or SVG picture seeks
// no mask file unless "ignore_mask_file" is explicitly false; other
// pictures (and names whose extension is in capitals) do.
void LoadElementImage(CSkinParser& parser, Velk::Graphics::IGraphicResourcesManager& resources, double pixelScale,
                      const Velk::Containers::IConstNamedAttributes& attributes,
                      const std::vector<const char*>& nameParts, Velk::Graphics::ISharedImageResource*& image,
                      Velk::Graphics::ISharedImageResource*& mouseMask);

} // namespace Velk::AppEngine
