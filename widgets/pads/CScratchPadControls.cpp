#include "widgets/pads/CScratchPadControls.h"

#include "widgets/buttons/WidgetKeys.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/IParamViewer.h"
#include "gui/lightwidgets/ILightWidget.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::DataModel::Controls::IParamControl;
using Velk::GUI::kModifierShift;

namespace {

void BeginAll(IParamControl& x, IParamControl& y, IParamControl& z)
{
    x.BeginCapture();
    y.BeginCapture();
    z.BeginCapture();
}

void EndAll(IParamControl& x, IParamControl& y, IParamControl& z)
{
    x.EndCapture();
    y.EndCapture();
    z.EndCapture();
}

void ResetAll(IParamControl& x, IParamControl& y, IParamControl& z)
{
    BeginAll(x, y, z);
    x.ResetToDefault();
    y.ResetToDefault();
    z.ResetToDefault();
    EndAll(x, y, z);
}

} // namespace

double PadUnitStep(const IParamControl& control, double pixelRange, bool fine)
{
    const double n = control.GetVisiblePositionsCount();
    // One visible position has no neighbour to step to.
    if (n > 1.0)
        return 1.0 / (n - 1.0);
    if (n > 0.0)
        return 0.0;
    if (pixelRange == 0.0)
        return 0.0;
    const int ratio = control.GetFineRatio();
    return (fine && ratio > 0 ? 1.0 / ratio : 1.0) / pixelRange;
}

CScratchPadMouseControl::CScratchPadMouseControl(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                                                 IParamControl& x, IParamControl& y, IParamControl& z,
                                                 CPushableWidgetState* state, Velk::System::ITimerProvider* timers)
    : CMouseTarget(inner), m_widget(widget), m_x(x), m_y(y), m_z(z), m_state(state), m_wheelTimer(timers, z)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl()
{
    m_dialog.reset();
    // A drag cut short by the widget's end still ends as one edit.
    if (m_dragging) {
        m_x.EndCapture();
        m_y.EndCapture();
    }
}

C2DPoint CScratchPadMouseControl::ParentPosition(const Velk::GUI::IMouseEvent& event) const
{
    const C2DPoint p = event.GetPosition();
    const Velk::Core::C2DRectangle rect = m_widget.GetRect();
    return C2DPoint(p.x + rect.x, p.y + rect.y);
}

void CScratchPadMouseControl::SetXYFineMode(bool fine)
{
    m_x.SetFineMode(fine);
    m_y.SetFineMode(fine);
}

bool CScratchPadMouseControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnButtonDown(event);
    if (event.IsModifierDown(m_resetModifier)) {
        ResetAll(m_x, m_y, m_z);
        return result;
    }
    m_dragging = true;
    m_xAnchor = m_x.GetPosition();
    m_yAnchor = m_y.GetPosition();
    m_anchor = m_last = ParentPosition(event);
    SetXYFineMode(event.IsModifierDown(kModifierShift));
    m_lastFine = m_x.IsFineMode() || m_y.IsFineMode();
    m_x.BeginCapture();
    m_y.BeginCapture();
    if (m_state)
        m_state->SetPushed(true);
    return result;
}

bool CScratchPadMouseControl::KeepsMouseDrag(const Velk::GUI::IMouseEvent& event)
{
    CMouseTarget::KeepsMouseDrag(event);
    if (!m_dragging)
        return true;
    SetXYFineMode(event.IsModifierDown(kModifierShift));
    const bool fine = m_x.IsFineMode() || m_y.IsFineMode();
    if (fine != m_lastFine) {
        m_anchor = m_last;
        m_xAnchor = m_x.GetPosition();
        m_yAnchor = m_y.GetPosition();
    }
    const double sx = m_x.IsFineMode() && m_x.GetFineRatio() > 0 ? 1.0 / m_x.GetFineRatio() : 1.0;
    const double sy = m_y.IsFineMode() && m_y.GetFineRatio() > 0 ? 1.0 / m_y.GetFineRatio() : 1.0;
    const C2DPoint p = ParentPosition(event);
    if (m_xRange != 0.0)
        m_x.SetPosition((p.x - m_anchor.x) * sx / m_xRange + m_xAnchor);
    if (m_yRange != 0.0)
        m_y.SetPosition((m_anchor.y - p.y) * sy / m_yRange + m_yAnchor);
    m_last = p;
    m_lastFine = fine;
    return true;
}

bool CScratchPadMouseControl::KeepsMouseDrag()
{
    return m_dragging || CMouseTarget::KeepsMouseDrag();
}

bool CScratchPadMouseControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnButtonUp(event);
    if (m_dragging) {
        m_dragging = false;
        if (m_state)
            m_state->SetPushed(false);
        m_x.EndCapture();
        m_y.EndCapture();
    }
    SetXYFineMode(event.IsModifierDown(kModifierShift));
    return result;
}

bool CScratchPadMouseControl::OnRightButtonDown(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnRightButtonDown(event);
    for (IParamControl* control : {&m_x, &m_y, &m_z}) {
        control->BeginCapture();
        control->ResetToDefault();
    }
    return result;
}

bool CScratchPadMouseControl::OnRightButtonUp(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnRightButtonUp(event);
    EndAll(m_x, m_y, m_z);
    return result;
}

bool CScratchPadMouseControl::OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event)
{
    const bool result = CMouseTarget::OnMouseWheel(event);
    m_z.SetFineMode(event.IsModifierDown(kModifierShift));
    const double notches = double(m_reverseWheel ? -event.GetDelta() : event.GetDelta());
    const double step = notches * PadUnitStep(m_z, m_zRange, m_z.IsFineMode());
    m_z.BeginCapture();
    m_wheelTimer.OnNotch(m_wheelDelay);
    m_z.SetPosition(m_z.GetPosition() + step);
    m_z.SetFineMode(false);
    m_wheelTimer.EndUnlessPending();
    return result;
}

bool CScratchPadMouseControl::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnDoubleClick(event);
    if (m_zPresent)
        OpenParamFineEditDialog(m_dialog, m_widget, m_z, WidgetToScreenPoint(m_widget, event.GetPosition()));
    return result;
}

bool CParamPadMouseTarget::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    if (!event.IsModifierDown(GetResetModifierKey())) {
        m_x.BeginCapture();
        m_y.BeginCapture();
        const Velk::Core::C2DRectangle rect = m_widget.GetRect();
        const C2DPoint p = event.GetPosition();
        m_x.SetPosition(rect.width < 1 ? 0.0 : double(p.x) / rect.width);
        m_y.SetPosition(rect.height < 1 ? 0.0 : 1.0 - double(p.y) / rect.height);
    }
    return CScratchPadMouseControl::OnButtonDown(event);
}

CScratchPadKeyboardControl::CScratchPadKeyboardControl(Velk::GUI::IKeyboardTarget* inner,
                                                       Velk::GUI::ILightWidget& widget, IParamControl& x,
                                                       IParamControl& y, IParamControl& z)
    : CKeyboardTarget(inner), m_widget(widget), m_x(x), m_y(y), m_z(z)
{
}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl()
{
    m_dialog.reset();
}

bool CScratchPadKeyboardControl::IsOwnKey(const Velk::GUI::IKeyEvent& event) const
{
    const int32_t code = event.GetKeyCode();
    return WidgetKeys::IsArrow(code) || code == WidgetKeys::kPageUp || code == WidgetKeys::kPageDown ||
           WidgetKeys::IsCharacter(event, "+-DEde");
}

bool CScratchPadKeyboardControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && IsOwnKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CScratchPadKeyboardControl::SetFineModes(bool fine)
{
    m_x.SetFineMode(fine);
    m_y.SetFineMode(fine);
    m_z.SetFineMode(fine);
}

void CScratchPadKeyboardControl::Move(IParamControl& control, double range, double steps)
{
    control.BeginCapture();
    control.SetPosition(control.GetPosition() + steps * PadUnitStep(control, range, control.IsFineMode()));
}

bool CScratchPadKeyboardControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        SetFineModes(event.IsModifierDown(kModifierShift));
        const double c = event.GetRepeatCount();
        const double page = m_y.GetPageStepRatio();
        switch (event.GetKeyCode()) {
        case WidgetKeys::kArrowUp: Move(m_y, m_yRange, c); break;
        case WidgetKeys::kArrowDown: Move(m_y, m_yRange, -c); break;
        case WidgetKeys::kArrowRight: Move(m_x, m_xRange, c); break;
        case WidgetKeys::kArrowLeft: Move(m_x, m_xRange, -c); break;
        case WidgetKeys::kPageUp: Move(m_y, m_yRange, c * page); break;
        case WidgetKeys::kPageDown: Move(m_y, m_yRange, -c * page); break;
        default:
            if (WidgetKeys::IsCharacter(event, "+-")) {
                const double sign = (event.GetCharacter() == '+') != m_z.IsReversed() ? 1.0 : -1.0;
                Move(m_z, m_zRange, sign * c);
            } else if (WidgetKeys::IsCharacter(event, "Dd")) {
                ResetAll(m_x, m_y, m_z);
            } else if (WidgetKeys::IsCharacter(event, "Ee") && m_zPresent) {
                const Velk::Core::C2DRectangle rect = m_widget.GetRect();
                const C2DPoint origin = GetWidgetScreenPosition(m_widget);
                OpenParamFineEditDialog(m_dialog, m_widget, m_z,
                                        C2DPoint(origin.x + rect.width / 2, origin.y + rect.height / 2));
            }
        }
    }
    return CKeyboardTarget::OnKeyDown(event);
}

bool CScratchPadKeyboardControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        if (IsOwnKey(event))
            EndAll(m_x, m_y, m_z);
        SetFineModes(event.IsModifierDown(kModifierShift));
    }
    return CKeyboardTarget::OnKeyUp(event);
}

bool CScratchPadKeyboardControl::OnKillFocus(const Velk::GUI::IEvent& event)
{
    m_z.EndCapture();
    return CKeyboardTarget::OnKillFocus(event);
}

} // namespace Velk::DataModel::GUIWidgets
