#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/CAudioPluginModel.h"

#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/core/IOConfigurationQueries.h"
#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "audio/plugin/core/CInputMIDICCSetting.h"
#include "audio/plugin/core/IStagedStatePart.h"
#include "audio/plugin/core/PluginFiles.h"
#include "audio/plugin/info/ProductIdentity.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/CCharString.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/XmlNames.h"
#include "datamodel/objects/CParamInfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace Velk::Audio::Plugin {

using Velk::DataModel::Objects::CMTCaptureParam;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

namespace {

const char* const kTriggerKeys[4] = {"nextPreset", "previousPreset", "nextBank", "previousBank"};

// A parameter of the core: a host's set is a call of ours, so a host's
// callback inside it that deletes the core finishes after it.
class CDoorParam : public CMTCaptureParam
{
public:
    explicit CDoorParam(CHostDoor& door) : m_door(door) {}
    void SetValue(double value) override
    {
        const CHostDoor::CCall call(m_door);
        CMTCaptureParam::SetValue(value);
    }
    void SetValueFromText(const char* text) override
    {
        const CHostDoor::CCall call(m_door);
        CMTCaptureParam::SetValueFromText(text);
    }
    void BeginCapture() override
    {
        const CHostDoor::CCall call(m_door);
        CMTCaptureParam::BeginCapture();
    }
    void EndCapture() override
    {
        const CHostDoor::CCall call(m_door);
        CMTCaptureParam::EndCapture();
    }

private:
    CHostDoor& m_door;
};

CMTCaptureParam* MakeParam(CHostDoor& door, const Velk::DataModel::Objects::IConstParamInfo* info)
{
    auto* param = new CDoorParam(door);
    if (info)
        param->GetWritableInfo().CopyFrom(info);
    param->SetValue(param->GetInfo().GetDefault());
    return param;
}

const char* ContextOf(const Velk::Containers::IConstNamedAttributes* attributes)
{
    const char* context = attributes ? attributes->GetValue("ApplicativeContext") : nullptr;
    return context ? context : "";
}

// Writes an object through a function.
template <class F>
class CWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CWriter(F f) : m_f(f) {}
    bool SerializeTo(IWriteDataStream& stream) const override { return m_f(stream); }

private:
    F m_f;
};
template <class F>
class CReader : public Velk::Serialization::IDeSerialize
{
public:
    explicit CReader(F f) : m_f(f) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override { return m_f(stream); }

private:
    F m_f;
};
template <class F>
bool WriteWith(IWriteDataStream& stream, const char* key, F f)
{
    return stream.WriteObject(key, CWriter<F>(f));
}
template <class F>
bool ReadWith(const IReadDataStream& stream, const char* key, F f)
{
    CReader<F> reader(f);
    return stream.ReadObject(key, reader);
}

// Only text the state can be written with again: a state that loads must
// save (files written before control characters were refused still parse).
bool ReadText(const IReadDataStream& stream, const char* key, std::string& text)
{
    char* read = nullptr;
    if (!stream.ReadString(key, &read))
        return false;
    const bool ok = Velk::Serialization::IsXmlText(read);
    text = read && ok ? read : "";
    delete[] read;
    return ok;
}

// Through the setters, so that whoever watches a setting hears of a change.
void Apply(IMIDICCSetting& target, const IMIDICCSetting& source)
{
    target.SetType(source.GetType());
    target.SetChannel(source.GetChannel());
    target.SetMIDIEnabled(source.IsMIDIEnabled());
    target.SetAutomationEnabled(source.IsAutomationEnabled());
    target.SetNumber(source.GetNumber());
    target.SetCurve(source.GetCurve());
    target.SetMax(source.GetMax());
    target.SetMin(source.GetMin());
}

void Apply(IMIDIActionTriggerSetting& target, const IMIDIActionTriggerSetting& source)
{
    target.SetType(source.GetType());
    target.SetChannel(source.GetChannel());
    target.SetNumber(source.GetNumber());
    target.SetMIDIEnabled(source.IsMIDIEnabled());
}

} // namespace

struct CAudioPluginInternalsBase::SStagedState
{
    uint64_t generation = 0;
    std::string presetName, presetFile;
    int ioConfig = -1;
    bool useGlobalInput = false, useGlobalOutput = false, cycleInBank = false, feedback = false;
    int programChangeChannel = 0;
    std::vector<double> params;
    std::vector<CMIDICCSetting> inputs, outputs;
    CMIDIActionTriggerSetting triggers[4];
    // The model's part, read and checked, applied with the values; what
    // saves write for it until then (null: the part as it is).
    std::function<void()> applyModel;
    std::shared_ptr<const Velk::Serialization::ISerializable> modelSaved;
    // The window's part, published by the window at once (its generation
    // there), applied last; 0: none staged.
    uint64_t guiGeneration = 0;
};

namespace {

// A restore's control settings as a save writes them: the list as it is,
// with what the restore read in place of each item it has.
class CStagedSettings : public Velk::Containers::IConstVector<IMIDICCSetting>
{
public:
    CStagedSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& live, const std::vector<CMIDICCSetting>& staged)
        : m_live(live)
        , m_staged(staged)
    {
    }
    int32_t GetCount() const override { return m_live.GetCount(); }
    const IMIDICCSetting* GetAt(int32_t index) const override
    {
        return size_t(index) < m_staged.size() ? &m_staged[size_t(index)] : m_live.GetAt(index);
    }

private:
    const Velk::Containers::IConstVector<IMIDICCSetting>& m_live;
    const std::vector<CMIDICCSetting>& m_staged;
};

} // namespace

// Hands a parameter's new value to the next block.
class CAudioPluginInternalsBase::CInputLink : public Velk::Core::ICommand
{
public:
    CInputLink(CAudioPluginInternalsBase& core, int index) : m_core(core), m_index(index) {}
    void Execute() override { m_core.OnInputChanged(m_index); }

private:
    CAudioPluginInternalsBase& m_core;
    int m_index;
};

namespace {

std::vector<std::pair<double, double>> RangesOf(const Velk::Audio::DSP::IConstParamInfos& infos)
{
    std::vector<std::pair<double, double>> ranges;
    for (int i = 0; i < infos.GetCount(); ++i)
        ranges.emplace_back(infos.GetAt(i)->GetMin(), infos.GetAt(i)->GetMax());
    return ranges;
}

} // namespace

CAudioPluginInternalsBase::CAudioPluginInternalsBase(Velk::Audio::DSP::IFilter* filter, double sampleRate,
                                                     int maxBlockSize)
    : m_filter(filter)
    , m_sampleRateValue(sampleRate)
    , m_maxBlockSizeValue(maxBlockSize)
    , m_midi(RangesOf(filter->GetParams()), RangesOf(filter->GetOutputParams()))
    , m_midiInfo("MIDIController")
    , m_selectedIOConfig(filter->GetProcessInfo().GetConfigurations().GetCount())
    , m_useGlobalListener(this, &CAudioPluginInternalsBase::ApplyUseGlobal)
    , m_ioConfigListener(this, &CAudioPluginInternalsBase::ApplyIOConfiguration)
    , m_idleCommand(this, &CAudioPluginInternalsBase::Idle)
    , m_idleTimerCommand(this, &CAudioPluginInternalsBase::Idle)
{
    Velk::Audio::DSP::CFilterInitConfig config;
    config.loadDefaults = true;
    config.blockSize = maxBlockSize;
    m_filter->Init(sampleRate, config);
    InitForFilter(m_pair, *m_filter, 1);
    ComputeSlopeLimits(*m_filter, sampleRate, m_rise, m_fall);
    m_bypass.SetFadeTime(10.0);
    m_bypass.Init(m_filter.get(), sampleRate, maxBlockSize);

    SizeStreams();

    const auto& params = m_filter->GetParams();
    const int count = params.GetCount();
    m_targets.reset(new std::atomic<double>[size_t(count)]);
    m_targetsDirty.reset(new std::atomic<bool>[size_t(count)]);
    m_fromAudio.reset(new std::atomic<double>[size_t(count)]);
    m_fromAudioDirty.reset(new std::atomic<bool>[size_t(count)]);
    for (int i = 0; i < count; ++i) {
        CMTCaptureParam* param = MakeParam(*m_door, params.GetAt(i));
        m_inputParams.Add(param);
        m_targets[size_t(i)] = param->GetValue();
        m_targetsDirty[size_t(i)] = false;
        m_fromAudio[size_t(i)] = 0.0;
        m_fromAudioDirty[size_t(i)] = false;
        m_inputLinks.emplace_back(new CInputLink(*this, i));
        param->GetValueChangedEventProvider().AddListener(m_inputLinks.back().get());
    }
    const auto& outputs = m_filter->GetOutputParams();
    m_outputValues.reset(new std::atomic<double>[size_t(outputs.GetCount())]);
    for (int i = 0; i < outputs.GetCount(); ++i) {
        m_outputParams.Add(MakeParam(*m_door, outputs.GetAt(i)));
        m_outputValues[size_t(i)] = m_outputParams.Item(i).GetValue();
    }
    const auto& privates = m_filter->GetPrivateOutputParams();
    m_privateOutputValues.reset(new std::atomic<double>[size_t(privates.GetCount())]);
    for (int i = 0; i < privates.GetCount(); ++i) {
        m_privateOutputParams.Add(MakeParam(*m_door, privates.GetAt(i)));
        m_privateOutputValues[size_t(i)] = m_privateOutputParams.Item(i).GetValue();
    }

    m_sampleRate.SetValue(sampleRate);
    m_maxBlockSize.SetValue(double(maxBlockSize));
    PublishIOCounts(ReadIOCounts());

    m_settings = std::make_unique<CAudioPluginDefaultSettings>(
        m_dataPath.GetGlobalSettingsPath(), std::string(m_dataPath.GetFactorySkinsFolder()) + "Default.xml",
        RangesOf(params), RangesOf(outputs));
    m_settings->Load();
    m_midi.SetMIDIFeedbackEnabled(m_settings->IsMIDIFeedbackEnabled());
    m_programChangeChannel.SetValue(m_settings->GetProgramChangeChannel());
    const std::string settingsFolder = m_dataPath.GetUserSettingsFolder();
    const std::string userDefault = settingsFolder.empty() ? std::string() : settingsFolder + "Default.preset";
    m_userDefaultPath = userDefault;
    m_presets = std::make_unique<CPresetsManager>(*this, m_dataPath.GetFactoryPresetsFolder(),
                                                  m_dataPath.GetUserPresetsFolder(), userDefault);
    m_useGlobalInput.GetValueChangedEventProvider().AddListener(&m_useGlobalListener);
    m_useGlobalOutput.GetValueChangedEventProvider().AddListener(&m_useGlobalListener);
    m_selectedIOConfig.GetValueChangedEventProvider().AddListener(&m_ioConfigListener);
    FillConnections();
    // The model's state is kept from the start: a state read before the
    // model file is loaded is applied by the load.
    m_pluginModel = std::make_unique<CAudioPluginModel>(m_connections, nullptr, nullptr);
    m_modelState = m_pluginModel.get();
    m_connections.m_PluginModel = m_pluginModel.get();
    m_history = std::make_unique<Velk::Serialization::CIncrementalHistoryManager>(this);
    m_history->SetMaxSnapshots(m_connections.m_Options.MaxUndoSteps);
    m_connections.m_HistoryManager = m_history.get();
    m_guiStateListener.Set(this, &CAudioPluginInternalsBase::OnGUIStateChanged);
    GateHostEvents();
    // A new instance holds the descriptions' defaults, which the factory
    // "Default" preset keeps: it starts as that preset, named and listed.
    const std::string factoryDefault = std::string(m_dataPath.GetFactoryPresetsFolder()) + "Default.preset";
    if (*m_dataPath.GetFactoryPresetsFolder() && Velk::System::PathExists(factoryDefault.c_str()))
        m_presets->SetCurrent(FileTitle(factoryDefault.c_str()).c_str(), factoryDefault.c_str());
    // What the user saved as the default ("Save As User Default") is what a
    // new instance starts as, named as the user default: the name of the
    // preset it was saved from would pass its values off as that preset's.
    if (!userDefault.empty() && Velk::System::PathExists(userDefault.c_str())) {
        if (LoadStateFile(userDefault.c_str(), "Preset"))
            m_presets->SetCurrent(CPresetsManager::kUserDefaultName, userDefault.c_str());
        else
            LogPluginError("the default preset could not be loaded", userDefault.c_str());
    }
}

void CAudioPluginInternalsBase::GateHostEvents()
{
    // Every event a host may listen to goes through the one door.
    const auto gateParam = [this](CMTCaptureParam& param) {
        m_door->Gate(param.GetValueChangedEventProvider());
        m_door->Gate(param.GetSetEventProvider());
        m_door->Gate(param.GetBeginCaptureEventProvider());
        m_door->Gate(param.GetEndCaptureEventProvider());
    };
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        gateParam(m_inputParams.Item(i));
    for (int i = 0; i < m_outputParams.GetCount(); ++i)
        gateParam(m_outputParams.Item(i));
    for (int i = 0; i < m_privateOutputParams.GetCount(); ++i)
        gateParam(m_privateOutputParams.Item(i));
    for (Velk::Core::IEventProvider* events :
         {&m_sampleRate.GetValueChangedEventProvider(), &m_maxBlockSize.GetValueChangedEventProvider(),
          &m_connectedInputs.GetValueChangedEventProvider(), &m_connectedOutputs.GetValueChangedEventProvider(),
          &m_inputBusses.GetValueChangedEventProvider(), &m_outputBusses.GetValueChangedEventProvider(),
          &m_latency.GetValueChangedEventProvider(), &m_selectedIOConfig.GetValueChangedEventProvider(),
          &m_useGlobalInput.GetValueChangedEventProvider(), &m_useGlobalOutput.GetValueChangedEventProvider(),
          &m_cycleInBank.GetValueChangedEventProvider(), &m_programChangeChannel.GetValueChangedEventProvider(),
          &m_presets->GetPresetsChangedEvent(), static_cast<Velk::Core::IEventProvider*>(&m_idleEvents),
          &m_pluginModel->GetChangedEventProviderA(), &m_pluginModel->GetChangedEventProviderB(),
          &m_midi.GetLastMessage().GetChangedEventProvider(), &m_midi.GetLastMessage().GetReceivedEventProvider()})
        m_door->Gate(*events);
    // The control settings, the preset's and the global ones: a host may
    // listen to each (the core's own snapshot listener is told after a lock
    // of ours as well).
    for (int i = 0; i < m_midi.GetInputs().GetCount(); ++i)
        m_door->Gate(m_midi.GetInputs().Item(i).GetChangeEventProvider());
    for (int i = 0; i < m_midi.GetOutputs().GetCount(); ++i)
        m_door->Gate(m_midi.GetOutputs().Item(i).GetChangeEventProvider());
    for (int i = 0; i < 4; ++i)
        m_door->Gate(m_midi.GetTrigger(i).GetChangeEventProvider());
    for (const auto* list : {&m_settings->GetInputCCSettings(), &m_settings->GetOutputCCSettings()})
        for (int i = 0; i < list->GetCount(); ++i)
            m_door->Gate(list->GetAt(i)->GetChangeEventProvider());
}

IPluginGUI* CAudioPluginInternalsBase::CreatePluginGUI()
{
    if (!m_gui) {
        m_gui = std::make_unique<CAudioPluginSkinGUI>(m_door);
        ConnectGUI();
    }
    return m_gui.get();
}

IPluginGUI* CAudioPluginInternalsBase::GetPluginGUI() const
{
    return m_gui.get();
}

void CAudioPluginInternalsBase::ConnectGUI()
{
    m_gui->SetConnections(&m_connections);
    m_gui->GetStateChangedEvents()->AddListener(&m_guiStateListener);
    m_guiState = m_gui.get();
}

void CAudioPluginInternalsBase::operator delete(CAudioPluginInternalsBase* core, std::destroying_delete_t)
{
    // The block as allocated, whatever the class that derives from this one.
    void* const block = dynamic_cast<void*>(core);
    try {
        core->CutHost();
    } catch (...) {
    }
    // The door outlives the core: the waits below are on it.
    const std::shared_ptr<CHostDoor> door = core->m_door;
    const auto finish = [core, block] {
        const auto destroy = [core, block] {
            core->~CAudioPluginInternalsBase();
            ::operator delete(block);
        };
        // The window's objects go on its thread, and this waits for them.
        if (core->m_gui && core->m_gui->QueueDestruction(destroy))
            return;
        destroy();
    };
    // A host's callback inside a call of ours on this thread deletes: the
    // core goes as that outermost call returns to the host.
    if (door->FinishAfterOutermostCall(finish))
        return;
    // Another thread inside a call of ours runs our code only now (the door
    // is shut): it is waited for, so that nothing of the core runs after
    // delete returns and the host may unload the module at once.
    door->WaitForCalls();
    finish();
}

namespace {

// Stops `events` telling anyone. A notification under way on another
// thread holds the provider's lock and no lock of ours: waited for.
void Silence(Velk::Core::IEventProvider& events)
{
    if (auto* shared = dynamic_cast<Velk::System::CMTEventProvider*>(&events))
        shared->EnableNotifications(false);
}

} // namespace

void CAudioPluginInternalsBase::CutHost()
{
    m_hostCut = true;
    m_door->Cut();
    if (m_gui)
        m_gui->CutHost();
    {
        // A restore being applied on another thread is over soon: nothing
        // waits or calls out while the values are set (what they changed is
        // told after, through the door, which is shut now).
        const std::lock_guard<CApplyLock> apply(m_applyLock);
    }
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        Silence(m_inputParams.Item(i).GetValueChangedEventProvider());
    for (int i = 0; i < m_outputParams.GetCount(); ++i)
        Silence(m_outputParams.Item(i).GetValueChangedEventProvider());
    for (int i = 0; i < m_privateOutputParams.GetCount(); ++i)
        Silence(m_privateOutputParams.Item(i).GetValueChangedEventProvider());
    for (Velk::Core::IEventProvider* events :
         {&m_sampleRate.GetValueChangedEventProvider(), &m_maxBlockSize.GetValueChangedEventProvider(),
          &m_connectedInputs.GetValueChangedEventProvider(), &m_connectedOutputs.GetValueChangedEventProvider(),
          &m_inputBusses.GetValueChangedEventProvider(), &m_outputBusses.GetValueChangedEventProvider(),
          &m_latency.GetValueChangedEventProvider(), &m_selectedIOConfig.GetValueChangedEventProvider(),
          &m_useGlobalInput.GetValueChangedEventProvider(), &m_useGlobalOutput.GetValueChangedEventProvider(),
          &m_cycleInBank.GetValueChangedEventProvider(), &m_programChangeChannel.GetValueChangedEventProvider(),
          &m_presets->GetPresetsChangedEvent()})
        Silence(*events);
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    if (m_gui) {
        m_gui->GetStateChangedEvents()->RemoveListener(&m_guiStateListener);
        if (m_guiState == m_gui.get())
            m_guiState = nullptr;
        m_gui->SetConnections(nullptr);
        m_gui.reset();
    }
    m_connections.m_HistoryManager = nullptr;
    SetIdleTimer(nullptr, 0);
    if (m_modelState == m_pluginModel.get())
        m_modelState = nullptr;
    m_connections.m_PluginModel = nullptr;
    m_pluginModel.reset();
    m_useGlobalInput.GetValueChangedEventProvider().RemoveListener(&m_useGlobalListener);
    m_useGlobalOutput.GetValueChangedEventProvider().RemoveListener(&m_useGlobalListener);
    m_selectedIOConfig.GetValueChangedEventProvider().RemoveListener(&m_ioConfigListener);
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        m_inputParams.Item(i).GetValueChangedEventProvider().RemoveListener(m_inputLinks[size_t(i)].get());
}

bool CAudioPluginInternalsBase::LoadPluginModel(Velk::System::ITimerProvider* timers,
                                                Velk::System::IThreadInvoker* invoker)
{
    m_pluginModel->SetThreads(timers, invoker);
    return m_pluginModel->Load(m_dataPath.GetModelFilePath()) && m_pluginModel->GetLoadLog().CountMessages(0) == 0;
}

void CAudioPluginInternalsBase::SizeStreams()
{
    const Velk::Audio::DSP::IIOConfiguration& io = m_filter->GetIOConfiguration();
    m_inViews.assign(size_t(io.GetInputs().GetCount()), Velk::Audio::DSP::CAudioStream());
    m_outViews.assign(size_t(io.GetOutputs().GetCount()), Velk::Audio::DSP::CAudioStream());
    m_inStreams = std::make_unique<Velk::Audio::DSP::CAudioStreams>(m_inViews.data(), int(m_inViews.size()));
    m_outStreams = std::make_unique<Velk::Audio::DSP::CAudioStreams>(m_outViews.data(), int(m_outViews.size()));
    m_silentOutputs = int(m_outViews.size());
}

CAudioPluginInternalsBase::SIOCounts CAudioPluginInternalsBase::ReadIOCounts() const
{
    const Velk::Audio::DSP::IIOConfiguration& io = m_filter->GetIOConfiguration();
    return {io.GetInputs().GetCount(), io.GetOutputs().GetCount(), io.GetInputBuses().GetCount(),
            io.GetOutputBuses().GetCount(), m_filter->GetLatency()};
}

void CAudioPluginInternalsBase::PublishIOCounts(const SIOCounts& counts)
{
    m_connectedInputs.SetValue(counts.inputs);
    m_connectedOutputs.SetValue(counts.outputs);
    m_inputBusses.SetValue(counts.inputBusses);
    m_outputBusses.SetValue(counts.outputBusses);
    m_latency.SetValue(counts.latency);
}

void CAudioPluginInternalsBase::ApplyIOConfiguration()
{
    // Two threads may set the selection at once and both run this: each reads
    // it under the one owner, so the one set up last is the one the core
    // holds and saves. The counts are told once the owner is let go.
    const CHostDoor::CTellAfter told;
    const std::lock_guard owner(m_ioConfigOwner);
    const int index = m_selectedIOConfig.GetValue();
    const Velk::Audio::DSP::IProcessInfo& info = m_filter->GetProcessInfo();
    const int newOutputs = Velk::Audio::DSP::GetIOConfigurationAt(info, index).GetOutputs().GetCount();
    // A block that starts meanwhile silences only outputs both layouts have.
    m_silentOutputs = std::min(int(m_outViews.size()), newOutputs);
    // Waits for the block in progress; the audio thread never waits here.
    for (int idle = kEngineIdle; !m_engineState.compare_exchange_weak(idle, kEngineReconfiguring, std::memory_order_acquire);
         idle = kEngineIdle)
        std::this_thread::yield();
    Velk::Audio::DSP::CFilterInitConfig config;
    config.blockSize = m_maxBlockSizeValue;
    config.ioConfigurationIndex = index;
    m_filter->Init(m_sampleRateValue, config);
    m_bypass.Init(m_filter.get(), m_sampleRateValue, m_maxBlockSizeValue);
    m_bypassed = false;
    InitForFilter(m_pair, *m_filter, 1);
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        m_pair.GetPendingSet().SetParam(i, m_inputParams.Item(i).GetValue());
    m_first = true;
    SizeStreams();
    // Read while the filter is still ours: blocks change what it reports.
    const SIOCounts counts = ReadIOCounts();
    m_engineState.store(kEngineIdle, std::memory_order_release);
    PublishIOCounts(counts);
}

void CAudioPluginInternalsBase::FillConnections()
{
    CGUIConnections& c = m_connections;
    c.m_ProductInfo = Velk::DataModel::Objects::GetProductInfo();
    c.m_ProcessInfo = &m_filter->GetProcessInfo();
    std::strncpy(c.m_PluginFormatName, "App", CGUIConnections::kFormatNameSize - 1);
    c.m_Options.PresetFilesWritable = true;
    c.m_Options.MaxUndoSteps = 128;
    c.m_Options.SkinsEnabled = true;
    c.m_Options.CpuMeterEnabled = false;
    c.m_Options.IOConfigSelectable = true;
    // Numbering 2 means: list the factory root directly when it is the
    // data folder's own "Factory..." folder.
    const std::string data = m_dataPath.GetDataFolder();
    int numbering = c.m_Options.PresetNumbering;
    if (numbering == 2) {
        numbering = 0;
        for (const IPresetFolder* root : {&m_presets->GetFactoryRoot(), &m_presets->GetUserRoot()}) {
            const std::string path = root->GetPath();
            if (!path.empty() && !data.empty() && path.compare(0, data.size(), data) == 0
                && std::strncmp(root->GetName(), "Factory", 7) == 0)
                numbering = 1;
        }
    }
    c.m_Options.PresetNumbering = numbering;
    c.m_SelectedIOConfig = &m_selectedIOConfig;
    c.m_ConnectedInputsCount = &m_connectedInputs;
    c.m_ConnectedOutputsCount = &m_connectedOutputs;
    c.m_InputBussesCount = &m_inputBusses;
    c.m_OutputBussesCount = &m_outputBusses;
    c.m_Latency = &m_latency;
    c.m_InputParams = &m_inputParams;
    c.m_OutputParams = &m_outputParams;
    c.m_PrivateOutputParams = &m_privateOutputParams;
    c.m_PluginState = this;
    c.m_MIDIController = &m_midi;
    c.m_MIDIControllerInfo = &m_midiInfo;
    c.m_DefaultSettings = m_settings.get();
    c.m_UseGlobalInputCCSettings = &m_useGlobalInput;
    c.m_UseGlobalOutputCCSettings = &m_useGlobalOutput;
    c.m_ProgramChangeChannel = &m_programChangeChannel;
    c.m_CycleInBank = &m_cycleInBank;
    c.m_PresetsManager = m_presets.get();
    c.m_DataPath = &m_dataPath;
    c.m_SampleRate = &m_sampleRate;
    c.m_MaxBlockSize = &m_maxBlockSize;
    c.m_IdleCommand = &m_idleCommand;
    c.m_ConnectNotify = this;
}

int CAudioPluginInternalsBase::FindInputParam(const char* name) const
{
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        if (name && std::strcmp(m_inputParams.Item(i).GetInfo().GetName(), name) == 0)
            return i;
    return -1;
}

void CAudioPluginInternalsBase::OnInputChanged(int index)
{
    m_targets[size_t(index)] = m_inputParams.Item(index).GetValue();
    m_targetsDirty[size_t(index)] = true;
}

void CAudioPluginInternalsBase::SetParamFromMIDI(int index, double value)
{
    if (index < 0 || index >= m_inputParams.GetCount())
        return;
    const auto& info = m_inputParams.Item(index).GetInfo();
    const double lo = std::min(info.GetMin(), info.GetMax()), hi = std::max(info.GetMin(), info.GetMax());
    value = std::isnan(value) ? hi : std::clamp(value, lo, hi);
    m_pair.GetPendingSet().SetParam(index, value);
    m_fromAudio[size_t(index)] = value;
    m_fromAudioDirty[size_t(index)] = true;
}

void CAudioPluginInternalsBase::TriggerAction(int action)
{
    m_pendingAction = action;
}

void CAudioPluginInternalsBase::Process(const float* const* inputs, float* const* outputs, int frames,
                                        const Velk::Audio::MIDI::CMIDIEvent* events, int eventsCount)
{
    frames = std::clamp(frames, 0, m_maxBlockSizeValue);
    int idle = kEngineIdle;
    if (!m_engineState.compare_exchange_strong(idle, kEngineProcessing, std::memory_order_acquire)) {
        // The filter is being reconfigured: this block is silent.
        for (int c = 0, n = m_silentOutputs.load(); c < n; ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        return;
    }
    const int params = m_inputParams.GetCount();
    for (int i = 0; i < params; ++i)
        if (m_targetsDirty[size_t(i)].exchange(false))
            m_pair.GetPendingSet().SetParam(i, m_inputParams.Item(i).GetValue());
    if (eventsCount > 0) {
        m_midi.BeginBlock();
        for (int e = 0; e < eventsCount; ++e)
            m_midi.ProcessEvent(events[e], *this);
        m_midi.EndBlock();
    }
    const bool bypass = m_bypassRequest.load();
    if (bypass != m_bypassed) {
        m_bypass.SetBypass(bypass);
        m_bypassed = bypass;
    }
    if (m_first) {
        CommitChanges(m_pair, false);
        m_first = false;
    } else {
        ResetDirtyAndComputeRamps(m_pair, frames, &m_rise, &m_fall);
    }
    for (size_t c = 0; c < m_inViews.size(); ++c)
        m_inViews[c] = Velk::Audio::DSP::CAudioStream(const_cast<float*>(inputs[c]), frames);
    for (size_t c = 0; c < m_outViews.size(); ++c)
        m_outViews[c] = Velk::Audio::DSP::CAudioStream(outputs[c], frames);
    Velk::Audio::DSP::CProcessBlock block;
    block.inputs = m_inStreams.get();
    block.outputs = m_outStreams.get();
    block.samplesCount = frames;
    block.variations = &m_pair;
    block.hostFlag = 1;
    // The block's MIDI reaches the filters (the activity meter shows it).
    if (eventsCount > 0) {
        m_blockEvents.Set(events, eventsCount);
        block.midiInput = &m_blockEvents;
    }
    if (AreStreamsBelow(*m_inStreams, 1e-10f))
        m_bypass.ProcessSilentBlock(block);
    else
        m_bypass.Process(block);
    CommitChanges(m_pair, true);
    m_filter->UpdateOutputParams();
    const auto& outputValues = m_filter->GetOutputParamsValues();
    for (int i = 0; i < m_outputParams.GetCount(); ++i)
        m_outputValues[size_t(i)] = outputValues.GetValue(i);
    const auto& privateValues = m_filter->GetPrivateOutputParamsValues();
    for (int i = 0; i < m_privateOutputParams.GetCount(); ++i)
        m_privateOutputValues[size_t(i)] = privateValues.GetValue(i);
    m_engineState.store(kEngineIdle, std::memory_order_release);
}

void CAudioPluginInternalsBase::Idle()
{
    // Deleted: nothing more is told.
    if (m_hostCut)
        return;
    // The window's timers also run inside a modal loop (a menu) that its thread
    // holds one of our locks around: this round would tell the host under it.
    // The next round outside tells what has gathered.
    if (Velk::System::HoldsMarkedLock())
        return;
    const CHostDoor::CCall call(*m_door);
    for (int i = 0; i < m_inputParams.GetCount(); ++i)
        if (m_fromAudioDirty[size_t(i)].exchange(false))
            m_inputParams.Item(i).SetValue(m_fromAudio[size_t(i)].load());
    for (int i = 0; i < m_outputParams.GetCount(); ++i)
        m_outputParams.Item(i).SetValue(m_outputValues[size_t(i)].load());
    for (int i = 0; i < m_privateOutputParams.GetCount(); ++i)
        m_privateOutputParams.Item(i).SetValue(m_privateOutputValues[size_t(i)].load());
    m_midi.GetLastMessageWriter().Deliver();
    const int action = m_pendingAction.exchange(-1);
    if (action == 0)
        m_presets->LoadNextPreset();
    else if (action == 1)
        m_presets->LoadPreviousPreset();
    m_idleEvents.Notify();
}

void CAudioPluginInternalsBase::SetIdleTimer(Velk::System::ITimerProvider* timers, int periodMs)
{
    if (m_idleTimers)
        m_idleTimers->RemoveTimer(&m_idleTimerCommand, false);
    m_idleTimers = timers;
    if (m_idleTimers)
        m_idleTimers->AddTimer(periodMs > 0 ? periodMs : 50, &m_idleTimerCommand);
}

void CAudioPluginInternalsBase::ApplyUseGlobal()
{
    // A preset that follows the global settings takes them now.
    const CMIDIController::CSettingsHold midi(m_midi);
    if (m_useGlobalInput.GetValue()) {
        const std::vector<CMIDICCSetting> global = m_settings->CopyInputCCSettings();
        for (int i = 0; i < m_midi.GetInputs().GetCount() && i < int(global.size()); ++i)
            Apply(m_midi.GetInputs().Item(i), global[size_t(i)]);
    }
    if (m_useGlobalOutput.GetValue()) {
        const std::vector<CMIDICCSetting> global = m_settings->CopyOutputCCSettings();
        for (int i = 0; i < m_midi.GetOutputs().GetCount() && i < int(global.size()); ++i)
            Apply(m_midi.GetOutputs().Item(i), global[size_t(i)]);
    }
    m_midi.RefreshSnapshot();
}

bool CAudioPluginInternalsBase::SerializeTo(IWriteDataStream& stream) const
{
    // Nothing holds the state's lock while it calls out: not waited for long.
    // A restore whose values are not all applied yet is what a save gives.
    const std::lock_guard<CStateOwnerLock> owner(m_stateOwner);
    const std::shared_ptr<const SStagedState> flight = m_restoreInFlight;
    SCurrentPreset preset;
    if (flight) {
        preset.name = flight->presetName;
        preset.loadedFile = flight->presetFile;
    } else {
        preset = m_presets->GetCurrent();
    }
    bool ok = stream.WriteInt("version", kStateVersion);
    ok = stream.WriteString("applicativeContext", ContextOf(stream.GetContext())) && ok;
    ok = stream.WriteString("presetName", preset.name.c_str()) && ok;
    // The file loaded or saved, never one only named (a skin may name one):
    // what the state keeps is what "Save" writes after it is read.
    ok = stream.WriteString("presetFile", preset.loadedFile.c_str()) && ok;
    ok = stream.WriteInt("ioConfig", flight ? flight->ioConfig : m_selectedIOConfig.GetValue()) && ok;
    ok = stream.WriteBool("useGlobalInputCCSettings", flight ? flight->useGlobalInput : m_useGlobalInput.GetValue()) && ok;
    ok = stream.WriteBool("useGlobalOutputCCSettings", flight ? flight->useGlobalOutput : m_useGlobalOutput.GetValue())
         && ok;
    ok = stream.WriteInt("programChangeChannel",
                         flight ? flight->programChangeChannel : m_programChangeChannel.GetValue())
         && ok;
    ok = stream.WriteBool("cycleInBank", flight ? flight->cycleInBank : m_cycleInBank.GetValue()) && ok;
    ok = stream.WriteBool("midiFeedback", flight ? flight->feedback : m_midi.IsMIDIFeedbackEnabled()) && ok;
    ok = WriteWith(stream, "params",
                   [this, &flight](IWriteDataStream& s) {
                       bool done = s.WriteInt("count", m_inputParams.GetCount());
                       for (int i = 0; i < m_inputParams.GetCount(); ++i) {
                           const double value = flight && size_t(i) < flight->params.size()
                                                    ? flight->params[size_t(i)]
                                                    : m_inputParams.Item(i).GetValue();
                           done = s.WriteDouble(("param" + std::to_string(i)).c_str(), value) && done;
                       }
                       return done;
                   })
         && ok;
    auto* self = const_cast<CAudioPluginInternalsBase*>(this);
    const CMIDIController::CSettingsHold midi(m_midi);
    static const std::vector<CMIDICCSetting> kNone;
    ok = WriteCCSettingsList(stream, "inputCCSettings",
                             CStagedSettings(self->m_midi.GetInputCCSettings(), flight ? flight->inputs : kNone))
         && ok;
    ok = WriteCCSettingsList(stream, "outputCCSettings",
                             CStagedSettings(self->m_midi.GetOutputCCSettings(), flight ? flight->outputs : kNone))
         && ok;
    ok = WriteWith(stream, "triggers",
                   [self, &flight](IWriteDataStream& s) {
                       bool done = true;
                       for (int i = 0; i < 4; ++i)
                           done = s.WriteObject(kTriggerKeys[i],
                                                flight ? flight->triggers[i] : self->m_midi.GetTrigger(i))
                                  && done;
                       return done;
                   })
         && ok;
    if (flight && flight->modelSaved)
        ok = stream.WriteObject("model", *flight->modelSaved) && ok;
    else if (m_modelState)
        ok = stream.WriteObject("model", *m_modelState) && ok;
    else
        ok = WriteWith(stream, "model", [](IWriteDataStream&) { return true; }) && ok;
    if (m_guiState)
        ok = stream.WriteObject("GUI", *m_guiState) && ok;
    return ok;
}

bool CAudioPluginInternalsBase::ReadStaged(const IReadDataStream& stream, SStagedState& staged) const
{
    int version = 0;
    if (!stream.ReadInt("version", version) || version < 1 || version > kStateVersion)
        return false;
    std::string context;
    bool ok = ReadText(stream, "applicativeContext", context) && ReadText(stream, "presetName", staged.presetName)
              && ReadText(stream, "presetFile", staged.presetFile) && stream.ReadInt("ioConfig", staged.ioConfig)
              && stream.ReadBool("useGlobalInputCCSettings", staged.useGlobalInput)
              && stream.ReadBool("useGlobalOutputCCSettings", staged.useGlobalOutput)
              && stream.ReadInt("programChangeChannel", staged.programChangeChannel)
              && stream.ReadBool("cycleInBank", staged.cycleInBank) && stream.ReadBool("midiFeedback", staged.feedback);
    if (!ok || staged.ioConfig < -1 || staged.ioConfig >= m_filter->GetProcessInfo().GetConfigurations().GetCount()
        || staged.programChangeChannel < 0 || staged.programChangeChannel > 16)
        return false;
    ok = ReadWith(stream, "params", [&staged](const IReadDataStream& s) {
        int count = -1;
        if (!s.ReadInt("count", count) || count < 0 || count > kMaxStoredListCount)
            return false;
        staged.params.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            if (!s.ReadDouble(("param" + std::to_string(i)).c_str(), staged.params[size_t(i)])
                || !std::isfinite(staged.params[size_t(i)]))
                return false;
        return true;
    });
    ok = ok && ReadCCSettingsList(stream, "inputCCSettings", staged.inputs, CMIDICCSetting(true))
         && ReadCCSettingsList(stream, "outputCCSettings", staged.outputs, CMIDICCSetting(false));
    ok = ok && ReadWith(stream, "triggers", [&staged](const IReadDataStream& s) {
             for (int i = 0; i < 4; ++i)
                 if (!s.ReadObject(kTriggerKeys[i], staged.triggers[i]))
                     return false;
             return true;
         });
    return ok;
}

bool CAudioPluginInternalsBase::DeSerializeFrom(const IReadDataStream& stream)
{
    return Restore(stream, nullptr);
}

bool CAudioPluginInternalsBase::Restore(const IReadDataStream& stream, const char* presetPath)
{
    // Deleted: a load still running (a dialog's answer, a preset step) reads
    // nothing into it.
    if (m_hostCut)
        return false;
    const CHostDoor::CCall call(*m_door);
    // Every part is read from the caller's stream before the state's lock is
    // taken: reading changes nothing of ours, and a part that is not ours (a
    // framework user's) runs its own code, which may tell the host.
    auto staged = std::make_shared<SStagedState>();
    if (!ReadStaged(stream, *staged))
        return false;
    // The model's part is read before anything is applied as well: a state
    // whose model part is refused changes nothing.
    if (auto* part = dynamic_cast<IStagedStatePart*>(m_modelState)) {
        if (!ReadWith(stream, "model", [&staged, part](const IReadDataStream& s) {
                IStagedStatePart::SStaged read = part->StageStateForSaves(s);
                staged->applyModel = std::move(read.apply);
                staged->modelSaved = std::move(read.saved);
                return bool(staged->applyModel);
            }))
            return false;
    } else if (m_modelState && !stream.ReadObject("model", *m_modelState)) {
        // A part that cannot stage applies as it reads (the stream is the
        // caller's and cannot be kept): it is read first and answers for
        // itself, its wholeness with the rest included.
        return false;
    }
    // The window's settings never refuse the state: what they cannot read,
    // they leave or take from an empty state. A window part that is not
    // ours applies as it reads, as the model's above.
    auto* gui = dynamic_cast<CAudioPluginSkinGUI*>(m_guiState);
    if (!gui && m_guiState && !stream.ReadObject("GUI", *m_guiState) && !stream.IsIncremental()) {
        Velk::Serialization::CXmlDataObject empty("GUI");
        m_guiState->DeSerializeFrom(empty);
    }
    // A preset's name and file come with its values (the user default keeps
    // its own name: its file title is the factory default's).
    if (presetPath) {
        staged->presetName = presetPath == m_userDefaultPath ? CPresetsManager::kUserDefaultName : FileTitle(presetPath);
        staged->presetFile = presetPath;
    }
    {
        const std::lock_guard<CStateOwnerLock> owner(m_stateOwner);
        // Our window's own part counts for saves at once, in the order of
        // the restores, and is applied last.
        if (gui) {
            const bool read = ReadWith(stream, "GUI", [gui, &staged](const IReadDataStream& s) {
                staged->guiGeneration = gui->StageRestore(s);
                return true;
            });
            if (!read && !stream.IsIncremental())
                staged->guiGeneration = gui->StageRestore(Velk::Serialization::CXmlDataObject("GUI"));
        }
        staged->generation = ++m_restoreGeneration;
        m_restoreInFlight = staged;
    }
    ApplyNewest(staged, &stream);
    return true;
}

void CAudioPluginInternalsBase::ApplyNewest(const std::shared_ptr<const SStagedState>& own,
                                            const IReadDataStream* ownStream)
{
    // Whoever takes the apply lock first applies the newest restore staged,
    // its own or another thread's: when a restore returns, it or a newer one
    // is live. Nothing under the lock waits for anyone or calls out: what
    // the values tell is told once it is let go, in order (a host's callback
    // may then restore or save again, on any thread).
    std::shared_ptr<const SStagedState> applied;
    {
        const CHostDoor::CTellAfter told;
        const std::lock_guard<CApplyLock> apply(m_applyLock);
        std::shared_ptr<const SStagedState> newest;
        {
            const std::lock_guard<CStateOwnerLock> owner(m_stateOwner);
            newest = m_restoreInFlight;
        }
        if (newest && !m_hostCut && newest->generation > m_liveGeneration) {
            ApplyStaged(*newest);
            m_liveGeneration = newest->generation;
            const std::lock_guard<CStateOwnerLock> owner(m_stateOwner);
            if (m_restoreInFlight == newest)
                m_restoreInFlight.reset();
            applied = std::move(newest);
        }
    }
    // The window's part last, to the window's thread (it takes the newest).
    if (applied && !m_hostCut)
        ApplyWindowPart(*applied, applied == own ? ownStream : nullptr);
}

void CAudioPluginInternalsBase::ApplyStaged(const SStagedState& staged)
{
    // Clamped to what this plug-in has.
    const int params = std::min(int(staged.params.size()), m_inputParams.GetCount());
    for (int i = 0; i < params; ++i)
        m_inputParams.Item(i).SetValue(staged.params[size_t(i)]);
    std::optional<CMIDIController::CSettingsHold> midi(std::in_place, m_midi);
    for (int i = 0; i < std::min(int(staged.inputs.size()), m_midi.GetInputs().GetCount()); ++i)
        Apply(m_midi.GetInputs().Item(i), staged.inputs[size_t(i)]);
    for (int i = 0; i < std::min(int(staged.outputs.size()), m_midi.GetOutputs().GetCount()); ++i)
        Apply(m_midi.GetOutputs().Item(i), staged.outputs[size_t(i)]);
    for (int i = 0; i < 4; ++i)
        Apply(m_midi.GetTrigger(i), staged.triggers[i]);
    midi.reset();
    m_midi.SetMIDIFeedbackEnabled(staged.feedback);
    m_selectedIOConfig.SetValue(staged.ioConfig);
    m_programChangeChannel.SetValue(staged.programChangeChannel);
    m_cycleInBank.SetValue(staged.cycleInBank);
    m_useGlobalInput.SetValue(staged.useGlobalInput);
    m_useGlobalOutput.SetValue(staged.useGlobalOutput);
    m_presets->SetCurrent(staged.presetName.c_str(), staged.presetFile.c_str());
    ApplyUseGlobal();
    if (staged.applyModel)
        staged.applyModel();
}

void CAudioPluginInternalsBase::ApplyWindowPart(const SStagedState& staged, const IReadDataStream* ownStream)
{
    if (auto* gui = dynamic_cast<CAudioPluginSkinGUI*>(m_guiState); gui && staged.guiGeneration) {
        // The caller's own stream, while it is the newest: an incremental
        // one (undo) changes only what it names in the skin.
        if (!ownStream
            || !ReadWith(*ownStream, "GUI", [gui, &staged](const IReadDataStream& s) {
                   gui->ApplyRestore(&s, staged.guiGeneration);
                   return true;
               }))
            gui->ApplyRestore(nullptr, 0);
    }
}

namespace {

// A data object over `document`'s root that carries the "ApplicativeContext".
class CContextStream : public Velk::Serialization::CXmlBaseDataObject
{
public:
    CContextStream(Velk::Serialization::CXmlDataObject& document, const char* context)
        : CXmlBaseDataObject(document.GetElement(), 0, nullptr, false)
    {
        if (context && *context)
            m_attributes.SetValue("ApplicativeContext", context);
        SetState(0, context && *context ? &m_attributes : nullptr, false);
    }

private:
    Velk::Containers::CNamedAttributes m_attributes;
};

} // namespace

std::string CAudioPluginInternalsBase::SaveStateText(const char* context) const
{
    Velk::Serialization::CXmlDataObject document("Preset");
    CContextStream stream(document, context);
    if (!SerializeTo(stream))
        return std::string();
    char* text = nullptr;
    if (!document.ToString(&text))
        return std::string();
    std::string result(text ? text : "");
    delete[] text;
    return result;
}

bool CAudioPluginInternalsBase::LoadStateText(const char* text, size_t length, const char* context)
{
    Velk::Serialization::CXmlDataObject document("Preset");
    if (!ParsePluginXml(text, length, "Preset", document))
        return false;
    CContextStream stream(document, context);
    return DeSerializeFrom(stream);
}

bool CAudioPluginInternalsBase::SaveStateFile(const char* path, const char* context) const
{
    Velk::Serialization::CXmlDataObject document("Preset");
    CContextStream stream(document, context);
    const bool ok = SerializeTo(stream) && SavePluginXmlFile(document, path);
    if (!ok)
        LogPluginError("the state could not be saved", path);
    return ok;
}

bool CAudioPluginInternalsBase::LoadPresetState(const char* path, const char* context)
{
    Velk::Serialization::CXmlDataObject document("Preset");
    if (!path || !LoadPluginXmlFile(path, "Preset", document))
        return false;
    CContextStream stream(document, context);
    return Restore(stream, path);
}

bool CAudioPluginInternalsBase::LoadStateFile(const char* path, const char* context)
{
    Velk::Serialization::CXmlDataObject document("Preset");
    if (!LoadPluginXmlFile(path, "Preset", document))
        return false;
    CContextStream stream(document, context);
    return DeSerializeFrom(stream);
}

} // namespace Velk::Audio::Plugin
