#include "widgets/buttons/CActionButtonUserControl.h"

#include "datamodel/actions/IAction.h"
#include "widgets/buttons/WidgetKeys.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CActionControl.h"
#include "gui/core/IWidget.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::DataModel::Controls::CActionControl;

CActionButtonUserControl::CActionButtonUserControl(Velk::GUI::IMouseTarget* innerMouse,
                                                   Velk::GUI::IKeyboardTarget* innerKeys,
                                                   Velk::GUI::IWidgetBase& widget, CActionControl& main,
                                                   CActionControl& rightClick, CPushableWidgetState& state)
    : CMouseTarget(innerMouse), CKeyboardTarget(innerKeys), m_widget(widget), m_main(main), m_rightClick(rightClick),
      m_state(state)
{
}

bool CActionButtonUserControl::IsPushed() const
{
    return m_state.GetValue() == PushableWidget::Pushed;
}

void CActionButtonUserControl::Push()
{
    m_main.BeginCapture();
    m_rightClick.BeginCapture();
    m_state.SetPushed(true);
}

void CActionButtonUserControl::Release()
{
    m_state.SetPushed(false);
    m_main.EndCapture();
    m_rightClick.EndCapture();
}

bool CActionButtonUserControl::Run(CActionControl& control)
{
    Velk::DataModel::Objects::IConstAction* action = control.GetAction();
    if (!action)
        return true;
    // The action may run a modal loop in which the widget goes away.
    const std::weak_ptr<bool> alive = m_alive;
    action->Execute();
    return !alive.expired();
}

bool CActionButtonUserControl::Down(CActionControl& control)
{
    if (IsPushed())
        return true;
    Push();
    return !m_executeOnDown || Run(control);
}

bool CActionButtonUserControl::Up(CActionControl& control, bool pointerTest)
{
    if (!IsPushed())
        return true;
    if (!m_executeOnDown && (!pointerTest || m_widget.IsMouseOver()) && !Run(control))
        return false;
    Release();
    return true;
}

bool CActionButtonUserControl::OnButtonDown(const Velk::GUI::IMouseEvent& event)
{
    return Down(m_main) && CMouseTarget::OnButtonDown(event);
}

bool CActionButtonUserControl::OnButtonUp(const Velk::GUI::IMouseEvent& event)
{
    m_leftWhilePushed = false;
    return Up(m_main, true) && CMouseTarget::OnButtonUp(event);
}

bool CActionButtonUserControl::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    if (!Down(m_main))
        return false;
    m_leftWhilePushed = false;
    return Up(m_main, true) && CMouseTarget::OnDoubleClick(event);
}

bool CActionButtonUserControl::OnRightButtonDown(const Velk::GUI::IMouseEvent& event)
{
    return Down(m_rightClick) && CMouseTarget::OnRightButtonDown(event);
}

bool CActionButtonUserControl::OnRightButtonUp(const Velk::GUI::IMouseEvent& event)
{
    m_leftWhilePushed = false;
    return Up(m_rightClick, true) && CMouseTarget::OnRightButtonUp(event);
}

bool CActionButtonUserControl::OnRightDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    if (!Down(m_rightClick))
        return false;
    m_leftWhilePushed = false;
    return Up(m_rightClick, true) && CMouseTarget::OnRightDoubleClick(event);
}

bool CActionButtonUserControl::OnMouseLeave(const Velk::GUI::IEvent& event)
{
    m_leftWhilePushed = IsPushed() && m_widget.HasMouseCapture();
    if (IsPushed())
        Release();
    return CMouseTarget::OnMouseLeave(event);
}

bool CActionButtonUserControl::OnMouseEnter(const Velk::GUI::IMouseEvent& event)
{
    if (m_leftWhilePushed && !IsPushed())
        Push();
    else if (!m_leftWhilePushed && IsPushed())
        Release();
    return CMouseTarget::OnMouseEnter(event);
}

bool CActionButtonUserControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && event.GetKeyCode() == WidgetKeys::kEnter)
        return true;
    return CKeyboardTarget::WantsKey(event);
}

bool CActionButtonUserControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && event.GetKeyCode() == WidgetKeys::kEnter && !Down(m_main))
        return false;
    return CKeyboardTarget::OnKeyDown(event);
}

bool CActionButtonUserControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && event.GetKeyCode() == WidgetKeys::kEnter && !Up(m_main, false))
        return false;
    return CKeyboardTarget::OnKeyUp(event);
}

} // namespace Velk::DataModel::GUIWidgets
