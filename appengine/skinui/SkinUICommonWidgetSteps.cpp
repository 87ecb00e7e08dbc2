// Placeholder until the common widget attributes land: the steps accept
// every widget unchanged.
#include "appengine/skinui/CSkinUIElementsHandler.h"

namespace Velk::AppEngine {

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(Velk::GUI::ILightWidget&, const Attributes&, bool)
{
    return true;
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(Velk::GUI::IWidget&, const Attributes&, bool)
{
    return true;
}

bool CSkinUIElementsHandler::ApplyWidgetBaseAttributes(Velk::GUI::IWidgetBase&, const Attributes&, bool,
                                                       Velk::Graphics::I2DDrawer*)
{
    return true;
}

} // namespace Velk::AppEngine
