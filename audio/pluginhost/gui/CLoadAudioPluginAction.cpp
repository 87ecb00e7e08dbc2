#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/CPasteObjectAction.h"
#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "widgets/dialogs/CGUISysFineEditDialogs.h"

namespace Velk::Audio::PluginHost {

class CPluginEditorWindow
{
};
class CGenericPluginEditor
{
};

CParameterListener::CParameterListener(IPluginParam* param, Velk::System::IThreadInvoker* invoker)
    : m_param(param), m_invoker(invoker)
{
}
CParameterListener::~CParameterListener() = default;
void CParameterListener::Detach() { m_param = nullptr; }
void CParameterListener::OnCaptureBegun() {}
void CParameterListener::OnValueChanged() {}
void CParameterListener::OnCaptureEnded() {}
void CParameterListener::Run(Velk::Core::ICommand&) {}

CLoadAudioPluginAction::CMappedParameter::CMappedParameter(IPluginParam* param, IParam* control, double min, double max,
                                                           Velk::System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), m_control(control), m_min(min), m_max(max)
{
}
void CLoadAudioPluginAction::CMappedParameter::Detach() { CParameterListener::Detach(); }
void CLoadAudioPluginAction::CMappedParameter::CaptureBegunOnGUIThread() {}
void CLoadAudioPluginAction::CMappedParameter::ValueChangedOnGUIThread() {}
void CLoadAudioPluginAction::CMappedParameter::CaptureEndedOnGUIThread() {}

CLoadAudioPluginAction::CParamLearner::CParamLearner(CLoadAudioPluginAction& owner, IPluginParam* param, int32_t index,
                                                     Velk::System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), m_owner(owner), m_index(index)
{
}
void CLoadAudioPluginAction::CParamLearner::Learn() {}

CLoadAudioPluginAction::CLoadAudioPluginAction(Velk::Core::ILock* guiLock, Velk::Core::ICommand* stateChangeCommand)
    : m_guiLock(guiLock), m_stateChangeCommand(stateChangeCommand)
{
}
CLoadAudioPluginAction::~CLoadAudioPluginAction() = default;
bool CLoadAudioPluginAction::ReadAttributes(const Velk::Containers::IConstNamedAttributes&, std::string&) { return true; }
void CLoadAudioPluginAction::Execute() { ShowPluginMenu(); }
Velk::Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Velk::Core::IMessageLog* log)
{
    return CBaseCustomAction::SetMessageLog(log);
}
bool CLoadAudioPluginAction::Connect(Velk::AppEngine::IAppModelConnect&) { return false; }
void CLoadAudioPluginAction::Disconnect() {}
void CLoadAudioPluginAction::BindPlugin() {}
void CLoadAudioPluginAction::ReleasePlugin() {}
IAudioPlugin* CLoadAudioPluginAction::GetPluginInstance() const { return nullptr; }
Velk::Audio::Plugin::IAudioProcessor* CLoadAudioPluginAction::GetProcessor() const { return nullptr; }
IAudioPluginPropertyValue* CLoadAudioPluginAction::GetPropertyValue() const { return nullptr; }
bool CLoadAudioPluginAction::IsValueLoading() const { return false; }
void CLoadAudioPluginAction::ApplyParamMapping() {}
void CLoadAudioPluginAction::ReleaseParamMapping() {}
bool CLoadAudioPluginAction::ToggleParamAssignment(CParamsMappingTable&, int32_t) { return false; }
bool CLoadAudioPluginAction::ToggleParamAssignmentInProperty(int32_t) { return false; }
void CLoadAudioPluginAction::StartLearning() {}
void CLoadAudioPluginAction::StopLearning() {}
void CLoadAudioPluginAction::CopyPlugin() {}
CLoadAudioPluginAction::CAudioSetup CLoadAudioPluginAction::GetAudioSetup() const { return {}; }
void CLoadAudioPluginAction::PrepareNewPropertyValue(Velk::Runtime::IDynamicObject*) const {}
void CLoadAudioPluginAction::EditAudioIO() {}
void CLoadAudioPluginAction::UpdateNames() {}
void CLoadAudioPluginAction::ShowEditorOrReport(bool, bool) {}
std::string CLoadAudioPluginAction::GetLoadReportText(std::string&) const { return {}; }
void CLoadAudioPluginAction::ShowEditor() {}
void CLoadAudioPluginAction::ShowOrHideEditor(bool, bool) {}
void CLoadAudioPluginAction::PlaceEditor() {}
void CLoadAudioPluginAction::CenterEditor() {}
bool CLoadAudioPluginAction::IsEditorShown() const { return false; }
bool CLoadAudioPluginAction::IsAlive() const { return true; }
bool CLoadAudioPluginAction::IsPositionSet() const { return false; }
void CLoadAudioPluginAction::ToggleUndoTracking() {}
bool CLoadAudioPluginAction::IsUndoTracked() const { return m_trackUndo; }
int32_t CLoadAudioPluginAction::GetCaptureCounter() const { return m_captureCounter; }
std::string CLoadAudioPluginAction::JoinPluginNames(const std::vector<std::string>&) { return {}; }
void CLoadAudioPluginAction::OnPluginPropertyChanged() {}
void CLoadAudioPluginAction::OnParamMappingChanged() {}
void CLoadAudioPluginAction::OnCustomNameChanged() {}
void CLoadAudioPluginAction::OnTrackUndoParamChanged() {}
void CLoadAudioPluginAction::OnAliveChanged() {}
void CLoadAudioPluginAction::OnBypassParamChanged() {}
void CLoadAudioPluginAction::OnShowEditorParamChanged() {}
void CLoadAudioPluginAction::OnEditorPositionChanged() {}
void CLoadAudioPluginAction::OnWidgetWindowChanged() {}
void CLoadAudioPluginAction::OnWidgetShownChanged() {}
void CLoadAudioPluginAction::OnWidgetShown() {}
void CLoadAudioPluginAction::OnWidgetHidden() {}
void CLoadAudioPluginAction::OnProcessorBypassChanged() {}
void CLoadAudioPluginAction::ReadBackBypass() {}
void CLoadAudioPluginAction::OnPluginParamCaptureBegun() {}
void CLoadAudioPluginAction::OnPluginParamValueChanged() {}
void CLoadAudioPluginAction::OnPluginParamCaptureEnded() {}
void CLoadAudioPluginAction::RunStateChangeCommand() {}
void CLoadAudioPluginAction::SignalEndOfGesture() {}
void CLoadAudioPluginAction::OnFileChosen() {}
void CLoadAudioPluginAction::OnValueLoaded() {}
void CLoadAudioPluginAction::OnEditorClosed() {}
void CLoadAudioPluginAction::OnEditorMoved() {}
void CLoadAudioPluginAction::PollBypass() {}
void CLoadAudioPluginAction::RunOnGUIThread(Velk::Core::ICommand&) {}
void CLoadAudioPluginAction::CloseEditorWindow() {}
void CLoadAudioPluginAction::ApplyOrDeferMapping() {}
void CLoadAudioPluginAction::ApplyAlwaysOnTop() {}
void CLoadAudioPluginAction::DestroyListener(std::unique_ptr<CParameterListener>) {}
void CLoadAudioPluginAction::SetParamInCapture(IParam*, double) {}
void CLoadAudioPluginAction::SetStringInCapture(IString*, const char*) {}
void CLoadAudioPluginAction::SetMessage(const char*) {}
void CLoadAudioPluginAction::RegisterListeners() {}
void CLoadAudioPluginAction::UnregisterListeners() {}

Velk::AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes&)
{
    return nullptr;
}

} // namespace Velk::Audio::PluginHost
