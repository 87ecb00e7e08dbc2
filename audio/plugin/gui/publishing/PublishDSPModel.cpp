#include "audio/plugin/gui/publishing/PluginModelPublishing.h"

#include "appengine/helpers/CCallbackHelper.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "audio/dsp/io/IIOConfiguration.h"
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
    // The engine, transport, CPU meter and DSP state objects: this product
    // offers none of them (their getters are null), so nothing is published.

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
