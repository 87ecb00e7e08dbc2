#include "widgets/dialogs/FineEditDialogs.h"

#include "widgets/dialogs/CGUISysFineEditDialogs.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/Win32Windows.h"

namespace Velk::DataModel::GUIWidgets {

namespace {

// Hidden while its window is made over the widget's top-level window, then
// placed, brought to the front and shown.
void Open(FineEditDialogSlot& slot, Velk::GUI::ILightWidget& widget, std::unique_ptr<CGUISysFineEditDialogBase> dialog,
          const Velk::Core::C2DPoint& screen)
{
    dialog->Show(false);
    Velk::GUI::IWidget* host = widget.GetParentWidget();
    HWND owner = host && host->GetHandle() ? Velk::GUI::Win32::GetTopLevelWindow(host->GetHandle()) : nullptr;
    if (!dialog->Create(owner))
        return;
    dialog->SetPosition(screen);
    dialog->SetTopMost();
    dialog->Show(true);
    // Shown, the window may take the focus itself: the box keeps it.
    dialog->GetEditBox().SetFocus(true);
    slot = std::move(dialog);
}

} // namespace

Velk::Core::C2DPoint WidgetToScreenPoint(Velk::GUI::ILightWidget& widget, const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DPoint root = widget.GetPositionInRoot();
    const Velk::Core::C2DPoint client(point.x + root.x, point.y + root.y);
    Velk::GUI::IWidget* host = widget.GetParentWidget();
    if (!host || !host->GetHandle())
        return client;
    return Velk::GUI::Win32::ClientToScreen(host->GetHandle(), client);
}

void OpenParamFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget& widget,
                             Velk::DataModel::Controls::IParamControl& control, const Velk::Core::C2DPoint& screen)
{
    slot.reset();
    Open(slot, widget, std::make_unique<CGUISysParamFineEditDialog>(&control), screen);
}

void OpenStringFineEditDialog(FineEditDialogSlot& slot, Velk::GUI::ILightWidget& widget,
                              Velk::DataModel::Controls::CStringControl& control, const Velk::Core::C2DPoint& screen)
{
    slot.reset();
    // Through the widget's control, not the string it shows: a reload frees
    // the string after the control let go of it, and the box with it.
    Open(slot, widget, std::make_unique<CGUISysStringFineEditDialog>(&control), screen);
}

} // namespace Velk::DataModel::GUIWidgets
