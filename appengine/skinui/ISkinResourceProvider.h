#pragma once

namespace Velk::Graphics {
class IGraphicResourcesManager;
}

namespace Velk::GUI {
class ICursor;
}

namespace Velk::AppEngine {

// What a skin host lends the skins it loads: the images of the elements and
// the cursor files. Passed unchanged to sub-skins and collection items.
class ISkinResourceProvider
{
public:
    virtual Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() = 0;
    // A new cursor of the cursor file path, or null. The caller has opened the
    // file where content may read it; opened names that open file (its bytes
    // are read from there), path is what the cursor is kept under.
    virtual Velk::GUI::ICursor* LoadCursor(const char* path, const char* opened) = 0;
    virtual ~ISkinResourceProvider() = default;
};

} // namespace Velk::AppEngine
