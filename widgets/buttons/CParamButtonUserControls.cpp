#include "widgets/buttons/CParamButtonUserControls.h"

#include "widgets/buttons/WidgetKeys.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/IParamViewer.h"
#include "gui/core/IWidget.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::GUI::kModifierShift;

bool CButtonUserControl::IsPushed() const
{
    return m_state.GetValue() == PushableWidget::Pushed;
}

void CButtonUserControl::Press()
{
    if (IsPushed())
        return;
    m_control.BeginCapture();
    m_state.SetPushed(true);
}

void CButtonUserControl::Release(bool advance)
{
    if (!IsPushed())
        return;
    if (advance) {
        const int n = int(m_control.GetVisiblePositionsCount());
        if (n > 1) {
            const int i = int(m_control.GetPosition() * (n - 1) + 0.5);
            if (i < n - 1)
                m_control.SetPosition(float(i + 1) / float(n - 1));
            else
                m_control.SetPosition(m_loop ? 0.0 : 1.0);
        }
    }
    m_state.SetPushed(false);
    m_control.EndCapture();
}

void CButtonUserControl::Reset()
{
    m_control.BeginCapture();
    m_control.ResetToDefault();
    m_control.EndCapture();
}

void CButtonUserControl::LeftDown(const Velk::GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(kModifierShift));
    if (event.IsModifierDown(m_resetModifier))
        Reset();
    else
        Press();
}

void CButtonUserControl::LeftUp(const Velk::GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(kModifierShift));
    if (m_widget.IsMouseOver())
        Release(true);
    m_leftWhilePushed = false;
}

bool CButtonUserControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    LeftDown(event);
    return CMouseTarget::OnButtonDown(event);
}

bool CButtonUserControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    LeftUp(event);
    return CMouseTarget::OnButtonUp(event);
}

bool CButtonUserControl::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    LeftDown(event);
    LeftUp(event);
    return CMouseTarget::OnDoubleClick(event);
}

bool CButtonUserControl::OnRightButtonDown(const Velk::GUI::IMouseEvent& event)
{
    m_control.BeginCapture();
    m_control.ResetToDefault();
    return CMouseTarget::OnRightButtonDown(event);
}

bool CButtonUserControl::OnRightButtonUp(const Velk::GUI::IMouseEvent& event)
{
    m_control.EndCapture();
    return CMouseTarget::OnRightButtonUp(event);
}

bool CButtonUserControl::OnMouseLeave(const Velk::GUI::IEvent& event)
{
    m_leftWhilePushed = IsPushed() && m_widget.HasMouseCapture();
    if (IsPushed()) {
        m_state.SetPushed(false);
        m_control.EndCapture();
    }
    return CMouseTarget::OnMouseLeave(event);
}

bool CButtonUserControl::OnMouseEnter(const Velk::GUI::IMouseEvent& event)
{
    if (m_leftWhilePushed)
        Press();
    else
        Release(false);
    return CMouseTarget::OnMouseEnter(event);
}

bool CButtonUserControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && (WidgetKeys::IsPressKey(event.GetKeyCode()) || WidgetKeys::IsCharacter(event, "Dd")))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

bool CButtonUserControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        if (WidgetKeys::IsCharacter(event, "Dd"))
            Reset();
        else if (WidgetKeys::IsPressKey(event.GetKeyCode()))
            Press();
    }
    return CKeyboardTarget::OnKeyDown(event);
}

bool CButtonUserControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && WidgetKeys::IsPressKey(event.GetKeyCode()))
        Release(true);
    return CKeyboardTarget::OnKeyUp(event);
}

void CToggleSwitchUserControl::SetDown(bool down)
{
    if (down == m_down)
        return;
    m_down = down;
    if (down) {
        m_control.BeginCapture();
        m_state.SetPushed(true);
        m_control.SetPosition(1.0);
    } else {
        m_control.SetPosition(0.0);
        m_state.SetPushed(false);
        m_control.EndCapture();
    }
}

bool CToggleSwitchUserControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnButtonDown(event);
    SetDown(true);
    return result;
}

bool CToggleSwitchUserControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnButtonUp(event);
    SetDown(false);
    m_leftWhilePushed = false;
    return result;
}

bool CToggleSwitchUserControl::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnDoubleClick(event);
    SetDown(true);
    SetDown(false);
    m_leftWhilePushed = false;
    return result;
}

bool CToggleSwitchUserControl::OnMouseLeave(const Velk::GUI::IEvent& event)
{
    const bool result = CMouseTarget::OnMouseLeave(event);
    m_leftWhilePushed = m_down && m_widget.HasMouseCapture();
    SetDown(false);
    return result;
}

bool CToggleSwitchUserControl::OnMouseEnter(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnMouseEnter(event);
    SetDown(m_leftWhilePushed);
    return result;
}

bool CToggleSwitchUserControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && WidgetKeys::IsPressKey(event.GetKeyCode()))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

bool CToggleSwitchUserControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && WidgetKeys::IsPressKey(event.GetKeyCode()))
        SetDown(true);
    return CKeyboardTarget::OnKeyDown(event);
}

bool CToggleSwitchUserControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && WidgetKeys::IsPressKey(event.GetKeyCode()) && m_down) {
        SetDown(false);
        m_leftWhilePushed = false;
    }
    return CKeyboardTarget::OnKeyUp(event);
}

} // namespace Velk::DataModel::GUIWidgets
