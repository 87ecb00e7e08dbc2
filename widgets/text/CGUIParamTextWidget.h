#pragma once

// A parameter shown as text: read-only, or changed like a knob with a text
// colour per pushable state.
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/knob/CParamKnobInput.h"
#include "widgets/text/CTextControlGraphics.h"

namespace Velk::DataModel::GUIWidgets {

class CGUIParamTextWidget : public Velk::GUI::CLightWidget
{
public:
    explicit CGUIParamTextWidget(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr,
                                 bool fit = false);
    ~CGUIParamTextWidget() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_text; }

    Velk::DataModel::Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    Velk::Graphics::CTextDrawer& GetTextDrawer() { return m_text; }

private:
    Velk::DataModel::Controls::CParamTextViewer m_viewer;
    Velk::Graphics::CTextDrawer m_text;
};

class CGUIParamTextControl : public Velk::GUI::CLightWidget
{
public:
    // Skins ask for a transparent background without fitting.
    CGUIParamTextControl(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                         Velk::System::ITimerProvider* timers = nullptr, bool transparent = true, bool fit = false);
    ~CGUIParamTextControl() override;

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_input.keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_input.mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    // The control and the viewer follow the same parameter (null
    // disconnects both).
    void Connect(Velk::DataModel::Objects::ICaptureParamObject* param);
    void SetPixelRange(int32_t range) { m_input.SetPixelRange(range); }
    void SetHorizontal(bool horizontal) { m_input.mouse.SetHorizontal(horizontal); }
    void SetFineEditDialogEnabled(bool enabled) { m_input.SetFineEditDialogEnabled(enabled); }

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    Velk::DataModel::Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    CPushableWidgetState& GetPushableState() { return m_state; }
    CTextControlGraphics& GetTextGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_input.mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_input.keyboard; }

private:
    Velk::DataModel::Controls::CParamControl m_control;
    Velk::DataModel::Controls::CParamTextViewer m_viewer;
    CPushableWidgetState m_state;
    CTextControlGraphics m_graphics;
    CParamKnobInput m_input;
};

} // namespace Velk::DataModel::GUIWidgets
