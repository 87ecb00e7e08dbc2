#pragma once

// Param widgets changed by pressing: the button that advances its
// parameter by one position per click, the momentary toggle switch, and
// their invisible forms.
#include "widgets/buttons/CParamButtonUserControls.h"
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/composition/CPushableImageWidgetGraphics.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/knob/CParamKnobGraphics.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <type_traits>

namespace Velk::DataModel::GUIWidgets {

template <class TDrawer, class TUserControl>
class TParamPressWidget : public Velk::GUI::CLightWidget
{
public:
    explicit TParamPressWidget(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr)
        : m_control(param), m_state(*this), m_drawer(MakeDrawer(m_control, m_state)),
          m_user(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, m_control,
                 m_state)
    {
        ConnectGraphics();
        SetFocusOnHover(true);
    }
    ~TParamPressWidget() override { DisconnectGraphics(); }

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_user; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_user; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    TDrawer& GetDrawer() { return m_drawer; }
    TUserControl& GetUserControl() { return m_user; }

private:
    static TDrawer MakeDrawer(Velk::DataModel::Controls::CParamControl& control, CPushableWidgetState& state)
    {
        if constexpr (std::is_constructible_v<TDrawer, Velk::DataModel::Controls::CParamControl&,
                                              const CPushableWidgetState&>)
            return TDrawer(control, state);
        else if constexpr (std::is_constructible_v<TDrawer, const CPushableWidgetState&>)
            return TDrawer(state);
        else
            return TDrawer();
    }

protected:
    Velk::DataModel::Controls::CParamControl m_control;
    CPushableWidgetState m_state;
    TDrawer m_drawer;
    TUserControl m_user;
};

template <class TDrawer>
class TParamButton : public TParamPressWidget<TDrawer, CButtonUserControl>
{
public:
    using TParamPressWidget<TDrawer, CButtonUserControl>::TParamPressWidget;
    void SetLoop(bool loop) { this->m_user.SetLoop(loop); }
    bool IsLoop() const { return this->m_user.IsLoop(); }
};

// Its frames follow the position: two by default, so two positions.
class CGUIImageParamButton : public TParamButton<CParamKnobGraphics>
{
public:
    explicit CGUIImageParamButton(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr)
        : TParamButton(param)
    {
        m_drawer.SetImagesCount(2);
    }
};

// Without images it keeps the parameter's own positions.
class CGUIInvisibleParamButton : public TParamButton<Velk::Graphics::C2DEmptyGraphics>
{
public:
    using TParamButton::TParamButton;
};

// Two positions whatever the parameter.
template <class TDrawer>
class TParamToggleSwitch : public TParamPressWidget<TDrawer, CToggleSwitchUserControl>
{
public:
    explicit TParamToggleSwitch(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr)
        : TParamPressWidget<TDrawer, CToggleSwitchUserControl>(param)
    {
        this->m_control.SetPositionsCount(2);
    }
};

class CGUIImageParamToggleSwitch : public TParamToggleSwitch<CPushableImageWidgetGraphics>
{
public:
    using TParamToggleSwitch::TParamToggleSwitch;
};

class CGUIInvisibleParamToggleSwitch : public TParamToggleSwitch<Velk::Graphics::C2DEmptyGraphics>
{
public:
    using TParamToggleSwitch::TParamToggleSwitch;
};

} // namespace Velk::DataModel::GUIWidgets
