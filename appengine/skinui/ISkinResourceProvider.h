#pragma once

namespace Velk::Graphics {
class IGraphicResourcesManager;
}

namespace Velk::GUI {
class CCursor;
}

namespace Velk::AppEngine {

// What a skin host lends the skins it loads: the images of the elements and
// the cursor files. Passed unchanged to sub-skins and collection items.
class ISkinResourceProvider
{
public:
    virtual Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() = 0;
    // A new cursor loaded from the file, or null.
    virtual Velk::GUI::CCursor* LoadCursor(const char* path) = 0;
    virtual ~ISkinResourceProvider() = default;
};

} // namespace Velk::AppEngine
