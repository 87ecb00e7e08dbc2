#include "appengine/skinui/SkinElementImages.h"

#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "graphics/images/IGraphicResourcesManager.h"
#include "graphics/images/ISharedImageResource.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Velk::AppEngine {

namespace {

using CPath = std::unique_ptr<char[]>;

// Whether the picture's own format carries its transparency.
bool HasOwnAlpha(const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot && (std::strcmp(dot, ".png") == 0 || std::strcmp(dot, ".svg") == 0);
}

} // namespace

void LoadElementImage(CSkinParser& parser, Velk::Graphics::IGraphicResourcesManager& resources, double pixelScale,
                      const Velk::Containers::IConstNamedAttributes& attributes,
                      const std::vector<const char*>& nameParts, Velk::Graphics::ISharedImageResource*& image,
                      Velk::Graphics::ISharedImageResource*& mouseMask)
{
    image = nullptr;
    mouseMask = nullptr;
    const bool ignoreAll = IsAttributeTrue(attributes, "ignore_mask_files");
    const bool skipMask = ignoreAll || IsAttributeTrue(attributes, "ignore_mask_file");
    const bool skipMouseMask = ignoreAll || IsAttributeTrue(attributes, "ignore_mouse_mask_file");
    const bool opaque = IsAttributeTrue(attributes, "opaque_mouse_mask");
    double imageScaling = GetFloatAttribute(attributes, "image_scaling", 1.0);
    if (!std::isfinite(imageScaling))
        imageScaling = 1.0;

    const CPath imagePath(parser.ResolveStateFile(attributes, nameParts));
    CPath maskPath;
    if (!skipMask &&
        (IsAttributeFalse(attributes, "ignore_mask_file") || !imagePath || !HasOwnAlpha(imagePath.get())))
        maskPath.reset(parser.ResolveStateFileWithExtraParts(attributes, nameParts, {"_mask"}));

    double scale = pixelScale * imageScaling;
    if (!std::isfinite(scale))
        scale = 1.0;
    const char* picture = imagePath ? imagePath.get() : "";
    image = resources.CreateMaskedImageResource(picture, maskPath ? maskPath.get() : "", scale);
    if (opaque)
        return;
    CPath mouseMaskPath;
    if (!skipMouseMask)
        mouseMaskPath.reset(parser.ResolveStateFileWithExtraParts(attributes, nameParts, {"_mouse", "_mask"}));
    // Without a mouse mask file a transparent picture reacts where it shows.
    if (image && image->HasTransparency() && !mouseMaskPath)
        mouseMask = resources.CreateAlphaMaskResource(picture, scale);
    else if (mouseMaskPath)
        mouseMask = resources.CreateBitmapCopyResource(mouseMaskPath.get(), scale);
}

} // namespace Velk::AppEngine
