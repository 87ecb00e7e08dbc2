#include "widgets/knob/CParamKnobKeyboardControl.h"

#include "widgets/buttons/WidgetKeys.h"
#include "widgets/controls/IParamViewer.h"
#include "widgets/knob/KnobSteps.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

using namespace WidgetKeys;

CParamKnobKeyboardControl::CParamKnobKeyboardControl(Velk::GUI::IKeyboardTarget* inner,
                                                     Velk::GUI::ILightWidget& widget,
                                                     Velk::DataModel::Controls::IParamControl& control)
    : CKeyboardTarget(inner), m_widget(widget), m_control(control)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl()
{
    m_dialog.reset();
}

bool CParamKnobKeyboardControl::IsOwnKey(const Velk::GUI::IKeyEvent& event) const
{
    switch (event.GetKeyCode()) {
    case kShift:
    case kArrowUp:
    case kArrowDown:
    case kArrowLeft:
    case kArrowRight:
    case kPageUp:
    case kPageDown: return true;
    case kCharacter: {
        const char c = event.GetCharacter();
        return c == '+' || c == '-' || c == 'D' || c == 'E' || c == 'd' || c == 'e';
    }
    default: return false;
    }
}

double CParamKnobKeyboardControl::UnitStep() const
{
    const int ratio = m_control.GetFineRatio();
    const double fine = m_control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
    return KnobUnitStep(m_control.GetVisiblePositionsCount(), m_pixelRange, fine);
}

void CParamKnobKeyboardControl::Step(double units)
{
    m_control.BeginCapture();
    m_keyCapture = true;
    m_control.SetPosition(m_control.GetPosition() + UnitStep() * units);
}

bool CParamKnobKeyboardControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    bool handled = false;
    if (IsEnabled()) {
        m_control.SetFineMode(event.IsModifierDown(Velk::GUI::kModifierShift));
        const double n = std::max(event.GetRepeatCount(), 1);
        const double page = m_control.GetPageStepRatio();
        handled = IsOwnKey(event);
        switch (event.GetKeyCode()) {
        case kArrowUp:
        case kArrowRight: Step(n); break;
        case kArrowDown:
        case kArrowLeft: Step(-n); break;
        case kPageUp: Step(n * page); break;
        case kPageDown: Step(-n * page); break;
        case kCharacter:
            switch (event.GetCharacter()) {
            case '+': Step(m_control.IsReversed() ? -n : n); break;
            case '-': Step(m_control.IsReversed() ? n : -n); break;
            case 'D':
            case 'd':
                m_control.BeginCapture();
                m_control.ResetToDefault();
                m_control.EndCapture();
                break;
            case 'E':
            case 'e':
                if (m_dialogEnabled)
                    OpenParamFineEditDialog(m_dialog, m_widget, m_control, GetWidgetScreenPosition(m_widget));
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return CKeyboardTarget::OnKeyDown(event) || handled;
}

bool CParamKnobKeyboardControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && IsOwnKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

bool CParamKnobKeyboardControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        m_control.SetFineMode(event.IsModifierDown(Velk::GUI::kModifierShift));
        // Only the capture a key began: releasing Shift in a drag leaves the
        // mouse's gesture open, and a character's key up names no character.
        if (m_keyCapture) {
            m_keyCapture = false;
            m_control.EndCapture();
        }
    }
    return CKeyboardTarget::OnKeyUp(event);
}

bool CParamKnobKeyboardControl::OnKillFocus(const Velk::GUI::IEvent& event)
{
    m_keyCapture = false;
    m_control.EndCapture();
    return CKeyboardTarget::OnKillFocus(event);
}

} // namespace Velk::DataModel::GUIWidgets
