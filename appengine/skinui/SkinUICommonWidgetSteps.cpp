// The attributes every widget element shares, and the widget's interaction
// state published under the element's id.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/CommonWidgetAttributes.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/events/ICommand.h"
#include "core/utilities/StringFunctions.h"
#include "graphics/drawers/I2DGraphics.h"
#include "gui/core/IWidget.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <cstring>

namespace Velk::AppEngine {

namespace {

bool IsTrueText(const char* value)
{
    return value && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

} // namespace

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(Velk::GUI::ILightWidget& widget, const Attributes& attributes,
                                                        bool mouseSensitive)
{
    // "buffered" decides when present, "anti_flicker" otherwise.
    const char* buffered = attributes.GetValue("buffered");
    if (IsTrueText(buffered ? buffered : attributes.GetValue("anti_flicker")))
        widget.SetBuffered(true);
    return ApplyWidgetBaseAttributes(widget, attributes, mouseSensitive, widget.GetWidgetGraphics());
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(Velk::GUI::IWidget& widget, const Attributes& attributes,
                                                         bool mouseSensitive)
{
    const char* offscreen = attributes.GetValue("offscreen_type");
    int type = 2;
    if (Velk::CoreUtilities::StringEquals(offscreen, "card") && offscreen)
        type = 1;
    else if (Velk::CoreUtilities::StringEquals(offscreen, "none") && offscreen)
        type = 0;
    const char* antiFlicker = attributes.GetValue("anti_flicker");
    const char* buffered = attributes.GetValue("buffered");
    if ((antiFlicker && !IsTrueText(antiFlicker)) || (buffered && !IsTrueText(buffered)))
        type = 0;
    widget.SetOffscreenType(type);

    if (const char* priority = attributes.GetValue("redraw_priority"))
        widget.SetHighRedrawPriority(std::strcmp(priority, "high") == 0);
    else if (m_skinUI && m_skinUI->GetRefreshPriority() > 1)
        widget.SetHighRedrawPriority(true);
    return ApplyWidgetBaseAttributes(widget, attributes, mouseSensitive, nullptr);
}

bool CSkinUIElementsHandler::ApplyWidgetBaseAttributes(Velk::GUI::IWidgetBase& widget, const Attributes& attributes,
                                                       bool mouseSensitive, Velk::Graphics::I2DDrawer*)
{
    CSkinModelFactory& factory = GetModelFactory();
    if (!factory.GetTargetModel())
        return false;
    bool result = ApplyCommonWidgetAttributes(factory, widget, attributes, mouseSensitive);
    if (!result)
        return false;
    // The publishers hold the widget: the skin stops them when it
    // disconnects, before its model and its widgets go.
    ISkinUI* skinUI = m_skinUI;
    return PublishWidgetEvents(factory, widget, attributes, PixelScaleFactor(), [skinUI](Velk::Core::ICommand* stop) {
        if (skinUI)
            skinUI->AddDisconnectCommand(stop);
        else
            delete stop;
    });
}

} // namespace Velk::AppEngine
