#include "widgets/knob/CParamKnobMouseControl.h"

#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/IParamViewer.h"
#include "widgets/knob/KnobSteps.h"
#include "gui/lightwidgets/ILightWidget.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::GUI::kModifierShift;

CParamKnobMouseControl::CParamKnobMouseControl(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                                               CPushableWidgetState* state,
                                               Velk::DataModel::Controls::IParamControl& control,
                                               Velk::System::ITimerProvider* timers)
    : CMouseTarget(inner), m_widget(widget), m_control(control), m_state(state), m_wheelTimer(timers, control)
{
}

CParamKnobMouseControl::~CParamKnobMouseControl()
{
    m_dialog.reset();
    // A gesture cut short by the widget's end still ends as one edit (a
    // pending wheel capture ends with its timer).
    if (m_dragging && !m_wheelTimer.IsPending())
        m_control.EndCapture();
}

void CParamKnobMouseControl::SetFineModeFrom(const Velk::GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(kModifierShift));
}

double CParamKnobMouseControl::FineFactor() const
{
    const int ratio = m_control.GetFineRatio();
    return m_control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
}

Velk::Core::C2DPoint CParamKnobMouseControl::ParentPosition(const Velk::GUI::IMouseEvent& event) const
{
    const Velk::Core::C2DPoint p = event.GetPosition();
    const Velk::Core::C2DRectangle rect = m_widget.GetRect();
    return Velk::Core::C2DPoint(p.x + rect.x, p.y + rect.y);
}

bool CParamKnobMouseControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::OnButtonDown(event);
    SetFineModeFrom(event);
    if (event.IsModifierDown(m_resetModifier)) {
        m_control.BeginCapture();
        m_control.ResetToDefault();
        m_control.EndCapture();
        return true;
    }
    m_dragging = true;
    m_originPosition = m_control.GetPosition();
    m_dragOrigin = m_lastPosition = ParentPosition(event);
    m_fineAtLastEvent = m_control.IsFineMode();
    m_control.BeginCapture();
    m_state->SetPushed(true);
    return true;
}

bool CParamKnobMouseControl::KeepsMouseDrag(const Velk::GUI::IMouseEvent& event)
{
    const bool inner = CMouseTarget::KeepsMouseDrag(event);
    if (!m_dragging)
        return inner;
    SetFineModeFrom(event);
    const bool fine = m_control.IsFineMode();
    // A change of rate continues from where the value is.
    if (fine != m_fineAtLastEvent) {
        m_dragOrigin = m_lastPosition;
        m_originPosition = m_control.GetPosition();
    }
    const Velk::Core::C2DPoint p = ParentPosition(event);
    if (m_pixelRange != 0.0) {
        // Travel along the axis since the last event, so that coming back to
        // the origin sets the origin's value again.
        const bool moved = m_horizontal ? p.x != m_lastPosition.x : p.y != m_lastPosition.y;
        const double delta = m_horizontal ? double(p.x - m_dragOrigin.x) : double(m_dragOrigin.y - p.y);
        if (moved)
            m_control.SetPosition(m_originPosition + delta * FineFactor() / m_pixelRange);
    }
    m_lastPosition = p;
    m_fineAtLastEvent = fine;
    return true;
}

bool CParamKnobMouseControl::KeepsMouseDrag()
{
    return m_dragging || CMouseTarget::KeepsMouseDrag();
}

bool CParamKnobMouseControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::OnButtonUp(event);
    SetFineModeFrom(event);
    const bool dragged = m_dragging;
    m_dragging = false;
    m_state->SetPushed(false);
    // Only the capture of this button's own gesture: the release that
    // follows a double click leaves the fine-edit dialog's edit open.
    if (dragged)
        m_control.EndCapture();
    return true;
}

bool CParamKnobMouseControl::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::OnDoubleClick(event);
    if (m_dialogEnabled)
        OpenParamFineEditDialog(m_dialog, m_widget, m_control, WidgetToScreenPoint(m_widget, event.GetPosition()));
    return true;
}

bool CParamKnobMouseControl::OnRightButtonDown(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    m_control.BeginCapture();
    m_control.ResetToDefault();
    return true;
}

bool CParamKnobMouseControl::OnRightButtonUp(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    m_control.EndCapture();
    return true;
}

bool CParamKnobMouseControl::OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    m_control.SetFineMode(event.IsModifierDown(kModifierShift));
    const double notches = double(m_reverseWheel ? -event.GetDelta() : event.GetDelta());
    const double step = notches * KnobUnitStep(m_control.GetVisiblePositionsCount(), m_pixelRange, FineFactor());
    m_control.BeginCapture();
    m_wheelTimer.OnNotch(m_wheelDelay);
    m_control.SetPosition(m_control.GetPosition() + step);
    m_control.SetFineMode(false);
    m_wheelTimer.EndUnlessPending();
    return true;
}

} // namespace Velk::DataModel::GUIWidgets
