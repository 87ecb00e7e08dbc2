#pragma once

// The mouse and keys of the param button (each click advances the
// parameter to its next position) and of the momentary toggle switch
// (position 1 while held, 0 when released).
#include "core/system/CEnable.h"
#include "gui/core/InputTargets.h"

namespace Velk::GUI {
class IWidgetBase;
}

namespace Velk::DataModel::Controls {
class IParamControl;
}

namespace Velk::DataModel::GUIWidgets {

class CPushableWidgetState;

// What both controls hold: the inner targets, the widget, the param control
// and the pushable state; the enable flag gates the keys only.
class CParamPressControlBase : public Velk::GUI::CMouseTarget,
                               public Velk::GUI::CKeyboardTarget,
                               public virtual Velk::Core::CEnable
{
public:
    CParamPressControlBase(Velk::GUI::IMouseTarget* innerMouse, Velk::GUI::IKeyboardTarget* innerKeys,
                           Velk::GUI::IWidgetBase& widget, Velk::DataModel::Controls::IParamControl& control,
                           CPushableWidgetState& state)
        : CMouseTarget(innerMouse), CKeyboardTarget(innerKeys), m_widget(widget), m_control(control), m_state(state)
    {
    }
    CParamPressControlBase(const CParamPressControlBase&) = delete;
    CParamPressControlBase& operator=(const CParamPressControlBase&) = delete;

protected:
    Velk::GUI::IWidgetBase& m_widget;
    Velk::DataModel::Controls::IParamControl& m_control;
    CPushableWidgetState& m_state;
    bool m_leftWhilePushed = false;
};

class CButtonUserControl : public CParamPressControlBase
{
public:
    using CParamPressControlBase::CParamPressControlBase;

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseLeave(const Velk::GUI::IEvent& event) override;
    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;

    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLoop() const { return m_loop; }
    // 0 Alt, 3 Ctrl.
    void SetResetModifierKey(int32_t modifier) { m_resetModifier = modifier; }

private:
    bool IsPushed() const;
    void Press();
    void Release(bool advance);
    void Reset();
    void LeftDown(const Velk::GUI::IMouseEvent& event);
    void LeftUp(const Velk::GUI::IMouseEvent& event);

    bool m_loop = true;
    int32_t m_resetModifier = 0;
};

class CToggleSwitchUserControl : public CParamPressControlBase
{
public:
    using CParamPressControlBase::CParamPressControlBase;

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseLeave(const Velk::GUI::IEvent& event) override;
    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;

    bool IsDown() const { return m_down; }

private:
    void SetDown(bool down);

    bool m_down = false;
};

} // namespace Velk::DataModel::GUIWidgets
