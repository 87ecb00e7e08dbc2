#pragma once

// The mouse of knobs and of everything that turns like one: a left drag
// moves the position by the mouse travel over a pixel range, Shift gives
// fine steps, the right button or the reset modifier resets, the wheel steps
// inside one capture that a timer closes, a double click opens the fine-edit
// dialog.
#include "core/events/TCommand.h"
#include "core/geometry/C2DPoint.h"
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

class CParamKnobMouseControl : public Velk::GUI::CMouseTarget
{
public:
    // The state must not be null; the timer provider may be.
    CParamKnobMouseControl(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget, CPushableWidgetState* state,
                           Velk::DataModel::Controls::IParamControl& control, Velk::System::ITimerProvider* timers);
    ~CParamKnobMouseControl() override;
    CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
    CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& event) override;
    // The drag: every move while a button is held.
    bool KeepsMouseDrag(const Velk::GUI::IMouseEvent& event) override;
    bool KeepsMouseDrag() override;
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event) override;

    void SetFineEditDialogEnabled(bool enabled) { m_dialogEnabled = enabled; }
    bool IsFineEditDialogEnabled() const { return m_dialogEnabled; }
    // Milliseconds the wheel's capture stays open; 0 closes it at once.
    void SetWheelEndCaptureDelay(int32_t delay) { m_wheelDelay = delay; }
    // 0 Alt, 3 Ctrl.
    void SetResetModifierKey(int32_t modifier) { m_resetModifier = modifier; }
    int32_t GetResetModifierKey() const { return m_resetModifier; }
    void SetReverseWheel(bool reverse) { m_reverseWheel = reverse; }
    void SetPixelRange(double range) { m_pixelRange = range; }
    double GetPixelRange() const { return m_pixelRange; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool IsHorizontal() const { return m_horizontal; }
    bool IsDragging() const { return m_dragging; }
    const FineEditDialogSlot& GetDialog() const { return m_dialog; }

private:
    void SetFineModeFrom(const Velk::GUI::IMouseEvent& event);
    double FineFactor() const;
    // In the widget's parent: only differences are used.
    Velk::Core::C2DPoint ParentPosition(const Velk::GUI::IMouseEvent& event) const;

    Velk::GUI::ILightWidget& m_widget;
    Velk::DataModel::Controls::IParamControl& m_control;
    CPushableWidgetState* m_state;
    bool m_dialogEnabled = true;
    int32_t m_wheelDelay = 200;
    bool m_dragging = false;
    bool m_fineAtLastEvent = false;
    int32_t m_resetModifier = 0;
    bool m_reverseWheel = false;
    Velk::Core::C2DPoint m_dragOrigin;
    Velk::Core::C2DPoint m_lastPosition;
    double m_originPosition = 0.0;
    double m_pixelRange = 60.0;
    bool m_horizontal = false;
    FineEditDialogSlot m_dialog;
    CWheelCaptureTimer m_wheelTimer;
};

} // namespace Velk::DataModel::GUIWidgets
