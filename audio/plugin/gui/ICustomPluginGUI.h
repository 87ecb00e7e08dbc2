#pragma once

#include "appengine/factory/ICustomAction.h"
#include "audio/plugin/gui/IPluginGUI.h"

namespace Velk::AppEngine {
class ICustomWidgetFactory;
}

namespace Velk::Audio::Plugin {

// A plug-in window that skins can be extended for: custom actions (through
// the custom application model) and custom widget elements.
class ICustomPluginGUI : public virtual IPluginGUI, public virtual Velk::AppEngine::ICustomAppModel
{
public:
    // Skins loaded afterwards can use `name` as an element.
    virtual bool AddCustomWidgetFactory(const char* name, Velk::AppEngine::ICustomWidgetFactory* factory,
                                        bool owned) = 0;
    ~ICustomPluginGUI() override = default;
};

} // namespace Velk::Audio::Plugin
