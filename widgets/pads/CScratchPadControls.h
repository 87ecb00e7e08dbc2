#pragma once

// The mouse and keys of pads that drive up to three parameters: x and y by
// a relative drag over a pixel range per axis, z by the wheel; arrows and
// page keys move x and y, "+" and "-" step z, "D" resets all three, "E" and
// a double click open z's fine-edit dialog. The click pad's mouse first
// jumps x and y to the press.
#include "core/events/TCommand.h"
#include "core/geometry/C2DPoint.h"
#include "core/system/CEnable.h"
#include "widgets/composition/CWheelCaptureTimer.h"
#include "widgets/dialogs/FineEditDialogs.h"
#include "gui/core/InputTargets.h"

namespace Velk::System {
class ITimerProvider;
}

namespace Velk::GUI {
class ILightWidget;
}

namespace Velk::DataModel::Controls {
class IParamControl;
}

namespace Velk::DataModel::GUIWidgets {

class CPushableWidgetState;

// The step of one key press or wheel notch: one visible position, else the
// fine factor over the pixel range; a single position has no step.
double PadUnitStep(const Velk::DataModel::Controls::IParamControl& control, double pixelRange, bool fine);

class CScratchPadMouseControl : public Velk::GUI::CMouseTarget
{
public:
    CScratchPadMouseControl(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                            Velk::DataModel::Controls::IParamControl& x, Velk::DataModel::Controls::IParamControl& y,
                            Velk::DataModel::Controls::IParamControl& z, CPushableWidgetState* state,
                            Velk::System::ITimerProvider* timers);
    ~CScratchPadMouseControl() override;
    CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
    CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool KeepsMouseDrag(const Velk::GUI::IMouseEvent& event) override;
    bool KeepsMouseDrag() override;
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event) override;
    void OnWheelCaptureTimer() { m_wheelTimer.OnTick(); }

    void SetResetModifierKey(int32_t modifier) { m_resetModifier = modifier; }
    int32_t GetResetModifierKey() const { return m_resetModifier; }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
    void SetWheelEndDelay(int32_t delay) { m_wheelDelay = delay; }
    void EnableZ(bool present) { m_zPresent = present; }
    void SetXPixelRange(double range) { m_xRange = range; }
    void SetYPixelRange(double range) { m_yRange = range; }
    void SetZPixelRange(double range) { m_zRange = range; }
    double GetXPixelRange() const { return m_xRange; }
    double GetYPixelRange() const { return m_yRange; }
    double GetZPixelRange() const { return m_zRange; }
    bool IsDragging() const { return m_dragging; }
    const FineEditDialogSlot& GetDialog() const { return m_dialog; }

protected:
    Velk::GUI::ILightWidget& m_widget;
    Velk::DataModel::Controls::IParamControl& m_x;
    Velk::DataModel::Controls::IParamControl& m_y;
    Velk::DataModel::Controls::IParamControl& m_z;

private:
    Velk::Core::C2DPoint ParentPosition(const Velk::GUI::IMouseEvent& event) const;
    void SetXYFineMode(bool fine);

    CPushableWidgetState* m_state;
    int32_t m_wheelDelay = 200;
    bool m_dragging = false;
    bool m_lastFine = false;
    int32_t m_resetModifier = 0;
    bool m_reverseWheel = false;
    Velk::Core::C2DPoint m_anchor;
    Velk::Core::C2DPoint m_last;
    double m_xAnchor = 0.0;
    double m_yAnchor = 0.0;
    double m_xRange = 40.0;
    double m_yRange = 40.0;
    double m_zRange = 40.0;
    bool m_zPresent = true;
    FineEditDialogSlot m_dialog;
    CWheelCaptureTimer m_wheelTimer;
};

// Jumps x and y to the press, then drags on relatively.
class CParamPadMouseTarget : public CScratchPadMouseControl
{
public:
    using CScratchPadMouseControl::CScratchPadMouseControl;
    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
};

class CScratchPadKeyboardControl : public Velk::GUI::CKeyboardTarget, public Velk::Core::CEnable
{
public:
    CScratchPadKeyboardControl(Velk::GUI::IKeyboardTarget* inner, Velk::GUI::ILightWidget& widget,
                               Velk::DataModel::Controls::IParamControl& x,
                               Velk::DataModel::Controls::IParamControl& y,
                               Velk::DataModel::Controls::IParamControl& z);
    ~CScratchPadKeyboardControl() override;
    CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
    CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;

    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;
    bool OnKillFocus(const Velk::GUI::IEvent& event) override;

    void EnableZ(bool present) { m_zPresent = present; }
    void SetXPixelRange(double range) { m_xRange = range; }
    void SetYPixelRange(double range) { m_yRange = range; }
    void SetZPixelRange(double range) { m_zRange = range; }
    const FineEditDialogSlot& GetDialog() const { return m_dialog; }

private:
    bool IsOwnKey(const Velk::GUI::IKeyEvent& event) const;
    void Move(Velk::DataModel::Controls::IParamControl& control, double range, double steps);
    void SetFineModes(bool fine);

    Velk::GUI::ILightWidget& m_widget;
    Velk::DataModel::Controls::IParamControl& m_x;
    Velk::DataModel::Controls::IParamControl& m_y;
    Velk::DataModel::Controls::IParamControl& m_z;
    double m_xRange = 40.0;
    double m_yRange = 40.0;
    double m_zRange = 40.0;
    bool m_zPresent = true;
    FineEditDialogSlot m_dialog;
};

} // namespace Velk::DataModel::GUIWidgets
