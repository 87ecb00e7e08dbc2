#pragma once

// The VST3 side's own classes: they live beside the SDK's and, like them,
// are not exported.
#include "audio/dsp/delay/CMultiChannelDelay.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/core/CEditorSize.h"
#include "audio/pluginhost/core/CHostParamBase.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/core/PrefaultedMemory.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "audio/pluginhost/vst3/VST3Sdk.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/serialization/CMemDataObject.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Velk::GUI {
class CMainThreadInvoker;
}
namespace Velk::System {
class CMessageLoop;
class IThreadInvoker;
} // namespace Velk::System

#pragma GCC visibility push(hidden)

namespace Velk::Audio::VST3Host {

using namespace Steinberg;

// An interface object that lives inside its owner: reference counts do nothing.
#define VELK_VST3_EMBEDDED_UNKNOWN                                                                                    \
    uint32 PLUGIN_API addRef() override { return 1; }                                                                  \
    uint32 PLUGIN_API release() override { return 1; }

class CEventList : public Vst::IEventList
{
public:
    explicit CEventList(int32 capacity) : m_events(size_t(capacity)) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VELK_VST3_EMBEDDED_UNKNOWN
    int32 PLUGIN_API getEventCount() override { return m_count; }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent(Vst::Event& e) override;
    void Clear() { m_count = 0; }

private:
    std::vector<Vst::Event, PluginHost::TPrefaultedAllocator<Vst::Event>> m_events;
    int32 m_count = 0;
};

class CParamValueQueue : public Vst::IParamValueQueue
{
public:
    static constexpr int32 kCapacity = 128;
    CParamValueQueue() { m_points.reserve(kCapacity); }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VELK_VST3_EMBEDDED_UNKNOWN
    Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    int32 PLUGIN_API getPointCount() override { return int32(m_points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override;
    void Reset(Vst::ParamID id)
    {
        m_id = id;
        m_points.clear();
    }

private:
    Vst::ParamID m_id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> m_points;
};

class CParameterChanges : public Vst::IParameterChanges
{
public:
    explicit CParameterChanges(int32 capacity) : m_queues(size_t(std::max(capacity, 1))) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VELK_VST3_EMBEDDED_UNKNOWN
    int32 PLUGIN_API getParameterCount() override { return m_count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override;
    void Clear() { m_count = 0; }

private:
    std::vector<CParamValueQueue> m_queues;
    int32 m_count = 0;
};

// Framework MIDI into VST3 events: system-exclusive messages are assembled
// into data events from a pool of buffers made up front.
class CVST3MIDITarget
{
public:
    static constexpr int kSysExBuffers = 64;
    static constexpr size_t kSysExBufferSize = 4096;
    static constexpr size_t kMaxSysExSize = 1 << 20;

    explicit CVST3MIDITarget(CEventList& list);
    // A system-exclusive piece; true when it was taken.
    bool ReceiveSysEx(const Velk::Audio::MIDI::IConstMIDIEvent& event, int32 sampleOffset);
    // After a process call: an open message keeps its buffer, the others go.
    void EndCall();
    int GetBuffersInUse() const { return m_inUse; }

private:
    CEventList& m_list;
    std::vector<std::vector<uint8>> m_buffers;
    int m_inUse = 0;
    bool m_open = false;
};

class CVST3HostParamsAdapter;

class CVST3ParamInfoAdapter : public virtual Velk::DataModel::Objects::IConstParamInfo,
                              public virtual Velk::DataModel::Objects::IParamValueToText
{
public:
    explicit CVST3ParamInfoAdapter(const class CVST3HostParamAdapter& owner);
    ~CVST3ParamInfoAdapter() override;
    const char* GetName() const override;
    const char* GetComment() const override { return ""; }
    const Velk::Runtime::IClonableNamedObjectsFactory* GetMetaDataFactory() const override { return nullptr; }
    Velk::Core::IEventProvider* GetEventProvider() const override { return &m_changed; }
    int GetType() const override;
    const char* GetUnit() const override;
    Velk::DataModel::Objects::IParamValueToText* GetValueToText() const override
    {
        return const_cast<CVST3ParamInfoAdapter*>(this);
    }
    Velk::DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override;
    double GetMin() const override;
    double GetDefault() const override;
    double GetMax() const override;
    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(m_owner); }

private:
    const CVST3HostParamAdapter& m_owner;
    mutable Velk::Core::CEventProvider m_changed;
    // Lent to callers, as every parameter description lends its mapper.
    std::unique_ptr<Velk::DataModel::Objects::IParamPositionMapper> m_mapper;
};

// One parameter of a VST3 controller; its framework value is the plain value.
class CVST3HostParamAdapter : public PluginHost::CHostParamBase
{
public:
    CVST3HostParamAdapter(int32 index, Vst::IEditController* controller, double* current);
    ~CVST3HostParamAdapter() override;

    double GetValue() const override;
    void SetValue(double value) override;
    void BeginCapture() override { NotifyBeginCapture(); }
    void EndCapture() override { NotifyEndCapture(); }
    const Velk::DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void SetValueFromText(const char* text) override;

    void SetProcessorValue(double plain);
    void NotifyEdited();
    // Hands a deferred value to the controller (GUI thread).
    void FlushToController();
    void Detach();
    void SetNotifier(Velk::Audio::Plugin::IThreadUpdateNotifier* notifier) { m_notifier = notifier; }

    Vst::IEditController* GetController() const { return m_controller; }
    const Vst::ParameterInfo& GetParameterInfo() const { return m_parameterInfo; }
    const std::string& GetNameText() const { return m_name; }
    const std::string& GetUnitText() const { return m_unit; }
    double ToPlain(double normalized) const;
    double ToNormalized(double plain) const;

private:
    void Store(double normalized, bool notify, bool compare);

    int32 m_index;
    Vst::IEditController* m_controller;
    Vst::ParameterInfo m_parameterInfo {};
    std::string m_name;
    std::string m_unit;
    double* m_current;
    Velk::Audio::Plugin::IThreadUpdateNotifier* m_notifier = nullptr;
    std::atomic<int> m_dirty {0};
    std::atomic<int> m_notifying {0};
    CVST3ParamInfoAdapter m_info;
};

class CVST3HostParamsAdapter : public Velk::Audio::Plugin::IPluginParams
{
public:
    explicit CVST3HostParamsAdapter(Vst::IEditController* controller);
    ~CVST3HostParamsAdapter() override;

    int32_t GetCount() const override { return m_exposed; }
    const Velk::Audio::Plugin::IPluginParam* GetAt(int32_t index) const override { return m_params[size_t(index)].get(); }
    Velk::Audio::Plugin::IPluginParam* GetAt(int32_t index) override { return m_params[size_t(index)].get(); }

    int32 GetTotalCount() const { return int32(m_params.size()); }
    CVST3HostParamAdapter* GetAdapter(int32 index)
    {
        return index >= 0 && size_t(index) < m_params.size() ? m_params[size_t(index)].get() : nullptr;
    }
    int32 IndexOfAutomatableId(Vst::ParamID id) const;
    int32 IndexOfId(Vst::ParamID id) const;
    Vst::ParamID GetId(int32 index) const { return m_ids[size_t(index)]; }
    double GetCurrent(int32 index) const { return m_current[size_t(index)]; }
    void SetEditedValue(Vst::ParamID id, double normalized);
    void Refresh();
    void Detach();
    void SetNotifier(Velk::Audio::Plugin::IThreadUpdateNotifier* notifier);

private:
    Vst::IEditController* m_controller;
    std::vector<std::unique_ptr<CVST3HostParamAdapter>> m_params;
    std::vector<double> m_current;
    std::vector<Vst::ParamID> m_ids;
    std::map<Vst::ParamID, int32> m_all;
    std::map<Vst::ParamID, int32> m_automatable;
    int32 m_exposed = 0;
};

// Drives the audio processor part of a VST3 plug-in.
class CVST3AudioProcessor : public Velk::Audio::Plugin::IAudioProcessor, public Velk::Audio::Plugin::IThreadUpdateNotifier
{
public:
    CVST3AudioProcessor(Vst::IAudioProcessor* processor, Vst::IComponent* component, Vst::IEditController* controller);
    ~CVST3AudioProcessor() override;

    const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override;
    int32_t GetTailSize() const override;
    int32_t GetLatency() const override;
    void Initialize(double sampleRate, const Velk::Audio::Plugin::CProcessorSetup& setup) override;
    void Start() override;
    void Process(const Velk::Audio::Plugin::CProcessBlock& block) override;
    void Reset() override {}
    void Stop() override;
    void SetBypass(bool bypassed) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    Velk::Core::IEventProvider* GetBypassEvents() override { return &m_bypassEvents; }
    const Velk::Audio::Plugin::IPluginParams* GetParams() const override { return &m_params; }
    Velk::Audio::Plugin::IPluginParams* GetParams() override { return &m_params; }
    const Velk::Audio::Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Velk::Audio::Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t index, double value) override;

    bool IsUpdateThread() const override { return std::this_thread::get_id() == m_guiThread; }
    void NotifyUpdate() override { m_updatePending.store(1); }
    // Any thread (the plug-in's restart with a latency change): the latency is
    // asked again at the next GetLatency on the GUI thread.
    void NoteLatencyChanged() { m_latencyChanged.store(true); }

    CVST3HostParamsAdapter& GetParamsAdapter() { return m_params; }
    void Teardown();
    // The idle and update ticks (run by the shared message loop).
    void IdleTick();
    void UpdateTick();

private:
    struct CBusRecord
    {
        bool active = false;
        Vst::SpeakerArrangement arrangement = 0;
    };
    using CActivation = std::vector<CBusRecord>;

    int32_t AskLatency() const { return m_processor ? int32_t(m_processor->getLatencySamples()) : 0; }
    void DiscoverConfigurations();
    bool AddConfiguration(int32 inputBuses, int32 outputBuses, const CActivation& record);
    bool BuildInputChanges();
    void ZeroLengthCall(const Velk::Audio::DSP::ITransportInfo* transport, bool idle);
    void BuildContext(Vst::ProcessContext& context, const Velk::Audio::DSP::ITransportInfo* transport) const;
    void OnBypassParam();
    void GUIRefresh();
    void ConvertInput(const Velk::Audio::MIDI::IConstMIDIEvent& e, int32 offset, bool& paramsAdded);
    void SendOutputEvents(Velk::Audio::MIDI::IMIDITarget* target);
    void ApplyOutputChanges();

    CVST3HostParamsAdapter m_params;
    Velk::Audio::DSP::CProcessInfo m_processInfo;
    const Velk::Audio::DSP::IIOConfiguration* m_selected = nullptr;
    std::vector<CActivation> m_activations;
    Vst::IAudioProcessor* m_processor;
    Vst::IComponent* m_component;
    Vst::IEditController* m_controller;
    Vst::IMidiMapping* m_midiMapping = nullptr;
    int32 m_audioIn = 0, m_audioOut = 0, m_eventIn = 0, m_eventOut = 0;
    std::vector<Vst::AudioBusBuffers> m_inBuffers, m_outBuffers, m_silentIn, m_silentOut;
    std::vector<std::vector<float*>> m_inPointers, m_outPointers, m_silentInPointers, m_silentOutPointers;
    std::vector<Vst::SpeakerArrangement> m_inArrangements, m_outArrangements;
    int32 m_totalIn = 0, m_totalOut = 0;
    int32 m_maxBlock = 0;
    double m_sampleRate = 44100.0;
    int32 m_processMode = 0;
    std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_scratchIn, m_scratchOut;
    Velk::Audio::DSP::CMultiChannelDelay m_delays;
    CEventList m_eventsIn {4096}, m_eventsOut {4096};
    CParameterChanges m_changesIn, m_changesOut;
    std::vector<double> m_lastSent;
    int32 m_programChange[16];
    int32 m_bypassIndex = -1;
    std::atomic<bool> m_bypassed {false};
    bool m_bypassGuard = false;
    // The plug-in is asked for its latency on the GUI thread only (set-up,
    // or after it said the latency changed); the audio thread reads the copy.
    mutable std::atomic<int32_t> m_latency {0};
    mutable std::atomic<bool> m_latencyChanged {false};
    Velk::Core::CEventProvider m_bypassEvents;
    bool m_processing = false;
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> m_processLock;
    std::atomic<bool> m_processingActive {false};
    std::atomic<bool> m_processedSinceTick {false};
    int m_tickCounter = 0;
    std::atomic<bool> m_initialized {false};
    std::atomic<int> m_updatePending {0};
    std::atomic<int> m_refreshPosted {0};
    std::thread::id m_guiThread;
    // Bound to the thread that made the processor: parameter values set on
    // other threads reach the controller there.
    std::unique_ptr<Velk::GUI::CMainThreadInvoker> m_invoker;
    Velk::System::CMessageLoop* m_loop = nullptr;
    Velk::Core::TCommand<CVST3AudioProcessor> m_idleCommand {this, &CVST3AudioProcessor::IdleTick};
    Velk::Core::TCommand<CVST3AudioProcessor> m_updateCommand {this, &CVST3AudioProcessor::UpdateTick};
    Velk::Core::TCommand<CVST3AudioProcessor> m_bypassCommand {this, &CVST3AudioProcessor::OnBypassParam};
    Velk::Core::TCommand<CVST3AudioProcessor> m_refreshCommand {this, &CVST3AudioProcessor::GUIRefresh};
    CVST3MIDITarget m_midiTarget {m_eventsIn};
    int32 m_eventCursor = 0;
};

// The run loop an X11 view's frame offers: descriptor handlers and timers,
// called on the GUI thread through the stand-in's timers of the host window.
class CVST3RunLoop : public FObject, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override;

    // Timers run while a window carries them (null: held until one does).
    void Attach(HWND window);
    void Detach();

    OBJ_METHODS(CVST3RunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct CTimer
    {
        Linux::ITimerHandler* handler;
        UINT milliseconds;
        UINT_PTR id;
    };
    static void TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void Start(CTimer& timer);
    void Poll();

    HWND m_window = nullptr;
    std::vector<std::pair<Linux::IEventHandler*, int>> m_handlers;
    std::vector<CTimer> m_timers;
    UINT_PTR m_nextId = 1;
};

class CVST3EditorAdapter : public FObject,
                           public IPlugFrame,
                           public Velk::Audio::Plugin::IPluginEditor,
                           public Velk::Audio::PluginHost::IForeignPluginEditor
{
public:
    explicit CVST3EditorAdapter(IPlugView* view);
    ~CVST3EditorAdapter() override;

    void GetSize(Velk::Core::C2DSize& size) const override { m_size.Get(size); }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return m_size.GetEvents(); }
    bool Open(HWND parent) override;
    void Close() override;
    bool SetScale(double) override { return false; }
    void Idle() override {}

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;
    void Detach();
    // A view that takes no stand-in window wants a real X window.
    bool IsForeign() const override;

    OBJ_METHODS(CVST3EditorAdapter, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    // X11 views find the run loop through their frame.
    if (m_runLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return m_runLoop->queryInterface(iid, obj);
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    void ApplyResize(ViewRect rect);
    void ApplyPendingResize();

    IPlugView* m_view;
    HWND m_parent = nullptr;
    HWND m_foreignHost = nullptr; // the stand-in child standing for the X child
    CVST3RunLoop* m_runLoop = nullptr;
    PluginHost::CEditorSize m_size;
    Velk::Core::TCommand<CVST3EditorAdapter> m_applyPending {this, &CVST3EditorAdapter::ApplyPendingResize};
    PluginHost::CEditorResizeRequests m_requests {m_applyPending};
};

class CVST3ComponentHandler : public FObject,
                              public Vst::IComponentHandler,
                              public Vst::IUnitHandler,
                              public Vst::IComponentHandler2
{
public:
    CVST3ComponentHandler(CVST3HostParamsAdapter* params, CVST3AudioProcessor* processor)
        : m_params(params), m_processor(processor)
    {
    }
    tresult PLUGIN_API beginEdit(Vst::ParamID id) override;
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override;
    tresult PLUGIN_API endEdit(Vst::ParamID id) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;
    tresult PLUGIN_API notifyUnitSelection(Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(Vst::ProgramListID, int32) override { return kResultOk; }
    tresult PLUGIN_API setDirty(TBool) override { return kResultOk; }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return kNotImplemented; }
    tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
    tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }
    void Forget()
    {
        m_params = nullptr;
        m_processor = nullptr;
    }

    OBJ_METHODS(CVST3ComponentHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst::IComponentHandler)
    DEF_INTERFACE(Vst::IUnitHandler)
    DEF_INTERFACE(Vst::IComponentHandler2)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    CVST3HostParamsAdapter* m_params;
    CVST3AudioProcessor* m_processor;
};

class CVST3HostApplication : public Vst::HostApplication
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) override;
};

class CVST3PresetFile : public Velk::System::IFileLoader, public Velk::System::IFileSaver
{
public:
    CVST3PresetFile(const FUID& classId, Vst::IComponent* component, Vst::IEditController* controller);
    const char* GetFileFilter() const override { return "*.vstpreset"; }
    const char* GetDefaultFolder() const override { return m_folder.c_str(); }
    bool LoadFile(const char* path) override;
    bool SaveFile(const char* path) override;
    void Forget()
    {
        m_component = nullptr;
        m_controller = nullptr;
    }

private:
    FUID m_classId;
    Vst::IComponent* m_component;
    Vst::IEditController* m_controller;
    std::string m_folder;
};

class CVST3Preset : public Velk::Audio::Plugin::IHostedPreset
{
public:
    const char* GetName() override { return name.c_str(); }
    void Apply() override;

    Vst::ParamID paramId = Vst::ParamID(-1);
    bool hasParam = false;
    double normalized = 0.0;
    Vst::IEditController* controller = nullptr;
    Vst::IComponentHandler* handler = nullptr;
    std::string name;
};

class CVST3PluginAdapter : public Velk::Audio::Plugin::IAudioPlugin
{
public:
    CVST3PluginAdapter(Vst::IComponent* component, Vst::IAudioProcessor* processor, Vst::IEditController* controller,
                       CVST3HostApplication* host, const FUID& classId, HMODULE module,
                       const Velk::Audio::DSP::CFilterProductInfo& info);
    ~CVST3PluginAdapter() override;

    const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    Velk::Audio::Plugin::IAudioProcessor* GetProcessor() override { return m_processor.get(); }
    Velk::Audio::Plugin::IPluginEditor* GetEditor() override { return m_editor; }
    const Velk::Audio::Plugin::IPresets* GetPresets() const override { return &m_presetsView; }
    Velk::System::IFileLoader* GetPresetLoader() override { return &m_presetFile; }
    Velk::System::IFileSaver* GetPresetSaver() override { return &m_presetFile; }
    Velk::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    const FUID& GetClassId() const { return m_classId; }
    CVST3AudioProcessor& GetVST3Processor() { return *m_processor; }

private:
    class CPresetsView : public Velk::Audio::Plugin::IPresets
    {
    public:
        explicit CPresetsView(const CVST3PluginAdapter& owner) : m_owner(owner) {}
        int32_t GetCount() const override { return int32_t(m_owner.m_presets.size()); }
        const Velk::Audio::Plugin::IHostedPreset* GetAt(int32_t i) const override { return &m_owner.m_presets[size_t(i)]; }

    private:
        const CVST3PluginAdapter& m_owner;
    };

    void BuildPresets();

    Velk::Audio::DSP::CFilterProductInfo m_productInfo;
    HMODULE m_module;
    Vst::IComponent* m_component;
    Vst::IEditController* m_controller;
    CVST3HostApplication* m_host;
    std::unique_ptr<CVST3AudioProcessor> m_processor;
    CVST3EditorAdapter* m_editor = nullptr;
    CVST3ComponentHandler* m_handler = nullptr;
    FUID m_classId;
    std::vector<CVST3Preset> m_presets;
    CPresetsView m_presetsView {*this};
    CVST3PresetFile m_presetFile;
};

} // namespace Velk::Audio::VST3Host

#pragma GCC visibility pop
