#include "appengine/skinui/SkinElementImages.h"

#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/IMessageLog.h"
#include "graphics/images/IGraphicResourcesManager.h"
#include "graphics/images/ISharedImageResource.h"
#include "gui/windows/Win32Windows.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Velk::AppEngine {

namespace {

using CPath = std::unique_ptr<char[]>;

// Whether the picture fits a window at the skin's scale: larger, its size
// would wrap where the window system carries it in 16 bits.
bool IsWithinWindowSides(const Velk::Graphics::ISharedImageResource& image, double pixelScale)
{
    const Velk::Core::C2DSize size = image.GetSize();
    const double limit = double(Velk::GUI::Win32::kMaxWindowSide);
    return size.width * pixelScale <= limit && size.height * pixelScale <= limit;
}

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
    if (image && !IsWithinWindowSides(*image, pixelScale)) {
        const Velk::Core::C2DSize size = image->GetSize();
        if (Velk::Core::IMessageLog* log = parser.GetMessageLog())
            log->Log(1,
                     ("'" + Velk::System::PrintablePath(picture) + "': a picture shown " + std::to_string(size.width) +
                      " x " + std::to_string(size.height) + " pixels large is left out, more than a window can be (" +
                      std::to_string(Velk::GUI::Win32::kMaxWindowSide) + " pixels a side on the screen).")
                         .c_str(),
                     0);
        delete image;
        image = nullptr;
        return;
    }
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
