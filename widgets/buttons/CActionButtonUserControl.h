#pragma once

// The mouse and keys of action buttons: a press pushes the button and
// captures both actions, a release over the button runs the action (or the
// press does, when it runs on mouse down); leaving a held button shows it
// released, coming back pushes it again.
#include "core/system/CEnable.h"
#include "gui/core/InputTargets.h"

#include <memory>

namespace Velk::GUI {
class IWidgetBase;
}

namespace Velk::DataModel::Controls {
class CActionControl;
}

namespace Velk::DataModel::GUIWidgets {

class CPushableWidgetState;

class CActionButtonUserControl : public Velk::GUI::CMouseTarget,
                                 public Velk::GUI::CKeyboardTarget,
                                 public virtual Velk::Core::CEnable
{
public:
    CActionButtonUserControl(Velk::GUI::IMouseTarget* innerMouse, Velk::GUI::IKeyboardTarget* innerKeys,
                             Velk::GUI::IWidgetBase& widget, Velk::DataModel::Controls::CActionControl& main,
                             Velk::DataModel::Controls::CActionControl& rightClick, CPushableWidgetState& state);
    CActionButtonUserControl(const CActionButtonUserControl&) = delete;
    CActionButtonUserControl& operator=(const CActionButtonUserControl&) = delete;

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightDoubleClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseLeave(const Velk::GUI::IEvent& event) override;

    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;

    void SetExecuteOnMouseDown(bool on) { m_executeOnDown = on; }
    bool IsExecuteOnMouseDown() const { return m_executeOnDown; }

private:
    bool IsPushed() const;
    void Push();
    void Release();
    // Each false when the control was destroyed by the action it ran.
    bool Run(Velk::DataModel::Controls::CActionControl& control);
    bool Down(Velk::DataModel::Controls::CActionControl& control);
    bool Up(Velk::DataModel::Controls::CActionControl& control, bool pointerTest);

    Velk::GUI::IWidgetBase& m_widget;
    Velk::DataModel::Controls::CActionControl& m_main;
    Velk::DataModel::Controls::CActionControl& m_rightClick;
    CPushableWidgetState& m_state;
    bool m_leftWhilePushed = false;
    bool m_executeOnDown = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Velk::DataModel::GUIWidgets
