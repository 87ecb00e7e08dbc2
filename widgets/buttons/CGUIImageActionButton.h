#pragma once

// Buttons that run a model action: the image button, with one picture per
// pushable state, and the invisible one that only takes input.
#include "core/events/TCommand.h"
#include "widgets/buttons/CActionButtonUserControl.h"
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/composition/CPushableImageWidgetGraphics.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CActionControl.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <type_traits>

namespace Velk::DataModel::GUIWidgets {

template <class TDrawer>
class TActionButton : public Velk::GUI::CLightWidget
{
public:
    // Either action may be null; a button without a main action is disabled.
    explicit TActionButton(Velk::DataModel::Objects::IConstAction* action = nullptr,
                           Velk::DataModel::Objects::IConstAction* rightClickAction = nullptr)
        : m_main(action), m_rightClick(rightClickAction), m_state(*this), m_drawer(MakeDrawer(m_state)),
          m_control(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, m_main,
                    m_rightClick, m_state),
          m_enableFollower(this, &TActionButton::FollowEnable)
    {
        ConnectGraphics();
        SetFocusOnHover(true);
        m_main.GetEnabledEventProvider()->AddListener(&m_enableFollower);
        FollowEnable();
    }
    ~TActionButton() override
    {
        DisconnectGraphics();
        m_main.GetEnabledEventProvider()->RemoveListener(&m_enableFollower);
    }

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_control; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_control; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    Velk::DataModel::Controls::CActionControl& GetActionControl() { return m_main; }
    Velk::DataModel::Controls::CActionControl& GetRightClickActionControl() { return m_rightClick; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    TDrawer& GetDrawer() { return m_drawer; }
    CActionButtonUserControl& GetUserControl() { return m_control; }
    void SetExecuteOnMouseDown(bool on) { m_control.SetExecuteOnMouseDown(on); }

private:
    static TDrawer MakeDrawer(CPushableWidgetState& state)
    {
        if constexpr (std::is_constructible_v<TDrawer, const CPushableWidgetState&>)
            return TDrawer(state);
        else
            return TDrawer();
    }
    void FollowEnable() { Enable(m_main.IsEnabled()); }

    Velk::DataModel::Controls::CActionControl m_main;
    Velk::DataModel::Controls::CActionControl m_rightClick;
    CPushableWidgetState m_state;
    TDrawer m_drawer;
    CActionButtonUserControl m_control;
    Velk::Core::TCommand<TActionButton> m_enableFollower;
};

class CGUIImageActionButton : public TActionButton<CPushableImageWidgetGraphics>
{
public:
    using TActionButton::TActionButton;
};

class CGUIInvisibleActionButton : public TActionButton<Velk::Graphics::C2DEmptyGraphics>
{
public:
    using TActionButton::TActionButton;
};

} // namespace Velk::DataModel::GUIWidgets
