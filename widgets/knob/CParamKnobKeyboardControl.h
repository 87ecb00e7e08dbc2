#pragma once

// The keys of knobs and of everything that turns like one: arrows and page
// keys step, "+" and "-" step along the reverse flag, "D" resets, "E" opens
// the fine-edit dialog; a step's capture stays open until the key is
// released.
#include "core/system/CEnable.h"
#include "widgets/dialogs/FineEditDialogs.h"
#include "gui/core/InputTargets.h"

namespace Velk::GUI {
class ILightWidget;
}

namespace Velk::DataModel::Controls {
class IParamControl;
}

namespace Velk::DataModel::GUIWidgets {

class CParamKnobKeyboardControl : public Velk::GUI::CKeyboardTarget, public Velk::Core::CEnable
{
public:
    CParamKnobKeyboardControl(Velk::GUI::IKeyboardTarget* inner, Velk::GUI::ILightWidget& widget,
                              Velk::DataModel::Controls::IParamControl& control);
    ~CParamKnobKeyboardControl() override;
    CParamKnobKeyboardControl(const CParamKnobKeyboardControl&) = delete;
    CParamKnobKeyboardControl& operator=(const CParamKnobKeyboardControl&) = delete;

    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;
    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKillFocus(const Velk::GUI::IEvent& event) override;

    void SetFineEditDialogEnabled(bool enabled) { m_dialogEnabled = enabled; }
    void SetPixelRange(double range) { m_pixelRange = range; }
    double GetPixelRange() const { return m_pixelRange; }
    const FineEditDialogSlot& GetDialog() const { return m_dialog; }

private:
    bool IsOwnKey(const Velk::GUI::IKeyEvent& event) const;
    double UnitStep() const;
    void Step(double units);

    Velk::GUI::ILightWidget& m_widget;
    Velk::DataModel::Controls::IParamControl& m_control;
    bool m_dialogEnabled = true;
    double m_pixelRange = 60.0;
    // A key down began the open capture: its key up ends it.
    bool m_keyCapture = false;
    FineEditDialogSlot m_dialog;
};

} // namespace Velk::DataModel::GUIWidgets
