#pragma once

// A film-strip knob bound to one parameter, turned by drag, wheel and keys.
#include "datamodel/widgets/composition/CPushableWidgetState.h"
#include "datamodel/widgets/controls/CParamControl.h"
#include "datamodel/widgets/knob/CParamKnobGraphics.h"
#include "datamodel/widgets/knob/CParamKnobKeyboardControl.h"
#include "datamodel/widgets/knob/CParamKnobMouseControl.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

class CGUIImageParamKnob : public Velk::GUI::CLightWidget
{
public:
    CGUIImageParamKnob(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                       Velk::System::ITimerProvider* timers = nullptr);
    ~CGUIImageParamKnob() override;

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    // Both the mouse's and the keyboard's.
    void SetPixelRange(int32_t range);
    void SetHorizontal(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
    // "fine_edit_dialog_enabled" sets both controls.
    void SetFineEditDialogEnabled(bool enabled);

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboard; }

private:
    Velk::DataModel::Controls::CParamControl m_control;
    CPushableWidgetState m_state;
    CParamKnobGraphics m_graphics;
    CParamKnobMouseControl m_mouse;
    CParamKnobKeyboardControl m_keyboard;
};

} // namespace Velk::DataModel::GUIWidgets
