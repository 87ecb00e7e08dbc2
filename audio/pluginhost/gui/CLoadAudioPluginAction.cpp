#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/CPasteObjectAction.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/pluginhost/gui/CGenericPluginEditor.h"
#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/system/ILock.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "widgets/dialogs/CGUISysFineEditDialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Velk::Audio::PluginHost {

namespace {

// The change events of the bound objects that may be missing.
template <class TObject>
void Listen(TObject* object, Velk::Core::ICommand& command)
{
    if (object)
        object->GetValueChangedEventProvider().AddListener(&command);
}

template <class TObject>
void StopListening(TObject* object, Velk::Core::ICommand& command)
{
    if (object)
        object->GetValueChangedEventProvider().RemoveListener(&command);
}

using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IDynamicPropertyValue;

constexpr const char* kNoPluginDefault = "No Plug-in";
constexpr const char* kMappingIndexPrefix = "dsp.input_property";
constexpr const char* kMappingFailed = "Mapping failed: no control available.";

// The value's position (0..1) through the parameter's position mapper;
// linear over its range without one.
double ToPosition(const IConstParamInfo& info, double value)
{
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->ValueToPosition(value);
    const double range = info.GetMax() - info.GetMin();
    return range == 0.0 ? 0.0 : (value - info.GetMin()) / range;
}

double FromPosition(const IConstParamInfo& info, double position)
{
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

// The leading base-10 digits of a text (an optional sign first); false when
// none were read. Values beyond the int range are clamped.
bool ReadLeadingInt(const char* text, int32_t& value)
{
    if (!text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    value = int32_t(std::clamp<long long>(read, INT32_MIN, INT32_MAX));
    return true;
}

// Every token of a ';'-separated list, empty ones included; none for "".
std::vector<Velk::Core::CCharString> SplitList(const char* text)
{
    std::vector<Velk::Core::CCharString> items;
    if (!text || !*text)
        return items;
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == ';' || *p == 0) {
            Velk::Core::CCharString item;
            item.Append(start, int32_t(p - start), false);
            items.push_back(item);
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    return items;
}

// The timer provider of the skin widget's native side, or null.
Velk::System::ITimerProvider* WidgetTimers(Velk::GUI::IWidget* widget)
{
    auto* native = dynamic_cast<Velk::GUI::ISystemObject*>(widget);
    return native ? native->GetTimerProvider() : nullptr;
}

bool SameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

// The three member functions that other threads hand to the GUI thread, as
// commands made once (posting allocates nothing) that call the action only
// while it lives. The action hands this object to the invoker when it goes,
// so that it is deleted after every run posted before.
struct CLoadAudioPluginAction::SPostTarget : public Velk::Core::ICommand
{
    class CCall : public Velk::Core::ICommand
    {
    public:
        void Set(SPostTarget* target, EPosted work)
        {
            m_target = target;
            m_work = work;
        }
        void Execute() override
        {
            if (m_target && m_target->action)
                m_target->action->RunPosted(m_work);
        }

    private:
        SPostTarget* m_target = nullptr;
        EPosted m_work = kPostedBypassReadBack;
    };

    explicit SPostTarget(CLoadAudioPluginAction* owner) : action(owner)
    {
        for (int i = 0; i < kPostedCount; ++i)
            calls[i].Set(this, EPosted(i));
    }
    // Run by the invoker as an owned command: the end of the target.
    void Execute() override {}

    CLoadAudioPluginAction* action;
    CCall calls[kPostedCount];
};

// ---------------------------------------------------------------------------
// CParameterListener

CParameterListener::CParameterListener(IPluginParam* param, Velk::System::IThreadInvoker* invoker)
    : m_param(param)
    , m_captureBegunCommand(this, &CParameterListener::OnCaptureBegun)
    , m_valueChangedCommand(this, &CParameterListener::OnValueChanged)
    , m_captureEndedCommand(this, &CParameterListener::OnCaptureEnded)
    , m_captureBegunGUICommand(this, &CParameterListener::CaptureBegunOnGUIThread)
    , m_valueChangedGUICommand(this, &CParameterListener::ValueChangedOnGUIThread)
    , m_captureEndedGUICommand(this, &CParameterListener::CaptureEndedOnGUIThread)
    , m_invoker(invoker)
{
    if (m_param) {
        m_param->GetBeginCaptureEventProvider().AddListener(&m_captureBegunCommand);
        m_param->GetValueChangedEventProvider().AddListener(&m_valueChangedCommand);
        m_param->GetEndCaptureEventProvider().AddListener(&m_captureEndedCommand);
    }
}

CParameterListener::~CParameterListener()
{
    if (m_param)
        CParameterListener::Detach();
}

void CParameterListener::Detach()
{
    if (!m_param)
        return;
    m_param->GetBeginCaptureEventProvider().RemoveListener(&m_captureBegunCommand);
    m_param->GetValueChangedEventProvider().RemoveListener(&m_valueChangedCommand);
    m_param->GetEndCaptureEventProvider().RemoveListener(&m_captureEndedCommand);
    m_param = nullptr;
}

void CParameterListener::Run(Velk::Core::ICommand& command)
{
    if (!IsEnabled())
        return;
    if (m_invoker)
        m_invoker->Post(&command, false);
    else
        command.Execute();
}

void CParameterListener::OnCaptureBegun()
{
    Run(m_captureBegunGUICommand);
}

void CParameterListener::OnValueChanged()
{
    Run(m_valueChangedGUICommand);
}

void CParameterListener::OnCaptureEnded()
{
    Run(m_captureEndedGUICommand);
}

// ---------------------------------------------------------------------------
// CMappedParameter

CLoadAudioPluginAction::CMappedParameter::CMappedParameter(IPluginParam* param, IParam* control, double min, double max,
                                                           Velk::System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), m_control(control), m_min(min), m_max(max)
{
    if (m_param && m_control && m_param->IsCaptured()) {
        m_captured = true;
        m_control->BeginCapture();
    }
}

void CLoadAudioPluginAction::CMappedParameter::Detach()
{
    CParameterListener::Detach();
    if (m_captured)
        CaptureEndedOnGUIThread();
    m_control = nullptr;
}

void CLoadAudioPluginAction::CMappedParameter::CaptureBegunOnGUIThread()
{
    if (!m_control)
        return;
    m_captured = true;
    m_control->BeginCapture();
}

double CLoadAudioPluginAction::CMappedParameter::ControlValue() const
{
    const double p = ToPosition(m_param->GetInfo(), m_param->GetValue());
    double q = m_max != m_min ? (p - m_min) / (m_max - m_min) : m_min;
    q = std::min(q, 1.0);
    q = std::max(q, 0.0);
    return FromPosition(m_control->GetInfo(), q);
}

void CLoadAudioPluginAction::CMappedParameter::ValueChangedOnGUIThread()
{
    if (!m_param || !m_control || !m_captured)
        return;
    m_control->SetValue(ControlValue());
}

void CLoadAudioPluginAction::CMappedParameter::ShowParameter()
{
    if (!m_param || !m_control)
        return;
    const double value = ControlValue();
    if (value == m_control->GetValue())
        return;
    if (m_captured) {
        m_control->SetValue(value);
        return;
    }
    m_control->BeginCapture();
    m_control->SetValue(value);
    m_control->EndCapture();
}

void CLoadAudioPluginAction::CMappedParameter::CaptureEndedOnGUIThread()
{
    if (m_control)
        m_control->EndCapture();
    m_captured = false;
}

// ---------------------------------------------------------------------------
// CParamLearner

CLoadAudioPluginAction::CParamLearner::CParamLearner(CLoadAudioPluginAction& owner, IPluginParam* param, int32_t index,
                                                     Velk::System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), m_owner(owner), m_index(index)
{
}

void CLoadAudioPluginAction::CParamLearner::Learn()
{
    if (!m_learning || !m_param)
        return;
    Velk::Core::ILock* lock = m_owner.m_guiLock;
    if (lock)
        lock->Lock();
    const bool assigned = m_owner.ToggleParamAssignmentInProperty(m_index);
    m_learning = !assigned;
    if (!assigned && m_owner.m_messageString)
        m_owner.SetMessage(kMappingFailed);
    if (lock)
        lock->Unlock();
}

// ---------------------------------------------------------------------------
// Creation and configuration

CLoadAudioPluginAction::CLoadAudioPluginAction(Velk::Core::ILock* guiLock, Velk::Core::ICommand* stateChangeCommand)
    : m_sampleRateParamId("dsp.sample_rate")
    , m_maxBlockSizeParamId("dsp.max_block_size")
    , m_noPluginString(kNoPluginDefault)
    , m_guiLock(guiLock)
    , m_stateChangeCommand(stateChangeCommand)
    , m_postTarget(new SPostTarget(this))
{
    m_chosenFileString.GetValueChangedEventProvider().AddListener(&m_fileChosenCommand);
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    Disconnect();
    m_chosenFileString.GetValueChangedEventProvider().RemoveListener(&m_fileChosenCommand);
    m_saveDialogAction.reset();
    if (m_directoryMenu) {
        if (m_directoryMenu->GetRefCount() <= 2)
            ReleaseSharedDirectoryMenu(m_directoryMenuKey);
        m_directoryMenu->Release();
        m_directoryMenu = nullptr;
    }
    m_loadAction.reset();
    // Runs already posted find no action; the target goes after them.
    m_postTarget->action = nullptr;
    if (!m_postInvoker || !m_postInvoker->Post(m_postTarget, true))
        delete m_postTarget;
}

bool CLoadAudioPluginAction::ReadAttributes(const Velk::Containers::IConstNamedAttributes& attributes, std::string&)
{
    auto text = [&](const char* name, Velk::Core::CCharString& out) {
        if (const char* value = attributes.GetValue(name))
            out = value;
    };
    auto textOrDefault = [&](const char* name, Velk::Core::CCharString& out, const char* fallback) {
        const char* value = attributes.GetValue(name);
        out = value && *value ? value : fallback;
    };
    text("plugin_property_id", m_pluginPropertyId);
    textOrDefault("sample_rate_param_id", m_sampleRateParamId, "dsp.sample_rate");
    textOrDefault("max_block_size_param_id", m_maxBlockSizeParamId, "dsp.max_block_size");
    if (const char* index = attributes.GetValue("plugin_param_mapping_index")) {
        int32_t value = -1;
        if (ReadLeadingInt(index, value))
            m_mappingIndex = value;
        else if (SameText(index, "true"))
            m_mappingIndex = 1;
        else if (SameText(index, "false"))
            m_mappingIndex = 0;
    }
    text("plugin_name_string_id", m_nameStringId);
    text("plugin_custom_name_string_id", m_customNameStringId);
    text("plugin_error_param_id", m_errorParamId);
    text("plugin_bypass_param_id", m_bypassParamId);
    text("plugin_show_editor_param_id", m_showEditorParamId);
    text("plugin_editor_h_position_param_id", m_editorHPositionParamId);
    text("plugin_editor_v_position_param_id", m_editorVPositionParamId);
    text("plugin_loaded_param_id", m_loadedParamId);
    text("track_plugin_undo_param_id", m_trackUndoParamId);
    text("plugin_color_id", m_colorId);
    text("always_on_top_param_id", m_alwaysOnTopParamId);
    text("vst_path_string_id", m_vstPathStringId);
    text("message_string_id", m_messageStringId);
    text("param_mapping_property_id", m_paramMappingPropertyId);
    text("midi_routing_property_id", m_midiRoutingPropertyId);
    text("display_prefix", m_displayPrefix);
    text("generic_editor_skin_path", m_genericEditorSkinPath);
    if (const char* copyPaste = attributes.GetValue("enable_copy_paste"))
        m_copyPasteEnabled = !(SameText(copyPaste, "false") || SameText(copyPaste, "0"));
    text("copy_paste_extra_object_id", m_copyPasteExtraObjectId);
    if (const char* noPlugin = attributes.GetValue("no_plugin_string"))
        m_noPluginString = noPlugin;
    m_mappingParamIds = SplitList(attributes.GetValue("mapping_parameters_ids"));
    m_mappingNameStringIds = SplitList(attributes.GetValue("mapping_parameters_names_strings_ids"));
    m_mappingEnableParamIds = SplitList(attributes.GetValue("mapping_enabled_param_ids"));
    m_midiInputPorts = SplitList(attributes.GetValue("midi_input_ports"));
    m_midiOutputPorts = SplitList(attributes.GetValue("midi_output_ports"));
    if (attributes.GetValue("load_save_object_id"))
        CreateLoadSaveActions(attributes);
    return true;
}

Velk::AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto action = std::make_unique<CLoadAudioPluginAction>(m_lock, m_stateChange);
    std::string error;
    if (!action->ReadAttributes(attributes, error)) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, error.c_str(), 0);
        return nullptr;
    }
    if (m_skinFile && !m_skinFile->empty() && !action->GetGenericEditorSkinPath().IsEmpty()) {
        Velk::System::CFilePath skin(m_skinFile->c_str());
        skin.Normalize();
        std::unique_ptr<char[]> folder(skin.GetParentFolder());
        std::unique_ptr<char[]> resolved(Velk::AppEngine::ResolveFileAttribute(
            attributes, "generic_editor_skin_path", folder ? folder.get() : ""));
        if (resolved)
            action->SetGenericEditorSkinPath(resolved.get());
    }
    return action.release();
}

// ---------------------------------------------------------------------------
// ICustomAction

void CLoadAudioPluginAction::Execute()
{
    if (!m_followed.AllPresentOrTell(GetRunLog(), "PluginHost::ShowPluginMenu"))
        return;
    ShowPluginMenu();
}

Velk::Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Velk::Core::IMessageLog* log)
{
    if (m_saveDialogAction)
        m_saveDialogAction->SetMessageLog(log);
    if (m_loadAction)
        m_loadAction->SetMessageLog(log);
    return CBaseCustomAction::SetMessageLog(log);
}

bool CLoadAudioPluginAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    using namespace Lookups;
    Disconnect();
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_invoker = registry.GetThreadInvoker();
    if (m_invoker)
        m_postInvoker = m_invoker;

    const char* pluginId = m_pluginPropertyId.GetString();
    m_pluginProperty = FindCustomProperty(registry, pluginId, nullptr);
    m_constPluginProperty = FindConstCustomProperty(registry, pluginId, log);
    if (m_mappingIndex == -1) {
        Velk::Core::CCharString rest(m_pluginPropertyId);
        rest.Replace(kMappingIndexPrefix, "");
        int32_t index = -1;
        if (ReadLeadingInt(rest.GetString(), index))
            m_mappingIndex = index;
    }

    m_sampleRateParam = FindConstParameter(registry, m_sampleRateParamId.GetString(), log);
    m_maxBlockSizeParam = FindConstParameter(registry, m_maxBlockSizeParamId.GetString(), log);
    m_connectedInputsParam = FindConstParameter(registry, "dsp.connected_inputs_count", log);
    m_connectedOutputsParam = FindConstParameter(registry, "dsp.connected_outputs_count", log);
    m_inputBussesParam = FindConstParameter(registry, "dsp.input_busses_count", log);
    m_outputBussesParam = FindConstParameter(registry, "dsp.output_busses_count", log);
    m_aliveParam = FindConstParameter(registry, "alive", log);
    m_widget = FindWidget(registry, "velkUI.widget", log);
    m_globalFactory = FindObjectsFactory(registry, "global", log);
    if (Velk::Runtime::IDynamicObject* global = registry.GetObject("global"))
        m_globalPreferences = static_cast<Velk::Audio::Plugin::IPreferences*>(
            global->GetInterface(Velk::Audio::Plugin::IPreferences::InterfaceId));
    m_zoomParam = FindConstParameter(registry, "gui.zoom", nullptr);

    auto param = [&](const Velk::Core::CCharString& id) {
        return id.IsEmpty() ? nullptr : FindParameter(registry, id.GetString(), log);
    };
    auto string = [&](const Velk::Core::CCharString& id) {
        return id.IsEmpty() ? nullptr : FindString(registry, id.GetString(), log);
    };
    m_nameString = string(m_nameStringId);
    m_customNameString = string(m_customNameStringId);
    m_errorParam = param(m_errorParamId);
    m_loadedParam = param(m_loadedParamId);
    m_bypassParam = param(m_bypassParamId);
    m_showEditorParam = param(m_showEditorParamId);
    m_editorHPositionParam = param(m_editorHPositionParamId);
    m_editorVPositionParam = param(m_editorVPositionParamId);
    m_trackUndoParam = param(m_trackUndoParamId);
    if (!m_colorId.IsEmpty()) {
        const char* suffixes[3] = {".r", ".g", ".b"};
        for (int c = 0; c < 3; ++c) {
            Velk::Core::CCharString id(m_colorId);
            id.Append(suffixes[c]);
            m_colorParams[c] = FindParameter(registry, id.GetString(), log);
        }
    }
    if (!m_alwaysOnTopParamId.IsEmpty())
        m_alwaysOnTopParam = FindConstParameter(registry, m_alwaysOnTopParamId.GetString(), log);
    m_vstPathString = string(m_vstPathStringId);
    if (!m_paramMappingPropertyId.IsEmpty())
        m_paramMappingProperty = FindCustomProperty(registry, m_paramMappingPropertyId.GetString(), log);
    if (!m_midiRoutingPropertyId.IsEmpty())
        m_midiRoutingProperty = FindCustomProperty(registry, m_midiRoutingPropertyId.GetString(), log);
    m_messageString = string(m_messageStringId);

    m_mappingParams.clear();
    for (const auto& id : m_mappingParamIds)
        m_mappingParams.push_back(FindParameter(registry, id.GetString(), log));
    m_mappingEnableParams.clear();
    for (const auto& id : m_mappingEnableParamIds)
        m_mappingEnableParams.push_back(FindParameter(registry, id.GetString(), log));
    m_mappingNameStrings.clear();
    for (const auto& id : m_mappingNameStringIds)
        m_mappingNameStrings.push_back(FindString(registry, id.GetString(), log));

    if (m_pluginProperty) {
        m_delayLoadHandler =
            std::make_unique<Velk::DataModel::Objects::CCustomPropertyDelayLoadHandler>(m_pluginProperty, m_invoker);
        m_delayLoadHandler->GetEventProvider().AddListener(&m_valueLoadedCommand);
    }

    RegisterListeners();

    bool subActions = true;
    if (m_saveDialogAction)
        subActions = m_saveDialogAction->Connect(registry) && subActions;
    if (m_loadAction)
        subActions = m_loadAction->Connect(registry) && subActions;
    if (!m_copyPasteExtraObjectId.IsEmpty())
        SetExtraObject(registry.GetObject(m_copyPasteExtraObjectId.GetString()));
    FollowObjects(registry);
    return m_constPluginProperty && m_sampleRateParam && m_aliveParam && subActions;
}

void CLoadAudioPluginAction::SetExtraObject(Velk::Runtime::IDynamicObject* extra)
{
    m_extraDataProvider.reset();
    m_extraDataReceiver.reset();
    if (!extra)
        return;
    m_extraDataProvider = std::make_unique<Velk::AppEngine::CObjectDataProvider>("AudioPluginExtraData", "");
    m_extraDataProvider->SetObject(extra);
    m_extraDataReceiver = std::make_unique<Velk::AppEngine::GUIActions::CObjectDataReceiver>("AudioPluginExtraData", "");
    m_extraDataReceiver->SetObject(extra);
}

void CLoadAudioPluginAction::FollowObjects(Velk::AppEngine::IAppModelConnect& registry)
{
    using Velk::Core::ICommand;
    CFollowedObjects& f = m_followed;
    auto id = [](const Velk::Core::CCharString& text) { return std::string(text.GetString() ? text.GetString() : ""); };
    auto changes = [](ICommand& command) { return CFollowedObjects::ValueChanges<IParam>(&command); };
    auto constChanges = [](ICommand& command) { return CFollowedObjects::ValueChanges<IConstParam>(&command); };

    const std::string plugin = id(m_pluginPropertyId);
    // The delay-load handler watches the property: it goes first.
    f.Keep(m_pluginProperty, plugin, [this](ICustom*, bool listen) {
        if (listen || !m_delayLoadHandler)
            return;
        m_delayLoadHandler->GetEventProvider().RemoveListener(&m_valueLoadedCommand);
        m_delayLoadHandler.reset();
    });
    f.Keep(m_constPluginProperty, plugin, [this](IConstCustom* property, bool listen) {
        CFollowedObjects::ValueChanges<IConstCustom>(&m_pluginPropertyChangedCommand)(property, listen);
        m_followedPlugin = true;
    });
    f.Keep(m_paramMappingProperty, id(m_paramMappingPropertyId), [this](ICustom* property, bool listen) {
        CFollowedObjects::ValueChanges<ICustom>(&m_paramMappingChangedCommand)(property, listen);
        m_followedMapping = true;
    });
    // The rename dialog edits the string itself: it closes before the string goes.
    f.Keep(m_customNameString, id(m_customNameStringId), [this](IString* name, bool listen) {
        CFollowedObjects::ValueChanges<IString>(&m_customNameChangedCommand)(name, listen);
        if (!listen && m_customNameDialog) {
            m_customNameDialog->DestroySystemObject();
            m_customNameDialog.reset();
        }
    });
    f.Keep(m_aliveParam, "alive", constChanges(m_aliveChangedCommand));
    f.Keep(m_trackUndoParam, id(m_trackUndoParamId), changes(m_trackUndoChangedCommand));
    f.Keep(m_bypassParam, id(m_bypassParamId), changes(m_bypassParamChangedCommand));
    f.Keep(m_showEditorParam, id(m_showEditorParamId), changes(m_showEditorChangedCommand));
    f.Keep(m_editorHPositionParam, id(m_editorHPositionParamId), changes(m_editorPositionChangedCommand));
    f.Keep(m_editorVPositionParam, id(m_editorVPositionParamId), changes(m_editorPositionChangedCommand));
    f.KeepAs(m_widget, "velkUI.widget", Lookups::kWidgetInterfaceId, [this](Velk::GUI::IWidget* widget, bool listen) {
        Velk::Core::IEventProvider* root = widget->GetRootChangedEvent();
        Velk::Core::IEventProvider* shown = widget->GetShownChangedEvent();
        if (listen) {
            if (root)
                root->AddListener(&m_widgetWindowChangedCommand);
            if (shown)
                shown->AddListener(&m_widgetShownChangedCommand);
            m_widgetShown = widget->IsShown();
            return;
        }
        if (root)
            root->RemoveListener(&m_widgetWindowChangedCommand);
        if (shown)
            shown->RemoveListener(&m_widgetShownChangedCommand);
        if (m_bypassPollTimer) {
            if (Velk::System::ITimerProvider* timers = WidgetTimers(widget))
                timers->RemoveTimer(m_bypassPollTimer, false);
            m_bypassPollTimer = nullptr;
        }
    });

    f.Keep(m_nameString, id(m_nameStringId));
    f.Keep(m_errorParam, id(m_errorParamId));
    f.Keep(m_loadedParam, id(m_loadedParamId));
    const char* suffixes[3] = {".r", ".g", ".b"};
    for (int c = 0; c < 3; ++c)
        f.Keep(m_colorParams[c], id(m_colorId) + suffixes[c]);
    f.Keep(m_alwaysOnTopParam, id(m_alwaysOnTopParamId));
    f.Keep(m_vstPathString, id(m_vstPathStringId));
    f.Keep(m_messageString, id(m_messageStringId));
    f.Keep(m_midiRoutingProperty, id(m_midiRoutingPropertyId));
    f.Keep(m_sampleRateParam, id(m_sampleRateParamId));
    f.Keep(m_maxBlockSizeParam, id(m_maxBlockSizeParamId));
    f.Keep(m_connectedInputsParam, "dsp.connected_inputs_count");
    f.Keep(m_connectedOutputsParam, "dsp.connected_outputs_count");
    f.Keep(m_inputBussesParam, "dsp.input_busses_count");
    f.Keep(m_outputBussesParam, "dsp.output_busses_count");
    f.Keep(m_zoomParam, "gui.zoom");
    f.KeepAs(m_globalFactory, "global", Lookups::kNamedObjectsFactoryInterfaceId);
    f.KeepAs(m_globalPreferences, "global", Velk::Audio::Plugin::IPreferences::InterfaceId);
    // A mapped control that goes is let go of before it does.
    auto mapped = [this](IParam*, bool listen) {
        if (!listen)
            ReleaseParamMapping();
        m_followedMapping = true;
    };
    for (size_t i = 0; i < m_mappingParams.size() && i < m_mappingParamIds.size(); ++i)
        f.Keep(m_mappingParams[i], id(m_mappingParamIds[i]), mapped);
    for (size_t i = 0; i < m_mappingEnableParams.size() && i < m_mappingEnableParamIds.size(); ++i)
        f.Keep(m_mappingEnableParams[i], id(m_mappingEnableParamIds[i]));
    for (size_t i = 0; i < m_mappingNameStrings.size() && i < m_mappingNameStringIds.size(); ++i)
        f.Keep(m_mappingNameStrings[i], id(m_mappingNameStringIds[i]));
    if (m_extraDataProvider)
        f.Follow(id(m_copyPasteExtraObjectId), [this](Velk::Runtime::IDynamicObject* extra) { SetExtraObject(extra); });
    f.SetChanged([this] { OnFollowedChanged(); });
    f.Start(registry);
}

void CLoadAudioPluginAction::OnFollowedChanged()
{
    if (m_pluginProperty && !m_delayLoadHandler) {
        m_delayLoadHandler =
            std::make_unique<Velk::DataModel::Objects::CCustomPropertyDelayLoadHandler>(m_pluginProperty, m_invoker);
        m_delayLoadHandler->GetEventProvider().AddListener(&m_valueLoadedCommand);
    }
    // The plug-in of a property that went is let go; that of one that came
    // is taken (nothing changes while the same one is held).
    if (m_followedPlugin) {
        m_followedPlugin = false;
        m_followedMapping = false;
        BindPlugin();
    }
    if (m_followedMapping) {
        m_followedMapping = false;
        ApplyOrDeferMapping();
    }
}

void CLoadAudioPluginAction::RegisterListeners()
{
    if (m_constPluginProperty) {
        m_constPluginProperty->GetValueChangedEventProvider().AddListener(&m_pluginPropertyChangedCommand);
        BindPlugin();
    }
    if (m_paramMappingProperty) {
        m_paramMappingProperty->GetValueChangedEventProvider().AddListener(&m_paramMappingChangedCommand);
        ApplyOrDeferMapping();
    }
    Listen(m_customNameString, m_customNameChangedCommand);
    OnCustomNameChanged();
    Listen(m_aliveParam, m_aliveChangedCommand);
    if (m_trackUndoParam) {
        m_trackUndoParam->GetValueChangedEventProvider().AddListener(&m_trackUndoChangedCommand);
        OnTrackUndoParamChanged();
    }
    Listen(m_bypassParam, m_bypassParamChangedCommand);
    Listen(m_showEditorParam, m_showEditorChangedCommand);
    Listen(m_editorHPositionParam, m_editorPositionChangedCommand);
    Listen(m_editorVPositionParam, m_editorPositionChangedCommand);
    if (m_widget) {
        if (Velk::Core::IEventProvider* root = m_widget->GetRootChangedEvent())
            root->AddListener(&m_widgetWindowChangedCommand);
        if (Velk::Core::IEventProvider* shown = m_widget->GetShownChangedEvent())
            shown->AddListener(&m_widgetShownChangedCommand);
        m_widgetShown = m_widget->IsShown();
    }
}

void CLoadAudioPluginAction::UnregisterListeners()
{
    if (m_widget) {
        if (Velk::Core::IEventProvider* root = m_widget->GetRootChangedEvent())
            root->RemoveListener(&m_widgetWindowChangedCommand);
        if (Velk::Core::IEventProvider* shown = m_widget->GetShownChangedEvent())
            shown->RemoveListener(&m_widgetShownChangedCommand);
    }
    if (m_saveDialogAction)
        m_saveDialogAction->Disconnect();
    if (m_loadAction)
        m_loadAction->Disconnect();
    m_extraDataProvider.reset();
    m_extraDataReceiver.reset();
    StopListening(m_constPluginProperty, m_pluginPropertyChangedCommand);
    StopListening(m_paramMappingProperty, m_paramMappingChangedCommand);
    StopListening(m_customNameString, m_customNameChangedCommand);
    StopListening(m_trackUndoParam, m_trackUndoChangedCommand);
    StopListening(m_bypassParam, m_bypassParamChangedCommand);
    StopListening(m_showEditorParam, m_showEditorChangedCommand);
    StopListening(m_editorHPositionParam, m_editorPositionChangedCommand);
    StopListening(m_editorVPositionParam, m_editorPositionChangedCommand);
    StopListening(m_aliveParam, m_aliveChangedCommand);
    if (m_delayLoadHandler) {
        m_delayLoadHandler->GetEventProvider().RemoveListener(&m_valueLoadedCommand);
        m_delayLoadHandler.reset();
    }
}

void CLoadAudioPluginAction::Disconnect()
{
    m_followed.Stop();
    UnregisterListeners();
    m_customNameDialog.reset();
    CloseEditorWindow();
    ReleasePlugin();
    m_pluginProperty = nullptr;
    m_constPluginProperty = nullptr;
    m_nameString = m_customNameString = m_vstPathString = m_messageString = nullptr;
    m_errorParam = m_loadedParam = m_bypassParam = m_showEditorParam = nullptr;
    m_editorHPositionParam = m_editorVPositionParam = m_trackUndoParam = nullptr;
    m_alwaysOnTopParam = nullptr;
    m_colorParams[0] = m_colorParams[1] = m_colorParams[2] = nullptr;
    m_paramMappingProperty = m_midiRoutingProperty = nullptr;
    m_sampleRateParam = m_maxBlockSizeParam = m_connectedInputsParam = m_connectedOutputsParam = nullptr;
    m_inputBussesParam = m_outputBussesParam = m_aliveParam = m_zoomParam = nullptr;
    m_widget = nullptr;
    m_globalFactory = nullptr;
    m_globalPreferences = nullptr;
    m_invoker = nullptr;
    m_mappingParams.clear();
    m_mappingEnableParams.clear();
    m_mappingNameStrings.clear();
}

// ---------------------------------------------------------------------------
// Binding the hosted plug-in

IAudioPluginPropertyValue* CLoadAudioPluginAction::GetPropertyValue() const
{
    if (!m_constPluginProperty)
        return nullptr;
    const IDynamicPropertyValue& value = m_constPluginProperty->GetValue();
    return static_cast<IAudioPluginPropertyValue*>(
        const_cast<IDynamicPropertyValue&>(value).GetInterface(IAudioPluginPropertyValue::InterfaceId));
}

bool CLoadAudioPluginAction::IsValueLoading() const
{
    if (!m_constPluginProperty)
        return false;
    const IDynamicPropertyValue& value = m_constPluginProperty->GetValue();
    const auto* delayed = static_cast<const Velk::DataModel::Objects::IDelayedLoadValue*>(
        value.GetConstInterface(Velk::DataModel::Objects::IDelayedLoadValue::InterfaceId));
    return delayed && delayed->IsLoading();
}

IAudioPlugin* CLoadAudioPluginAction::GetPluginInstance() const
{
    return m_holder ? m_holder->GetItem() : nullptr;
}

Velk::Audio::Plugin::IAudioProcessor* CLoadAudioPluginAction::GetProcessor() const
{
    IAudioPlugin* plugin = GetPluginInstance();
    return plugin ? plugin->GetProcessor() : nullptr;
}

void CLoadAudioPluginAction::OnPluginPropertyChanged()
{
    BindPlugin();
}

void CLoadAudioPluginAction::BindPlugin()
{
    const bool showEditor = IsEditorShown();
    IAudioPluginPropertyValue* value = GetPropertyValue();
    CPluginHolder* holder = value ? value->GetPlugin() : nullptr;
    if (holder && holder == m_holder)
        return;
    m_messageBuffer = "";
    if (m_holder) {
        if (!holder) {
            CloseEditorWindow();
            SetParamInCapture(m_editorHPositionParam, kNoPosition);
            SetParamInCapture(m_editorVPositionParam, kNoPosition);
            if (m_showEditorParam) {
                m_followShowEditor = false;
                SetParamInCapture(m_showEditorParam, 0.0);
                m_followShowEditor = true;
            }
        } else if (m_editorWindow) {
            m_editorWindow->SetEditor(nullptr, nullptr, nullptr, false);
        }
        ReleasePlugin();
    }
    m_holder = holder;
    if (m_holder)
        m_holder->AddRef();

    if (Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor()) {
        if (Velk::Audio::Plugin::IPluginParams* params = processor->GetParams()) {
            for (int32_t i = 0; i < params->GetCount(); ++i) {
                IPluginParam* p = params->GetAt(i);
                if (!p)
                    continue;
                p->GetBeginCaptureEventProvider().AddListener(&m_paramCaptureBegunCommand);
                if (Velk::DataModel::IsPersistent(&p->GetInfo()))
                    p->GetValueChangedEventProvider().AddListener(&m_paramValueChangedCommand);
                p->GetEndCaptureEventProvider().AddListener(&m_paramCaptureEndedCommand);
            }
        }
        SetParamInCapture(m_errorParam, 0.0);
        if (m_bypassParam && IsAlive())
            SetParamInCapture(m_bypassParam, processor->IsBypassed() ? 1.0 : 0.0);
        if (Velk::Core::IEventProvider* bypass = processor->GetBypassEvents()) {
            bypass->AddListener(&m_processorBypassChangedCommand);
        } else if (m_widget && m_bypassParam && !m_bypassPollTimer) {
            if (Velk::System::ITimerProvider* timers = WidgetTimers(m_widget)) {
                m_bypassPollTimer = &m_bypassPollCommand;
                timers->AddTimer(100, m_bypassPollTimer);
            }
        }
        if (m_learningFlag)
            StartLearning();
        ApplyOrDeferMapping();
    } else {
        SetParamInCapture(m_errorParam, value && !IsValueLoading() ? 1.0 : 0.0);
    }
    OnCustomNameChanged();
    SetParamInCapture(m_loadedParam, GetPluginInstance() ? 1.0 : 0.0);
    if (GetPluginInstance()) {
        if (showEditor && m_widget)
            ShowEditor();
        else if (m_editorWindow)
            m_editorWindow->Show(false);
    }
}

void CLoadAudioPluginAction::ReleasePlugin()
{
    m_learningFlag = false;
    StopLearning();
    ReleaseParamMapping();
    if (m_editorWindow && m_genericEditor)
        m_editorWindow->SetEditor(nullptr, nullptr, nullptr, false);
    m_genericEditor.reset();
    m_ownEditorFailed = false;
    if (Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor()) {
        if (Velk::Audio::Plugin::IPluginParams* params = processor->GetParams()) {
            for (int32_t i = 0; i < params->GetCount(); ++i) {
                IPluginParam* p = params->GetAt(i);
                if (!p)
                    continue;
                p->GetBeginCaptureEventProvider().RemoveListener(&m_paramCaptureBegunCommand);
                p->GetValueChangedEventProvider().RemoveListener(&m_paramValueChangedCommand);
                p->GetEndCaptureEventProvider().RemoveListener(&m_paramCaptureEndedCommand);
            }
        }
        if (Velk::Core::IEventProvider* bypass = processor->GetBypassEvents())
            bypass->RemoveListener(&m_processorBypassChangedCommand);
    }
    if (m_bypassPollTimer) {
        if (m_widget)
            if (Velk::System::ITimerProvider* timers = WidgetTimers(m_widget))
                timers->RemoveTimer(m_bypassPollTimer, false);
        m_bypassPollTimer = nullptr;
    }
    if (m_holder) {
        m_holder->Release();
        m_holder = nullptr;
    }
    Velk::Core::CScopedLock lock(m_counterSection);
    m_captureCounter = 0;
    m_changedDuringCapture = false;
}

// ---------------------------------------------------------------------------
// Bypass

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    if (Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor())
        processor->SetBypass(m_bypassParam->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnProcessorBypassChanged()
{
    RunOnGUIThread(kPostedBypassReadBack);
}

void CLoadAudioPluginAction::ReadBackBypass()
{
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    if (!m_bypassParam || !IsAlive() || !processor)
        return;
    const double bypassed = processor->IsBypassed() ? 1.0 : 0.0;
    if (m_bypassParam->GetValue() != bypassed)
        SetParamInCapture(m_bypassParam, bypassed);
}

void CLoadAudioPluginAction::PollBypass()
{
    ReadBackBypass();
}

// ---------------------------------------------------------------------------
// Undo tracking

void CLoadAudioPluginAction::RunOnGUIThread(EPosted work)
{
    if (!m_invoker || m_invoker->IsInvokerThread())
        RunPosted(work);
    else
        m_invoker->Post(&m_postTarget->calls[work], false);
}

void CLoadAudioPluginAction::RunPosted(EPosted work)
{
    switch (work) {
    case kPostedBypassReadBack: ReadBackBypass(); break;
    case kPostedStateChange: RunStateChangeCommand(); break;
    case kPostedEndOfGesture: SignalEndOfGesture(); break;
    default: break;
    }
}

void CLoadAudioPluginAction::OnPluginParamCaptureBegun()
{
    Velk::Core::CScopedLock lock(m_counterSection);
    ++m_captureCounter;
}

void CLoadAudioPluginAction::OnPluginParamValueChanged()
{
    {
        Velk::Core::CScopedLock lock(m_counterSection);
        if (m_changedDuringCapture)
            return;
        m_changedDuringCapture = true;
    }
    RunOnGUIThread(kPostedStateChange);
}

void CLoadAudioPluginAction::OnPluginParamCaptureEnded()
{
    bool signal = false;
    {
        Velk::Core::CScopedLock lock(m_counterSection);
        if (m_captureCounter > 0)
            --m_captureCounter;
        signal = m_captureCounter == 0 && m_invoker && m_trackUndo;
        // Untracked, the gesture ends here: the next one signals its first
        // change again.
        if (m_captureCounter == 0 && !m_trackUndo)
            m_changedDuringCapture = false;
    }
    if (signal)
        RunOnGUIThread(kPostedEndOfGesture);
}

void CLoadAudioPluginAction::RunStateChangeCommand()
{
    if (m_stateChangeCommand)
        m_stateChangeCommand->Execute();
}

void CLoadAudioPluginAction::SignalEndOfGesture()
{
    bool record = false;
    {
        Velk::Core::CScopedLock lock(m_counterSection);
        if (!m_trackUndo)
            return;
        record = m_captureCounter == 0 && m_changedDuringCapture;
        m_changedDuringCapture = false;
    }
    if (!record || !m_stateChangeCommand)
        return;
    if (m_guiLock)
        m_guiLock->Lock();
    m_stateChangeCommand->Execute();
    if (m_guiLock)
        m_guiLock->Unlock();
}

void CLoadAudioPluginAction::OnTrackUndoParamChanged()
{
    if (!m_trackUndoParam)
        return;
    Velk::Core::CScopedLock lock(m_counterSection);
    m_trackUndo = m_trackUndoParam->GetValue() != 0.0;
}

void CLoadAudioPluginAction::ToggleUndoTracking()
{
    bool on = false;
    {
        Velk::Core::CScopedLock lock(m_counterSection);
        m_trackUndo = !m_trackUndo;
        on = m_trackUndo;
    }
    SetParamInCapture(m_trackUndoParam, on ? 1.0 : 0.0);
}

bool CLoadAudioPluginAction::IsUndoTracked() const
{
    Velk::Core::CScopedLock lock(m_counterSection);
    return m_trackUndo;
}

int32_t CLoadAudioPluginAction::GetCaptureCounter() const
{
    Velk::Core::CScopedLock lock(m_counterSection);
    return m_captureCounter;
}

// ---------------------------------------------------------------------------
// Small helpers

void CLoadAudioPluginAction::SetParamInCapture(IParam* param, double value)
{
    if (!param)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

void CLoadAudioPluginAction::SetStringInCapture(IString* string, const char* text)
{
    if (!string)
        return;
    string->BeginCapture();
    string->SetValue(text ? text : "");
    string->EndCapture();
}

void CLoadAudioPluginAction::SetMessage(const char* text)
{
    m_messageBuffer = text ? text : "";
    SetStringInCapture(m_messageString, m_messageBuffer.GetString());
}

bool CLoadAudioPluginAction::IsAlive() const
{
    return !m_aliveParam || m_aliveParam->GetValue() != 0.0;
}

} // namespace Velk::Audio::PluginHost
