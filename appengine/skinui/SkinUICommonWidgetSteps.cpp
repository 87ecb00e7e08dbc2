// The attributes every widget element shares, and the widget's interaction
// state published under the element's id.
#include "appengine/publish/CommonWidgetAttributes.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/SkinDrawingAttributes.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/events/ICommand.h"
#include "graphics/drawers/I2DGraphics.h"
#include "graphics/images/CCursor.h"
#include "gui/core/IWidget.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <memory>

namespace Velk::AppEngine {

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(Velk::GUI::ILightWidget& widget, const Attributes& attributes,
                                                        bool mouseSensitive)
{
    ApplyLightWidgetDrawingAttributes(widget, attributes);
    return ApplyWidgetBaseAttributes(widget, attributes, mouseSensitive, widget.GetWidgetGraphics());
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(Velk::GUI::IWidget& widget, const Attributes& attributes,
                                                         bool mouseSensitive)
{
    ApplyNativeWidgetDrawingAttributes(widget, attributes, m_skinUI ? m_skinUI->GetRefreshPriority() : 0);
    return ApplyWidgetBaseAttributes(widget, attributes, mouseSensitive, nullptr);
}

bool CSkinUIElementsHandler::ApplyWidgetBaseAttributes(Velk::GUI::IWidgetBase& widget, const Attributes& attributes,
                                                       bool mouseSensitive, Velk::Graphics::I2DDrawer* dragImage)
{
    if (std::unique_ptr<Velk::GUI::ICursor> cursor{GetCursor(attributes)})
        widget.SetCursor(cursor.get());
    CSkinModelFactory& factory = GetModelFactory();
    if (!factory.GetTargetModel())
        return false;
    bool result = ApplyCommonWidgetAttributes(factory, widget, attributes, mouseSensitive);
    result = ApplyDragDropAttributes(widget, attributes, dragImage) && result;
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
