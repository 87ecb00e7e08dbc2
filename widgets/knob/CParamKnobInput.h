#pragma once

// The mouse and keyboard controls of a widget that turns like a knob, with
// the settings that both take.
#include "widgets/knob/CParamKnobKeyboardControl.h"
#include "widgets/knob/CParamKnobMouseControl.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

class CParamKnobInput
{
public:
    // Over the light widget's own forwarding targets, so that its event
    // providers keep hearing every event.
    CParamKnobInput(Velk::GUI::CLightWidget& widget, CPushableWidgetState& state,
                    Velk::DataModel::Controls::IParamControl& control, Velk::System::ITimerProvider* timers)
        : mouse(&widget.Velk::GUI::CLightWidget::GetUserMouseTarget(), widget, &state, control, timers),
          keyboard(&widget.Velk::GUI::CLightWidget::GetUserKeyboardTarget(), widget, control)
    {
    }

    void SetPixelRange(int32_t range)
    {
        mouse.SetPixelRange(range);
        keyboard.SetPixelRange(range);
    }
    void SetFineEditDialogEnabled(bool enabled)
    {
        mouse.SetFineEditDialogEnabled(enabled);
        keyboard.SetFineEditDialogEnabled(enabled);
    }

    // The keyboard control goes first.
    CParamKnobMouseControl mouse;
    CParamKnobKeyboardControl keyboard;
};

} // namespace Velk::DataModel::GUIWidgets
