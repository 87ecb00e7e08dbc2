// Opening the settings dialog over working copies and committing them.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDICCSettingsCopy.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "audio/plugin/gui/dialogs/PresetStateCompare.h"
#include "core/containers/CCharString.h"
#include "core/serialization/IHistoryManager.h"
#include "core/serialization/ISerialize.h"
#include "datamodel/capture/CCaptureText.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "gui/windows/CenterWindow.h"
#include "platform/win32/WinUser.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Velk::Audio::Plugin {

namespace {

using Flag = Velk::Core::TValue<bool, Velk::Core::CEventProvider>;
using Number = Velk::Core::TValue<double, Velk::Core::CEventProvider>;

void CopySettings(Velk::Containers::IVector<IMIDICCSetting>& target,
                  const Velk::Containers::IConstVector<IMIDICCSetting>& source)
{
    std::vector<CMIDICCSetting> copy;
    FillMIDICCSettings(copy, source);
    WriteBackMIDICCSettings(copy, target);
}

template <class TParams>
std::vector<const IConstParamCapture*> ParamsOf(const TParams* params)
{
    std::vector<const IConstParamCapture*> list;
    if (params)
        for (int i = 0; i < params->GetCount(); ++i)
            list.push_back(params->GetAt(i));
    return list;
}

std::string Title(const Velk::DataModel::Objects::IConstProductInfo* product, const char* what)
{
    if (!product || !product->GetName())
        return what;
    return std::string(product->GetName()) + " " + what;
}

bool IsOn(const Velk::Core::TIValue<bool>* flag)
{
    return flag && flag->GetValue();
}

std::unique_ptr<Velk::Serialization::CXmlDataObject> StateNow(const Velk::Serialization::ISerialize* state)
{
    return state ? WritePresetState(*state) : nullptr;
}

// What an "Ok" did to the state written as a preset before it applied:
// nothing, or a change and what the changed-since-loaded flag becomes
// (nothing: it stays as it is).
struct SCommitted
{
    bool changed = true;
    std::optional<bool> presetChanged = true;
};

SCommitted Judge(const Velk::Serialization::ISerialize* state, const Velk::Serialization::CXmlDataObject* before)
{
    const std::unique_ptr<Velk::Serialization::CXmlDataObject> after = StateNow(state);
    // Nothing to compare: a change, as it always was.
    if (!before || !after)
        return {};
    if (SameStateValues(*before, *after))
        return {false, std::nullopt};
    switch (MatchPresetFile(*after)) {
    case EPresetFileMatch::Same: return {true, false};
    // Alike as far as the file goes: what it does not hold may be an edit
    // of the user's since the load, kept marked.
    case EPresetFileMatch::Partly: return {true, std::nullopt};
    case EPresetFileMatch::Differs:
    case EPresetFileMatch::Unknown: break;
    }
    return {};
}

} // namespace

void CAudioPluginSkinGUI::OpenPresetSettings()
{
    OpenPresetSettings(-1);
}

void CAudioPluginSkinGUI::OpenPresetSettingsInputTab()
{
    OpenPresetSettings(1);
}

void CAudioPluginSkinGUI::OpenPresetSettingsOutputTab()
{
    OpenPresetSettings(2);
}

void CAudioPluginSkinGUI::CloseSettingsDialog()
{
    if (!m_SettingsDialog)
        return;
    m_SettingsDialogCancelled = true;
    m_SettingsDialog->DestroySystemObject();
    // The pages let go of it with their windows.
    m_SettingsMessage.reset();
}

bool CAudioPluginSkinGUI::RunSettingsDialog(CPluginSettingsDialog& dialog, const char* title,
                                            Velk::Serialization::CMemDataObject& layout, int tab)
{
    if (m_SettingsDialog) {
        m_SettingsMessage.reset();
        return false; // one at a time
    }
    dialog.SetSkinSettingsShown(m_Connections.GetOptions().SkinsEnabled);
    HWND owner = m_SkinWidget.IsCreated() ? GetAncestor(m_SkinWidget.GetHandle(), GA_ROOT) : nullptr;
    dialog.Show(false);
    if (!dialog.Create(owner)) {
        m_SettingsMessage.reset();
        return false;
    }
    dialog.SetTitle(title);
    dialog.DeSerializeFrom(layout);
    dialog.SelectTab(tab);
    // Centred once its pages have given it its final size.
    Velk::GUI::Win32::CenterWindow(dialog.GetHandle(), owner);
    dialog.Show(true);
    // Shown on a monitor of another scale it may have grown: still whole on it.
    Velk::GUI::Win32::KeepWindowOnMonitor(dialog.GetHandle());
    m_SettingsDialog = &dialog;
    m_SettingsDialogCancelled = false;
    const bool accepted = dialog.DoModal();
    m_SettingsDialog = nullptr;
    // Host calls held while the dialog ran go on at the next message.
    m_HostCalls.Resume();
    m_SettingsMessage.reset();
    const bool cancelled = m_SettingsDialogCancelled;
    m_SettingsDialogCancelled = false;
    layout.Clear();
    dialog.SerializeTo(layout);
    if (m_ReloadAfterSettings) {
        m_ReloadAfterSettings = false;
        RequestDeferredReload();
    }
    return accepted && !cancelled;
}

void CAudioPluginSkinGUI::OpenPresetSettings(int tab)
{
    IMIDIController* midi = m_Connections.GetMIDIController();
    if (!midi || m_SettingsDialog)
        return;
    CMIDICCSettingsCopy input, output;
    FillMIDICCSettings(input.items, midi->GetInputCCSettings());
    FillMIDICCSettings(output.items, midi->GetOutputCCSettings());
    Flag useGlobalInput, useGlobalOutput, feedback, useGlobalSkin;
    useGlobalInput.SetValue(IsOn(m_Connections.GetUseGlobalInputCCSettings()));
    useGlobalOutput.SetValue(IsOn(m_Connections.GetUseGlobalOutputCCSettings()));
    feedback.SetValue(midi->IsMIDIFeedbackEnabled());
    useGlobalSkin.SetValue(m_UseGlobalSkin);
    Velk::DataModel::CCaptureText skinPath(m_SkinFilePath.c_str());
    m_SettingsMessage =
        std::make_unique<CConstMIDICCMessageTimerProxy>(&midi->GetLastMessage(), m_SkinWidget.GetTimerProvider());
    const std::vector<const IConstParamCapture*> inputParams = ParamsOf(m_Connections.GetInputParams());
    const std::vector<const IConstParamCapture*> outputParams = ParamsOf(m_Connections.GetOutputParams());

    CPluginSettingsDialog dialog(m_SettingsMessage.get(), &skinPath, &inputParams, &input, &outputParams, &output, nullptr,
                                 &useGlobalSkin, &useGlobalInput, &useGlobalOutput, &feedback);
    const std::string title = Title(m_Connections.GetProductInfo(), "Current Preset Settings");
    if (!RunSettingsDialog(dialog, title.c_str(), m_PresetSettingsLayout, tab))
        return;
    // What the settings change is told once they are all applied: a host
    // that deletes the plug-in from that notification takes nothing this
    // command still uses.
    const CHostDoor::CTellAfter told;
    // The preset is marked changed only by what differs from its file.
    const auto before = StateNow(m_Connections.GetPluginState());

    // The dialog may have run while the core changed: read it again.
    midi = m_Connections.GetMIDIController();
    if (!midi)
        return;
    IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
    if (!useGlobalInput.GetValue()) {
        WriteBackMIDICCSettings(input.items, midi->GetInputCCSettings());
        midi->SetMIDIFeedbackEnabled(feedback.GetValue());
    } else if (global) {
        CopySettings(midi->GetInputCCSettings(), global->GetInputCCSettings());
        midi->SetMIDIFeedbackEnabled(global->IsMIDIFeedbackEnabled());
    }
    if (!useGlobalOutput.GetValue())
        WriteBackMIDICCSettings(output.items, midi->GetOutputCCSettings());
    else if (global)
        CopySettings(midi->GetOutputCCSettings(), global->GetOutputCCSettings());
    if (Velk::Core::TIValue<bool>* flag = m_Connections.GetUseGlobalInputCCSettings())
        flag->SetValue(useGlobalInput.GetValue());
    if (Velk::Core::TIValue<bool>* flag = m_Connections.GetUseGlobalOutputCCSettings())
        flag->SetValue(useGlobalOutput.GetValue());
    m_UseGlobalSkin = useGlobalSkin.GetValue();
    std::string path;
    if (m_UseGlobalSkin)
        GetGlobalSkinPath(path);
    else
        path = skinPath.GetValue();
    if (path != m_SkinFilePath && m_SkinWidget.IsCreated()) {
        m_SkinFilePath = path;
        RequestDeferredReload();
    }
    const SCommitted committed = Judge(m_Connections.GetPluginState(), before.get());
    if (!committed.changed)
        return;
    if (committed.presetChanged)
        SetChangedSincePresetLoaded(*committed.presetChanged, true);
    PublishState(true);
    RecordHistoryStep();
    TellHost(m_StateChanged);
}

void CAudioPluginSkinGUI::OpenGlobalSettings()
{
    IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
    if (!global || m_SettingsDialog)
        return;
    const std::vector<const IConstParamCapture*> inputParams = ParamsOf(m_Connections.GetInputParams());
    const std::vector<const IConstParamCapture*> outputParams = ParamsOf(m_Connections.GetOutputParams());
    CMIDICCSettingsCopy input, output;
    input.items.reserve(inputParams.size());
    output.items.reserve(outputParams.size());
    FillMIDICCSettings(input.items, global->GetInputCCSettings());
    FillMIDICCSettings(output.items, global->GetOutputCCSettings());
    Flag feedback;
    feedback.SetValue(global->IsMIDIFeedbackEnabled());
    Number rate;
    rate.SetValue(global->GetOutputRefreshRate());
    Velk::Core::CCharString globalSkin;
    global->GetSkinFile(globalSkin);
    std::error_code error;
    if (!std::filesystem::exists(globalSkin.GetString(), error))
        global->GetDefaultSkinFile(globalSkin);
    Velk::DataModel::CCaptureText skinPath(globalSkin.GetString());
    if (IMIDIController* midi = m_Connections.GetMIDIController())
        m_SettingsMessage = std::make_unique<CConstMIDICCMessageTimerProxy>(&midi->GetLastMessage(),
                                                                            m_SkinWidget.GetTimerProvider());

    CPluginSettingsDialog dialog(m_SettingsMessage.get(), &skinPath, &inputParams, &input, &outputParams, &output, &rate, nullptr,
                                 nullptr, nullptr, &feedback);
    const std::string title = Title(m_Connections.GetProductInfo(), "Global Settings");
    if (!RunSettingsDialog(dialog, title.c_str(), m_GlobalSettingsLayout, -1))
        return;
    // Told once applied, as the preset's settings are.
    const CHostDoor::CTellAfter told;

    global = m_Connections.GetDefaultSettings();
    if (!global)
        return;
    // A preset that takes the global settings holds that it does, not them:
    // it is marked changed only by what differs from its file.
    const auto before = StateNow(m_Connections.GetPluginState());
    global->SetInputCCSettings(input);
    global->SetOutputCCSettings(output);
    global->SetSkinFile(skinPath.GetValue());
    global->SetOutputRefreshRate(rate.GetValue());
    global->SetMIDIFeedbackEnabled(feedback.GetValue());
    global->Save();
    const std::string edited = skinPath.GetValue();
    const bool skinChanged = m_UseGlobalSkin && edited != m_SkinFilePath && m_SkinWidget.IsCreated();
    if (skinChanged) {
        m_SkinFilePath = edited;
        RequestDeferredReload();
    }
    const SCommitted committed = Judge(m_Connections.GetPluginState(), before.get());
    // Without a state to compare, only the preset's skin is known to change.
    if (!committed.changed || (!before && !skinChanged))
        return;
    if (committed.presetChanged)
        SetChangedSincePresetLoaded(*committed.presetChanged, true);
    RecordHistoryStep();
    TellHost(m_StateChanged);
}

} // namespace Velk::Audio::Plugin
