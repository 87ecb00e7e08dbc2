#pragma once

// Opening the fine-edit dialogs from a widget: where they open, and the
// slot in which the opener keeps the one it opened last.
#include "core/geometry/C2DPoint.h"
#include "gui/core/IWidget.h"

#include <memory>

namespace Velk::GUI {
class ILightWidget;
}

namespace Velk::DataModel::Controls {
class IParamControl;
class CStringControl;
} // namespace Velk::DataModel::Controls

namespace Velk::DataModel::GUIWidgets {

// The dialog an opener owns until it opens the next one or goes.
using FineEditDialogSlot = std::unique_ptr<Velk::GUI::IObject>;

// A point of the widget on the screen: through its position in the root and
// the hosting window; without a host the point is left as it is.
Velk::Core::C2DPoint WidgetToScreenPoint(Velk::GUI::ILightWidget& widget, const Velk::Core::C2DPoint& point);
// The widget's top-left corner on the screen.
inline Velk::Core::C2DPoint GetWidgetScreenPosition(Velk::GUI::ILightWidget& widget)
{
    return WidgetToScreenPoint(widget, Velk::Core::C2DPoint(0, 0));
}

// Each destroys the dialog in the slot, then opens a new one at the screen
// point, owned by the widget's top-level window, and keeps it in the slot.
void OpenParamFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget& widget,
                             Velk::DataModel::Controls::IParamControl& control, const Velk::Core::C2DPoint& screen);
void OpenStringFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget& widget,
                              Velk::DataModel::Controls::CStringControl& control, const Velk::Core::C2DPoint& screen);

} // namespace Velk::DataModel::GUIWidgets
