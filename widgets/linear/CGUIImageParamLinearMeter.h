#pragma once

// Linear bars of a parameter: the meter that only shows it, and the slider
// that also drives it, pressed on the track to jump and dragged like a knob.
#include "widgets/composition/CInactiveWidgetState.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/knob/CParamKnobKeyboardControl.h"
#include "widgets/knob/CParamKnobMouseControl.h"
#include "widgets/linear/TGUISkinParamLinearMeterGraphics.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

using WidgetStateValue = Velk::GUI::IWidgetBase::EWidgetState;

// Two pictures per catalog: disabled (0) and every other state (1).
class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, InactiveWidget::kStateCount, WidgetStateValue>
{
public:
    CGUIImageParamLinearMeterGraphics(Velk::DataModel::Controls::IParamViewer& viewer, const StateValue& state)
        : TGUISkinParamLinearMeterGraphics(viewer, state)
    {
        Start();
    }
    int32_t MapState(WidgetStateValue state) const override
    {
        return state == WidgetStateValue::Disabled ? InactiveWidget::Inactive : InactiveWidget::Active;
    }
};

// Four pictures per catalog, one per widget state.
class CSkinParamLinearSliderGraphics : public TGUISkinParamLinearMeterGraphics<WidgetStateValue, 4, WidgetStateValue>
{
public:
    CSkinParamLinearSliderGraphics(Velk::DataModel::Controls::IParamViewer& viewer, const StateValue& state)
        : TGUISkinParamLinearMeterGraphics(viewer, state)
    {
        Start();
    }
    int32_t MapState(WidgetStateValue state) const override { return int32_t(state); }
};

// The meter's and the slider's fitting of the track and thumb to their
// pictures and of the graphics to its natural size.
template <class TGraphics>
void FitLinearGraphicsToImages(TGraphics& graphics)
{
    graphics.GetTrack().FitSizeToImages();
    graphics.GetThumb().FitSizeToImages();
    graphics.SetSize(graphics.GetNaturalSize());
}

class CGUIImageParamLinearMeter : public Velk::GUI::CLightWidget
{
public:
    explicit CGUIImageParamLinearMeter(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr);
    ~CGUIImageParamLinearMeter() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    Velk::DataModel::Controls::CParamViewer& GetViewer() { return m_viewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }
    void SetHorizontal(bool horizontal) { m_graphics.GetTrack().SetHorizontal(horizontal); }

private:
    Velk::DataModel::Controls::CParamViewer m_viewer;
    CGUIImageParamLinearMeterGraphics m_graphics;
};

// The knob's mouse control that first jumps to a press on the track (or,
// without graphics, to the press within the widget).
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    CParamSliderMouseTarget(Velk::GUI::IMouseTarget* inner, Velk::GUI::ILightWidget& widget,
                            CPushableWidgetState* state, Velk::DataModel::Controls::IParamControl& control,
                            Velk::System::ITimerProvider* timers, CSkinParamLinearSliderGraphics* graphics);

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;

private:
    Velk::GUI::ILightWidget& m_sliderWidget;
    Velk::DataModel::Controls::IParamControl& m_sliderControl;
    CSkinParamLinearSliderGraphics* m_graphics;
};

class CSkinLinearParamSlider : public Velk::GUI::CLightWidget
{
public:
    CSkinLinearParamSlider(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                           Velk::System::ITimerProvider* timers = nullptr);
    ~CSkinLinearParamSlider() override;

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    // One pixel of drag per pixel of track between the margins.
    virtual void UpdatePixelRange();

    void SetHorizontal(bool horizontal);
    // Until the track's next resize.
    void SetPixelRange(int32_t range);

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
    CParamSliderMouseTarget& GetMouseControl() { return m_mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboard; }

private:
    Velk::DataModel::Controls::CParamControl m_control;
    CPushableWidgetState m_state;
    CSkinParamLinearSliderGraphics m_graphics;
    CParamSliderMouseTarget m_mouse;
    CParamKnobKeyboardControl m_keyboard;
    Velk::Core::TCommand<CSkinLinearParamSlider> m_pixelRangeFollower;
};

} // namespace Velk::DataModel::GUIWidgets
