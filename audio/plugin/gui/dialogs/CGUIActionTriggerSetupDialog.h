#pragma once

#include "audio/plugin/gui/dialogs/CGUISetupDialogBase.h"
#include "audio/plugin/gui/dialogs/CMIDITriggerLearner.h"
#include "core/containers/CCharString.h"

namespace Velk::Audio::Plugin {

class IMIDIActionTriggerSetting;

// The MIDI message that triggers one action ("Next Preset", "Tap Tempo"...),
// edited in place like a parameter's control setting.
class CGUIActionTriggerSetupDialog : public CGUISetupDialogBase
{
public:
    // The name is copied; the other inputs are not owned.
    CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting* setting, const IConstMIDICCMessage* source,
                                 const char* actionName, Velk::Core::ICapture* capture);
    ~CGUIActionTriggerSetupDialog() override;

    CMIDITriggerLearner& GetTriggerLearner() { return m_learner; }
    IMIDIActionTriggerSetting* GetSetting() const { return m_setting; }

protected:
    std::string MakeTitle() const override;
    void FillTable(Velk::Layout::CTableLayoutCell& table) override;

private:
    IMIDIActionTriggerSetting* m_setting;
    Velk::Core::CCharString m_name;
    CMIDITriggerLearner m_learner;
};

} // namespace Velk::Audio::Plugin
