#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "gui/core/InputTargets.h"

namespace Velk::AppEngine {

// The skin root's mouse target: a right click (or a click with Ctrl held)
// runs the skin's right-click action, else the host's default one; every
// other event goes on to the root widget's own target.
class CSkinWidgetMouseTarget : public Velk::GUI::CMouseTarget
{
public:
    explicit CSkinWidgetMouseTarget(Velk::GUI::IMouseTarget* inner) : Velk::GUI::CMouseTarget(inner) {}

    // A previous owned action is destroyed unless it is the same one.
    void SetRightClickAction(Velk::Core::ICommand* action, bool owned) { m_rightClick.Set(action, owned); }
    Velk::Core::ICommand* GetRightClickAction() const { return m_rightClick.Get(); }
    // Run when the skin sets no right-click action.
    void SetDefaultAction(Velk::Core::ICommand* action, bool owned) { m_default.Set(action, owned); }
    Velk::Core::ICommand* GetDefaultAction() const { return m_default.Get(); }

    // Without Ctrl a click is not the root's to handle, and not passed on.
    bool OnClick(const Velk::GUI::IMouseEvent& event) override;
    // True when an action ran.
    bool OnRightClick(const Velk::GUI::IMouseEvent& event) override;

private:
    Velk::Core::TOwnership<Velk::Core::ICommand> m_rightClick{nullptr, true};
    Velk::Core::TOwnership<Velk::Core::ICommand> m_default{nullptr, true};
};

} // namespace Velk::AppEngine
