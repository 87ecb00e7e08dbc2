#pragma once

// Input areas that turn like a knob and slide like a slider without drawing
// anything: the skin's own pictures show through.
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/knob/CParamKnobKeyboardControl.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

template <class TMouse>
class TInvisibleParamKnob : public Velk::GUI::CLightWidget
{
public:
    explicit TInvisibleParamKnob(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                                 Velk::System::ITimerProvider* timers = nullptr)
        : m_control(param), m_state(*this),
          m_mouse(MakeMouse(&CLightWidget::GetUserMouseTarget(), *this, &m_state, m_control, timers)),
          m_keyboard(&CLightWidget::GetUserKeyboardTarget(), *this, m_control)
    {
        ConnectGraphics();
        SetFocusOnHover(true);
    }
    ~TInvisibleParamKnob() override { DisconnectGraphics(); }

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    // Both the mouse's and the keyboard's.
    void SetPixelRange(int32_t range)
    {
        m_mouse.SetPixelRange(range);
        m_keyboard.SetPixelRange(range);
    }
    void SetHorizontal(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    Velk::Graphics::C2DEmptyGraphics& GetDrawer() { return m_drawer; }
    TMouse& GetMouseControl() { return m_mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboard; }

private:
    static TMouse MakeMouse(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                            CPushableWidgetState* state, Velk::DataModel::Controls::IParamControl& control,
                            Velk::System::ITimerProvider* timers)
    {
        if constexpr (std::is_same_v<TMouse, CParamSliderMouseTarget>)
            return TMouse(inner, widget, state, control, timers, nullptr);
        else
            return TMouse(inner, widget, state, control, timers);
    }

protected:
    Velk::DataModel::Controls::CParamControl m_control;
    CPushableWidgetState m_state;
    Velk::Graphics::C2DEmptyGraphics m_drawer;
    TMouse m_mouse;
    CParamKnobKeyboardControl m_keyboard;
};

// Without images it keeps the parameter's own positions.
class CGUIInvisibleParamKnob : public TInvisibleParamKnob<CParamKnobMouseControl>
{
public:
    using TInvisibleParamKnob::TInvisibleParamKnob;
};

// A press jumps to the pointer; one pixel of drag per pixel of length.
class CGUIInvisibleParamLinearSlider : public TInvisibleParamKnob<CParamSliderMouseTarget>
{
public:
    explicit CGUIInvisibleParamLinearSlider(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                                            Velk::System::ITimerProvider* timers = nullptr);
    ~CGUIInvisibleParamLinearSlider() override;

    void UpdatePixelRange();

private:
    Velk::Core::TCommand<CGUIInvisibleParamLinearSlider> m_rangeFollower;
};

} // namespace Velk::DataModel::GUIWidgets
