#pragma once

// A film-strip knob bound to one parameter, turned by drag, wheel and keys.
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/knob/CParamKnobGraphics.h"
#include "widgets/knob/CParamKnobInput.h"

namespace Velk::DataModel::GUIWidgets {

class CGUIImageParamKnob : public Velk::GUI::CLightWidget
{
public:
    CGUIImageParamKnob(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                       Velk::System::ITimerProvider* timers = nullptr);
    ~CGUIImageParamKnob() override;

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_input.keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_input.mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    // Both the mouse's and the keyboard's.
    void SetPixelRange(int32_t range) { m_input.SetPixelRange(range); }
    void SetHorizontal(bool horizontal) { m_input.mouse.SetHorizontal(horizontal); }
    void SetFineEditDialogEnabled(bool enabled) { m_input.SetFineEditDialogEnabled(enabled); }

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_input.mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_input.keyboard; }

private:
    Velk::DataModel::Controls::CParamControl m_control;
    CPushableWidgetState m_state;
    CParamKnobGraphics m_graphics;
    CParamKnobInput m_input;
};

} // namespace Velk::DataModel::GUIWidgets
