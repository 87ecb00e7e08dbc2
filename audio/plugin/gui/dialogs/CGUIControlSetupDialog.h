#pragma once

#include "audio/plugin/gui/dialogs/CGUISetupDialogBase.h"
#include "audio/plugin/gui/dialogs/CMIDILearner.h"

namespace Velk::DataModel::Objects {
class IConstParamInfo;
}

namespace Velk::Audio::Plugin {

class IMIDICCSetting;

// The MIDI and automation setting of one parameter, edited in place: every
// change of a control is written to the setting at once, and the setting's
// changes show at once. Closed with its close box or Escape.
class CGUIControlSetupDialog : public CGUISetupDialogBase
{
public:
    // The setting, the source, the description and the capture are not
    // owned and must outlive the dialog.
    CGUIControlSetupDialog(IMIDICCSetting* setting, const IConstMIDICCMessage* source,
                           const Velk::DataModel::Objects::IConstParamInfo* description, Velk::Core::ICapture* capture,
                           bool output);
    ~CGUIControlSetupDialog() override;

    bool IsOutput() const { return m_output; }
    CMIDILearner& GetMIDILearner() { return m_learner; }
    IMIDICCSetting* GetSetting() const { return m_setting; }

    // The response labels in list order.
    static const char* GetResponseLabel(int index, bool output);

protected:
    std::string MakeTitle() const override;
    void FillTable(Velk::Layout::CTableLayoutCell& table) override;

private:
    void RegisterParams();

    IMIDICCSetting* m_setting;
    const Velk::DataModel::Objects::IConstParamInfo* m_description;
    bool m_output;
    CMIDILearner m_learner;
};

} // namespace Velk::Audio::Plugin
