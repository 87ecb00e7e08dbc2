#include "datamodel/widgets/dialogs/FineEditDialogs.h"

#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/Win32Windows.h"

namespace Velk::DataModel::GUIWidgets {

Velk::Core::C2DPoint WidgetToScreenPoint(Velk::GUI::ILightWidget& widget, const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DPoint root = widget.GetPositionInRoot();
    const Velk::Core::C2DPoint client(point.x + root.x, point.y + root.y);
    Velk::GUI::IWidget* host = widget.GetParentWidget();
    if (!host || !host->GetHandle())
        return client;
    return Velk::GUI::Win32::ClientToScreen(host->GetHandle(), client);
}

void OpenParamFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget&, Velk::DataModel::Controls::IParamControl&,
                             const Velk::Core::C2DPoint&)
{
    slot.reset();
}

void OpenStringFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget&, Velk::DataModel::Controls::CStringControl&,
                              const Velk::Core::C2DPoint&)
{
    slot.reset();
}

} // namespace Velk::DataModel::GUIWidgets
