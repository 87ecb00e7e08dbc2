#include "audio/plugin/gui/publishing/PluginModelPublishing.h"

#include "appengine/helpers/CCallbackHelper.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/plugin/core/ICustomPropertyFactory.h"
#include "audio/plugin/core/IEngineInterfaces.h"
#include "audio/plugin/gui/IPluginGUIConnections.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "audio/plugin/gui/publishing/TCaptureObjectTimerProxy.h"
#include "core/containers/IConstVector.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>

namespace Velk::Audio::Plugin {

using Velk::AppEngine::ISkinModel;
using Velk::AppEngine::ISkinModelExposure;
using Velk::DataModel::Objects::CCaptureParamTimerProxy;
using Velk::DataModel::Objects::CConstCaptureParamTimerProxy;
using Velk::DataModel::Objects::CParamInfo;
using namespace Velk::DataModel::Objects;

namespace {

bool Accepts(const ISkinModelExposure* exposure, const std::string& id)
{
    return !exposure || exposure->IsExposed(id.c_str());
}

std::string Indexed(const char* pattern, int i)
{
    std::string id;
    id.reserve(50);
    char text[64];
    std::snprintf(text, sizeof text, pattern, i);
    id = text;
    return id;
}

// A description as the publishing starts it: continuous, 0 to 0, the
// two-decimal converter; then what the row sets.
CParamInfo Describe(const char* name, double min, double max, int type, double defaultValue = 0.0,
                    const char* unit = nullptr)
{
    CParamInfo info(kParamTypeContinuous, 0.0, 0.0, 0.0, name);
    if (unit)
        info.SetUnit(unit);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(type);
    return info;
}

void AttachCommand(ISkinModel& model, Velk::Core::IEventProvider& events, Velk::Core::ICommand* command)
{
    if (command)
        Adopt(model, new Velk::CoreUtilities::CCallbackHelper(&events, command));
}

// RO value: wrapper adopted, read-only timer proxy registered.
void PublishConstValue(ISkinModel& model, const ISkinModelExposure* exposure, const std::string& id,
                       IConstParamCapture* wrapper, bool poll)
{
    Adopt(model, wrapper);
    auto* proxy = new CConstCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
    proxy->SetPolling(poll);
    model.AddConstParamTimerProxy(id.c_str(), proxy, exposure, true);
}

// RW value: wrapper adopted, read-write timer proxy registered.
CCaptureParamTimerProxy* PublishValue(ISkinModel& model, const ISkinModelExposure* exposure, const std::string& id,
                                      IParamCapture* wrapper, bool poll)
{
    Adopt(model, wrapper);
    auto* proxy = new CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
    proxy->SetPolling(poll);
    model.AddParamTimerProxy(id.c_str(), proxy, exposure, true);
    return proxy;
}

template <class TProxy>
void PublishPauseSwitch(ISkinModel& model, const ISkinModelExposure* exposure, const std::string& id, TProxy* proxy,
                        const std::string& name)
{
    const std::string pauseId = id + ".paused";
    if (Accepts(exposure, pauseId))
        model.AddParam(pauseId.c_str(), CreatePauseSwitch(proxy, name.c_str()), exposure, true);
}

// Registration of the object proxies by kind.
template <class T, class TInfo>
struct TObjectRegistration;

template <>
struct TObjectRegistration<const char*, IConstStringInfo>
{
    template <class P>
    static void Writable(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddStringTimerProxy(id, p, e, true); }
    template <class P>
    static void ReadOnly(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddConstStringTimerProxy(id, p, e, true); }
};
template <>
struct TObjectRegistration<const Velk::Math::IFunction&, IConstCurveInfo>
{
    template <class P>
    static void Writable(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddCurveTimerProxy(id, p, e, true); }
    template <class P>
    static void ReadOnly(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddConstCurveTimerProxy(id, p, e, true); }
};
template <>
struct TObjectRegistration<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>
{
    template <class P>
    static void Writable(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddSurfaceTimerProxy(id, p, e, true); }
    template <class P>
    static void ReadOnly(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddConstSurfaceTimerProxy(id, p, e, true); }
};
template <>
struct TObjectRegistration<const IDynamicPropertyValue&, IConstCustomPropertyInfo>
{
    template <class P>
    static void Writable(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddCustomPropertyTimerProxy(id, p, e, true); }
    template <class P>
    static void ReadOnly(ISkinModel& m, const char* id, P* p, const ISkinModelExposure* e) { m.AddConstCustomPropertyTimerProxy(id, p, e, true); }
};

struct SCommands
{
    Velk::Core::ICommand* a;
    Velk::Core::ICommand* b;
};

template <class T, class TInfo>
void PublishInputObjects(ISkinModel& model, const ISkinModelExposure* exposure, const char* pattern,
                         const Velk::Containers::IConstVector<Velk::DataModel::TICaptureObjectFactory<T, TInfo>>* list,
                         SCommands commands)
{
    using Proxy = Velk::DataModel::TCaptureObjectTimerProxy<T, TInfo>;
    using ConstProxy = Velk::DataModel::TConstCaptureObjectTimerProxy<T, TInfo>;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        auto* source = const_cast<Velk::DataModel::TICaptureObjectFactory<T, TInfo>*>(list->GetAt(i));
        const std::string id = Indexed(pattern, i);
        if (!source || !Accepts(exposure, id))
            continue;
        auto* proxy = new Proxy(source, model.GetTimerProvider());
        bool readOnly = false;
        if constexpr (std::is_same_v<TInfo, IConstCustomPropertyInfo>)
            readOnly = Velk::DataModel::IsReadOnly(&source->GetInfo());
        if (readOnly) {
            // The read-only face under the identifier, the writable one beside it.
            TObjectRegistration<T, TInfo>::ReadOnly(model, id.c_str(), new ConstProxy(source, model.GetTimerProvider()),
                                                    exposure);
            TObjectRegistration<T, TInfo>::Writable(model, (id + ".rw").c_str(), proxy, exposure);
        } else {
            TObjectRegistration<T, TInfo>::Writable(model, id.c_str(), proxy, exposure);
        }
        if (Velk::DataModel::IsPersistent(&source->GetInfo())) {
            AttachCommand(model, proxy->GetValueChangedEventProvider(), commands.a);
            AttachCommand(model, proxy->GetValueChangedEventProvider(), commands.b);
        }
        PublishPauseSwitch<ConstProxy>(model, exposure, id, proxy, id + ".paused");
        WatchMetadata(model, source->GetInfo(), commands.a, commands.b);
    }
}

template <class T, class TInfo>
void PublishOutputObjects(ISkinModel& model, const ISkinModelExposure* exposure, const char* pattern,
                          const Velk::Containers::IConstVector<Velk::DataModel::TIConstCaptureObjectFactory<T, TInfo>>* list)
{
    using ConstProxy = Velk::DataModel::TConstCaptureObjectTimerProxy<T, TInfo>;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const auto* source = list->GetAt(i);
        const std::string id = Indexed(pattern, i);
        if (!source || !Accepts(exposure, id))
            continue;
        auto* proxy = new ConstProxy(source, model.GetTimerProvider());
        TObjectRegistration<T, TInfo>::ReadOnly(model, id.c_str(), proxy, exposure);
        PublishPauseSwitch<ConstProxy>(model, exposure, id, proxy, id + ".paused");
    }
}

std::string IOConfigItems(const Velk::Audio::DSP::IProcessInfo& process)
{
    std::string items = "Auto";
    const auto& list = process.GetConfigurations();
    for (int i = 0; i < list.GetCount(); ++i) {
        const Velk::Audio::DSP::IIOConfiguration* config = list.GetAt(i);
        items += ';';
        const char* name = config ? config->GetName() : nullptr;
        const bool named = name && *name;
        if (named)
            items += std::string(name) + " (";
        char counts[64];
        std::snprintf(counts, sizeof counts, "%d in-%d out", config ? int(config->GetInputs().GetCount()) : 0,
                      config ? int(config->GetOutputs().GetCount()) : 0);
        items += counts;
        if (named)
            items += ')';
    }
    return items;
}

int LargestBusCount(const Velk::Audio::DSP::IProcessInfo& process, bool inputs)
{
    auto count = [inputs](const Velk::Audio::DSP::IIOConfiguration& c) {
        return int(inputs ? c.GetInputBuses().GetCount() : c.GetOutputBuses().GetCount());
    };
    int largest = count(process);
    for (int i = 0; i < process.GetConfigurations().GetCount(); ++i)
        if (const auto* config = process.GetConfigurations().GetAt(i))
            largest = std::max(largest, count(*config));
    return largest;
}

template <class TOwner>
void PublishSwitch(ISkinModel& model, const ISkinModelExposure* exposure, const char* id, TOwner* owner,
                   CParamInfo info, bool (TOwner::*get)() const, void (TOwner::*set)(bool),
                   Velk::Core::IEventProvider* events, bool readOnlyProxy, bool poll)
{
    if (!Accepts(exposure, id))
        return;
    IParamCapture* wrapper = CreateValueWrapper<TOwner, bool>(
        owner, info, [get](const TOwner& o) { return (o.*get)(); }, [set](TOwner& o, bool v) { (o.*set)(v); }, events);
    if (readOnlyProxy)
        PublishConstValue(model, exposure, id, wrapper, poll);
    else
        PublishValue(model, exposure, id, wrapper, poll);
}

template <class TOwner, class TValue>
void PublishNumber(ISkinModel& model, const ISkinModelExposure* exposure, const char* id, TOwner* owner,
                   CParamInfo info, TValue (TOwner::*get)() const, void (TOwner::*set)(TValue),
                   Velk::Core::IEventProvider* events, bool poll)
{
    if (!Accepts(exposure, id))
        return;
    PublishValue(model, exposure, id,
                 CreateValueWrapper<TOwner, TValue>(
                     owner, info, [get](const TOwner& o) { return (o.*get)(); },
                     [set](TOwner& o, TValue v) { (o.*set)(v); }, events),
                 poll);
}

CParamInfo Texts(CParamInfo info, const char* items)
{
    info.SetValueToText(new CEnumToText(items, 0), true);
    return info;
}

// The engine's running state, clock settings and transport, and the CPU
// meter. Values without an event of their owner are polled every tick.
void PublishEngine(ISkinModel& model, const ISkinModelExposure* exposure, IAudioEngineControl* engine, ICpuMeter* cpu,
                   bool pollValues)
{
    if (engine) {
        using E = IAudioEngineControl;
        const CParamInfo onOff = Describe(nullptr, 0.0, 1.0, kParamTypeBoolean);
        auto named = [](CParamInfo info, const char* name) {
            info.SetName(name);
            return info;
        };
        PublishSwitch<E>(model, exposure, "dsp.running", engine, named(onOff, "DSP Running"), &E::IsRunning,
                         &E::SetRunning, &engine->GetRunningEvent(), true, pollValues);
        Velk::Core::IEventProvider* clocks = &engine->GetClockSettingsEvent();
        PublishSwitch<E>(model, exposure, "dsp.transport.mtc_sync", engine, named(onOff, "MTC Sync"), &E::IsMTCSync,
                         &E::SetMTCSync, clocks, false, pollValues);
        PublishSwitch<E>(model, exposure, "dsp.transport.midiclock_sync", engine, named(onOff, "MIDI Clock Sync"),
                         &E::IsMIDIClockSync, &E::SetMIDIClockSync, clocks, false, pollValues);
        PublishSwitch<E>(model, exposure, "dsp.transport.mtc_output", engine, named(onOff, "MTC Output"),
                         &E::IsMTCOutput, &E::SetMTCOutput, clocks, false, pollValues);
        PublishSwitch<E>(model, exposure, "dsp.transport.midiclock_output", engine, named(onOff, "MIDI Clock Output"),
                         &E::IsMIDIClockOutput, &E::SetMIDIClockOutput, clocks, false, pollValues);
        if (ITransportControl* transport = engine->GetTransportControl()) {
            using T = ITransportControl;
            PublishSwitch<T>(model, exposure, "dsp.transport.playing", transport,
                             Texts(named(onOff, "Play"), "Paused;Playing"), &T::IsPlaying, &T::SetPlaying,
                             &transport->GetPlayingEvent(), false, pollValues);
            PublishSwitch<T>(model, exposure, "dsp.transport.recording", transport,
                             Texts(named(onOff, "Record"), "Off;Recording"), &T::IsRecording, &T::SetRecording,
                             &transport->GetRecordingEvent(), false, pollValues);
            PublishSwitch<T>(model, exposure, "dsp.transport.record_on_play", transport,
                             Texts(named(onOff, "Record On Play"), "Off;On"), &T::IsRecordOnPlay, &T::SetRecordOnPlay,
                             &transport->GetRecordOnPlayEvent(), false, pollValues);
            // The position has no event: polled.
            PublishNumber<T, int64_t>(model, exposure, "dsp.transport.position", transport,
                                      Describe("Position", 0.0, std::numeric_limits<double>::max(), kParamTypeInteger,
                                               0.0, "spl"),
                                      &T::GetPosition, &T::SetPosition, nullptr, true);
            PublishNumber<T, double>(model, exposure, "dsp.transport.bpm", transport,
                                     Describe("BPM", 1.0, 400.0, kParamTypeInteger, 100.0, "bpm"), &T::GetTempo,
                                     &T::SetTempo, &transport->GetTempoEvent(), pollValues);
            PublishNumber<T, int>(model, exposure, "dsp.transport.timesig.top", transport,
                                  Describe("Time Signature Top", 1.0, 32.0, kParamTypeInteger),
                                  &T::GetTimeSignatureNumerator, &T::SetTimeSignatureNumerator,
                                  &transport->GetTimeSignatureEvent(), pollValues);
            PublishNumber<T, int>(model, exposure, "dsp.transport.timesig.bottom", transport,
                                  Describe("Time Signature Bottom", 1.0, 32.0, kParamTypeInteger),
                                  &T::GetTimeSignatureDenominator, &T::SetTimeSignatureDenominator,
                                  &transport->GetTimeSignatureEvent(), pollValues);
        }
    }
    if (cpu) {
        using C = ICpuMeter;
        for (auto [id, name, get] : {std::tuple {"dsp.load", "DSP Load", &C::GetLoad},
                                     std::tuple {"dsp.max_load", "Max DSP Load", &C::GetMaxLoad}}) {
            if (!Accepts(exposure, id))
                continue;
            PublishConstValue(model, exposure, id,
                              CreateConstValueWrapper<C, double>(
                                  cpu, Describe(name, 0.0, 4.0, kParamTypeContinuous),
                                  [get = get](const C& meter) { return (meter.*get)(); }, nullptr),
                              true);
        }
    }
}

} // namespace

void PublishDSPModel(const IPluginGUIConnections& c, ISkinModel& model, const ISkinModelExposure* exposure,
                     Velk::Core::ICommand* changeCommandA, Velk::Core::ICommand* changeCommandB,
                     Velk::Core::ICommand* midiInputCommand, Velk::Core::ICommand* midiOutputCommand, bool pollValues)
{
    using IntValue = Velk::Core::TIConstValue<int>;
    using DoubleValue = Velk::Core::TIConstValue<double>;
    constexpr double kLargest = std::numeric_limits<double>::max();
    const Velk::Audio::DSP::IProcessInfo* process = c.GetProcessInfo();

    auto constInt = [&](const char* id, const IntValue* source, CParamInfo info) {
        if (!source || !Accepts(exposure, id))
            return;
        auto* owner = const_cast<IntValue*>(source);
        PublishConstValue(model, exposure, id,
                          CreateConstValueWrapper<IntValue, int>(owner, info, [](const IntValue& v) { return v.GetValue(); },
                                                                 &owner->GetValueChangedEventProvider()),
                          pollValues);
    };
    auto constDouble = [&](const char* id, const DoubleValue* source, CParamInfo info) {
        if (!source || !Accepts(exposure, id))
            return;
        auto* owner = const_cast<DoubleValue*>(source);
        PublishConstValue(model, exposure, id,
                          CreateConstValueWrapper<DoubleValue, double>(owner, info,
                                                                       [](const DoubleValue& v) { return v.GetValue(); },
                                                                       &owner->GetValueChangedEventProvider()),
                          pollValues);
    };

    constDouble("dsp.sample_rate", c.GetSampleRate(), Describe("Sample Rate", 0.0, kLargest, kParamTypeContinuous, 0.0, "Hz"));
    constDouble("dsp.max_block_size", c.GetMaxBlockSize(),
                Describe("Max Block Size", 0.0, kLargest, kParamTypeContinuous, 0.0, "samples"));

    Velk::Core::TIValue<int>* selected = c.GetSelectedIOConfig();
    if (selected && process && Accepts(exposure, "dsp.audio_io_configuration")) {
        const std::string items = IOConfigItems(*process);
        CParamInfo info = Describe("DSP Audio I/O Config", -1.0, double(process->GetConfigurations().GetCount() - 1),
                                   kParamTypeInteger, -1.0);
        info.SetValueToText(new CEnumToText(items.c_str(), -1), true);
        using Value = Velk::Core::TIValue<int>;
        CCaptureParamTimerProxy* proxy = PublishValue(
            model, exposure, "dsp.audio_io_configuration",
            CreateValueWrapper<Value, int>(selected, info, [](const Value& v) { return v.GetValue(); },
                                           [](Value& v, int value) { v.SetValue(value); },
                                           &selected->GetValueChangedEventProvider()),
            pollValues);
        AttachCommand(model, proxy->GetValueChangedEventProvider(), changeCommandA);
        AttachCommand(model, proxy->GetValueChangedEventProvider(), changeCommandB);
    }
    const double noProcess = double(INT_MAX);
    constInt("dsp.connected_inputs_count", c.GetConnectedInputsCount(),
             Describe("Connected Audio Inputs", 0.0, process ? double(process->GetInputs().GetCount()) : noProcess,
                      kParamTypeInteger));
    constInt("dsp.connected_outputs_count", c.GetConnectedOutputsCount(),
             Describe("Connected Audio Outputs", 0.0, process ? double(process->GetOutputs().GetCount()) : noProcess,
                      kParamTypeInteger));
    constInt("dsp.input_busses_count", c.GetInputBussesCount(),
             Describe("Audio Input Busses", 0.0, process ? double(LargestBusCount(*process, true)) : noProcess,
                      kParamTypeInteger));
    constInt("dsp.output_busses_count", c.GetOutputBussesCount(),
             Describe("Audio Output Busses", 0.0, process ? double(LargestBusCount(*process, false)) : noProcess,
                      kParamTypeInteger));
    {
        CParamInfo latency = Describe("Latency", 0.0, double(INT_MAX), kParamTypeInteger, 0.0, "spl");
        latency.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        constInt("dsp.latency", c.GetLatency(), std::move(latency));
    }
    if (ICustomPropertyFactory* factory = c.GetCustomPropertyFactory())
        if (Accepts(exposure, "dsp.state"))
            if (ICustomPropertyFactory::Property* state = factory->CreateProperty())
                model.AddCustomProperty("dsp.state", state, exposure, true);
    PublishEngine(model, exposure, c.GetAudioEngineControl(), c.GetCpuMeter(), pollValues);

    const SCommands commands {changeCommandA, changeCommandB};
    if (const auto* inputs = c.GetInputParams()) {
        for (int i = 0; i < inputs->GetCount(); ++i) {
            const std::string id = Indexed("dsp.input%d", i);
            auto* source = const_cast<IParamObject*>(inputs->GetAt(i));
            if (!source || !Accepts(exposure, id))
                continue;
            auto* proxy = new CCaptureParamTimerProxy(source, model.GetTimerProvider());
            proxy->SetPolling(pollValues);
            model.AddParamTimerProxy(id.c_str(), proxy, exposure, true);
            const IConstParamInfo& info = source->GetInfo();
            if (Velk::DataModel::IsPersistent(&info)) {
                AttachCommand(model, proxy->GetValueChangedEventProvider(), changeCommandA);
                if (info.GetType() != kParamTypeTwoState)
                    AttachCommand(model, proxy->GetValueChangedEventProvider(), changeCommandB);
            }
            PublishPauseSwitch<CConstCaptureParamTimerProxy>(model, exposure, id, proxy, id + ".paused");
            WatchMetadata(model, info, changeCommandA, changeCommandB);
        }
    }
    for (auto [pattern, list] : {std::pair {"dsp.output%d", c.GetOutputParams()},
                                 std::pair {"dsp.private_output%d", c.GetPrivateOutputParams()}}) {
        for (int i = 0; list && i < list->GetCount(); ++i) {
            const std::string id = Indexed(pattern, i);
            const IConstParamObject* source = list->GetAt(i);
            if (!source || !Accepts(exposure, id))
                continue;
            auto* proxy = new CConstCaptureParamTimerProxy(source, model.GetTimerProvider());
            proxy->SetPolling(pollValues);
            model.AddConstParamTimerProxy(id.c_str(), proxy, exposure, true);
            // The pause switch of an output is named after the output itself.
            PublishPauseSwitch<CConstCaptureParamTimerProxy>(model, exposure, id, proxy, id);
        }
    }
    PublishInputObjects(model, exposure, "dsp.input_curve%d", c.GetInputCurves(), commands);
    PublishOutputObjects(model, exposure, "dsp.output_curve%d", c.GetOutputCurves());
    PublishInputObjects(model, exposure, "dsp.input_string%d", c.GetInputStrings(), commands);
    PublishOutputObjects(model, exposure, "dsp.output_string%d", c.GetOutputStrings());
    PublishInputObjects(model, exposure, "dsp.input_surface%d", c.GetInputSurfaces(), commands);
    PublishOutputObjects(model, exposure, "dsp.output_surface%d", c.GetOutputSurfaces());
    PublishInputObjects(model, exposure, "dsp.input_property%d", c.GetInputCustomProperties(), commands);
    PublishOutputObjects(model, exposure, "dsp.output_property%d", c.GetOutputCustomProperties());

    PublishMIDIControl(c, model, exposure, changeCommandA, changeCommandB, midiInputCommand, midiOutputCommand,
                       pollValues);
}

} // namespace Velk::Audio::Plugin
