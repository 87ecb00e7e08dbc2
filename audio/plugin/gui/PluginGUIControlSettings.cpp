// The global control settings commands.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/containers/IVector.h"
#include "datamodel/capture/TIValue.h"

namespace Velk::Audio::Plugin {

namespace {

using Settings = Velk::Containers::IConstVector<IMIDICCSetting>;

void CopySettings(Velk::Containers::IVector<IMIDICCSetting>& target, const Settings& source)
{
    for (int i = 0; i < target.GetCount() && i < source.GetCount(); ++i) {
        IMIDICCSetting& to = *target.GetAt(i);
        const IMIDICCSetting& from = *source.GetAt(i);
        to.SetType(from.GetType());
        to.SetChannel(from.GetChannel());
        to.SetMIDIEnabled(from.IsMIDIEnabled());
        to.SetAutomationEnabled(from.IsAutomationEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

bool IsOff(const Velk::Core::TIValue<bool>* flag)
{
    return !flag || !flag->GetValue();
}

} // namespace

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
    IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
    IMIDIController* midi = m_Connections.GetMIDIController();
    if (!global || !midi)
        return;
    CopySettings(midi->GetInputCCSettings(), global->GetInputCCSettings());
    CopySettings(midi->GetOutputCCSettings(), global->GetOutputCCSettings());
    if (Velk::Core::TIValue<bool>* input = m_Connections.GetUseGlobalInputCCSettings())
        input->SetValue(true);
    if (Velk::Core::TIValue<bool>* output = m_Connections.GetUseGlobalOutputCCSettings())
        output->SetValue(true);
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SavePresetMIDISettingsAsGlobal()
{
    IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
    IMIDIController* midi = m_Connections.GetMIDIController();
    if (!global || !midi)
        return;
    if (IsOff(m_Connections.GetUseGlobalInputCCSettings())) {
        global->SetInputCCSettings(midi->GetInputCCSettings());
        global->SetMIDIFeedbackEnabled(midi->IsMIDIFeedbackEnabled());
    }
    if (IsOff(m_Connections.GetUseGlobalOutputCCSettings()))
        global->SetOutputCCSettings(midi->GetOutputCCSettings());
    global->Save();
}

} // namespace Velk::Audio::Plugin
