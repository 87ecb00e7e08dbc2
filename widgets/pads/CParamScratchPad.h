#pragma once

// Pads that drive up to three parameters: the scratch pad and the click pad,
// both invisible, and the base of the image joystick.
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/pads/CScratchPadControls.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <type_traits>

namespace Velk::DataModel::GUIWidgets {

template <class TDrawer, class TMouse>
class TXYZParamPad : public Velk::GUI::CLightWidget
{
public:
    using Param = Velk::DataModel::Objects::ICaptureParamObject;

    TXYZParamPad(Param* x, Param* y, Param* z, Velk::System::ITimerProvider* timers)
        : m_x(x), m_y(y), m_z(z), m_state(*this), m_drawer(MakeDrawer(m_state, m_x, m_y)),
          m_mouse(&CLightWidget::GetUserMouseTarget(), *this, m_x, m_y, m_z, &m_state, timers),
          m_keyboard(&CLightWidget::GetUserKeyboardTarget(), *this, m_x, m_y, m_z)
    {
        ConnectGraphics();
        SetFocusOnHover(true);
    }
    ~TXYZParamPad() override { DisconnectGraphics(); }

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    void EnableZ(bool present)
    {
        m_mouse.EnableZ(present);
        m_keyboard.EnableZ(present);
    }
    Velk::DataModel::Controls::CParamControl& GetXControl() { return m_x; }
    Velk::DataModel::Controls::CParamControl& GetYControl() { return m_y; }
    Velk::DataModel::Controls::CParamControl& GetZControl() { return m_z; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    TDrawer& GetDrawer() { return m_drawer; }
    TMouse& GetMouseControl() { return m_mouse; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboard; }

protected:
    void SetXYPixelRanges(double x, double y)
    {
        m_mouse.SetXPixelRange(x);
        m_mouse.SetYPixelRange(y);
        m_keyboard.SetXPixelRange(x);
        m_keyboard.SetYPixelRange(y);
    }

private:
    static TDrawer MakeDrawer(CPushableWidgetState& state, Velk::DataModel::Controls::CParamControl& x,
                              Velk::DataModel::Controls::CParamControl& y)
    {
        if constexpr (std::is_default_constructible_v<TDrawer>)
            return TDrawer();
        else
            return TDrawer(state, x, y);
    }

protected:
    Velk::DataModel::Controls::CParamControl m_x;
    Velk::DataModel::Controls::CParamControl m_y;
    Velk::DataModel::Controls::CParamControl m_z;
    CPushableWidgetState m_state;
    TDrawer m_drawer;
    TMouse m_mouse;
    CScratchPadKeyboardControl m_keyboard;
};

class CParamScratchPad : public TXYZParamPad<Velk::Graphics::C2DEmptyGraphics, CScratchPadMouseControl>
{
public:
    explicit CParamScratchPad(Param* x = nullptr, Param* y = nullptr, Param* z = nullptr,
                              Velk::System::ITimerProvider* timers = nullptr)
        : TXYZParamPad(x, y, z, timers)
    {
    }

    // Both controls' ranges, in pixels.
    void SetXPixelRange(int32_t range);
    void SetYPixelRange(int32_t range);
    void SetZPixelRange(int32_t range);
    int32_t GetXPixelRange() const { return int32_t(m_mouse.GetXPixelRange() + 0.5); }
    int32_t GetYPixelRange() const { return int32_t(m_mouse.GetYPixelRange() + 0.5); }
    int32_t GetZPixelRange() const { return int32_t(m_mouse.GetZPixelRange() + 0.5); }
};

// The click pad: x and y jump to the press; its drag ranges are its size.
class CGUIInvisibleParamPad : public TXYZParamPad<Velk::Graphics::C2DEmptyGraphics, CParamPadMouseTarget>
{
public:
    explicit CGUIInvisibleParamPad(Param* x = nullptr, Param* y = nullptr, Param* z = nullptr,
                                   Velk::System::ITimerProvider* timers = nullptr);
    ~CGUIInvisibleParamPad() override;

    void UpdatePixelRanges();

private:
    Velk::Core::TCommand<CGUIInvisibleParamPad> m_rangeFollower;
};

} // namespace Velk::DataModel::GUIWidgets
