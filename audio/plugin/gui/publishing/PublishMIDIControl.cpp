#include "audio/plugin/gui/publishing/PluginModelPublishing.h"

#include "appengine/helpers/CCallbackHelper.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/IPluginGUIConnections.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/containers/IVector.h"
#include "core/ownership/TOwnership.h"
#include "core/runtime/CDynamicObject.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"

#include <cstdio>
#include <string>

namespace Velk::Audio::Plugin {

using Velk::AppEngine::ISkinModel;
using Velk::AppEngine::ISkinModelExposure;
using namespace Velk::DataModel::Objects;

namespace {

bool Accepts(const ISkinModelExposure* exposure, const std::string& id)
{
    return !exposure || exposure->IsExposed(id.c_str());
}

CParamInfo IntegerInfo(const std::string& name, double min, double max, double defaultValue)
{
    CParamInfo info(kParamTypeContinuous, 0.0, 0.0, 0.0, name.c_str());
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(kParamTypeInteger);
    info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
    return info;
}

void PublishSettings(ISkinModel& model, const ISkinModelExposure* exposure, const char* prefix,
                     Velk::Containers::IVector<IMIDICCSetting>& settings,
                     const Velk::Containers::IConstVector<IParamObject>* inputParams,
                     const Velk::Containers::IConstVector<IConstParamObject>* outputParams,
                     Velk::Core::ICommand* const* commands, bool pollValues)
{
    for (int i = 0; i < settings.GetCount(); ++i) {
        IMIDICCSetting* setting = settings.GetAt(i);
        const IConstParamInfo* param = nullptr;
        if (inputParams && i < inputParams->GetCount())
            param = &inputParams->GetAt(i)->GetInfo();
        else if (outputParams && i < outputParams->GetCount())
            param = &outputParams->GetAt(i)->GetInfo();
        if (!setting || !param)
            continue;
        const std::string name = param->GetName() ? param->GetName() : "";
        char base[64];
        std::snprintf(base, sizeof base, "midi.%s%d", prefix, i);
        Velk::Core::IEventProvider* events = &setting->GetChangeEventProvider();
        auto publish = [&](const char* suffix, IParamCapture* wrapper) {
            const std::string id = std::string(base) + suffix;
            Adopt(model, wrapper);
            auto* proxy = new CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
            proxy->SetPolling(pollValues);
            model.AddParamTimerProxy(id.c_str(), proxy, exposure, true);
            for (int c = 0; c < 3; ++c)
                if (commands[c])
                    Adopt(model, new Velk::CoreUtilities::CCallbackHelper(&proxy->GetValueChangedEventProvider(),
                                                                          commands[c]));
        };
        using S = IMIDICCSetting;
        if (Accepts(exposure, std::string(base) + ".channel"))
            publish(".channel", CreateValueWrapper<S, int>(setting, IntegerInfo(name + " Channel", 0.0, 16.0, 0.0),
                                                           [](const S& s) { return s.GetChannel(); },
                                                           [](S& s, int v) { s.SetChannel(v); }, events));
        if (Accepts(exposure, std::string(base) + ".cc"))
            publish(".cc", CreateValueWrapper<S, int>(setting, IntegerInfo(name + " CC", 0.0, 127.0, 65.0),
                                                      [](const S& s) { return s.GetNumber(); },
                                                      [](S& s, int v) { s.SetNumber(v); }, events));
        if (Accepts(exposure, std::string(base) + ".min")) {
            CParamInfo info;
            info.CopyFrom(param);
            info.SetName((name + " min").c_str());
            publish(".min", CreateValueWrapper<S, double>(setting, info, [](const S& s) { return s.GetMin(); },
                                                          [](S& s, double v) { s.SetMin(v); }, events));
        }
        if (Accepts(exposure, std::string(base) + ".max")) {
            CParamInfo info;
            info.CopyFrom(param);
            info.SetName((name + " max").c_str());
            publish(".max", CreateValueWrapper<S, double>(setting, info, [](const S& s) { return s.GetMax(); },
                                                          [](S& s, double v) { s.SetMax(v); }, events));
        }
        if (Accepts(exposure, std::string(base) + ".enabled")) {
            CParamInfo info(kParamTypeContinuous, 0.0, 0.0, 0.0, (name + " Enabled").c_str());
            info.SetMax(1.0);
            info.SetType(kParamTypeBoolean);
            info.SetValueToText(new CEnumToText("Off;On", 0), true);
            publish(".enabled", CreateValueWrapper<S, bool>(setting, info, [](const S& s) { return s.IsMIDIEnabled(); },
                                                            [](S& s, bool v) { s.SetMIDIEnabled(v); }, events));
        }
    }
}

} // namespace

void PublishMIDIControl(const IPluginGUIConnections& c, ISkinModel& model, const ISkinModelExposure* exposure,
                        Velk::Core::ICommand* changeCommandA, Velk::Core::ICommand* changeCommandB,
                        Velk::Core::ICommand* midiInputCommand, Velk::Core::ICommand* midiOutputCommand,
                        bool pollValues)
{
    IMIDIController* controller = c.GetMIDIController();
    if (!controller)
        return;
    if (const Velk::DataModel::IConstObjectInfo* info = c.GetMIDIControllerInfo())
        if (info->GetMetaDataFactory() && Accepts(exposure, "dsp.controller"))
            model.AddMetadata("dsp.controller", info->GetMetaDataFactory(), exposure);

    auto* message = new CConstMIDICCMessageTimerProxy(&controller->GetLastMessage(), model.GetTimerProvider());
    Adopt(model, message);
    auto* holder = new Velk::Runtime::CDynamicObject();
    holder->AddMember(new Velk::Core::TOwnership<Velk::Core::IRefreshTime>(message, false),
                      Velk::AppEngine::kRefreshTimeInterfaceId);
    model.GetObjectsDictionary().AddObject("midi.last_message", holder, true);

    using M = IConstMIDICCMessage;
    if (Accepts(exposure, "midi.last_message.channel"))
        model.AddConstParam("midi.last_message.channel",
                            CreateConstValueWrapper<M, int>(message, IntegerInfo("Channel", 1.0, 16.0, 1.0),
                                                            [](const M& m) { return m.GetChannel(); },
                                                            &message->GetChangedEventProvider()),
                            exposure, true);
    if (Accepts(exposure, "midi.last_message.cc"))
        model.AddConstParam("midi.last_message.cc",
                            CreateConstValueWrapper<M, int>(message, IntegerInfo("CC", 0.0, 127.0, 0.0),
                                                            [](const M& m) { return m.GetNumber(); },
                                                            &message->GetChangedEventProvider()),
                            exposure, true);

    Velk::Core::ICommand* const inputCommands[3] = {changeCommandA, changeCommandB, midiInputCommand};
    Velk::Core::ICommand* const outputCommands[3] = {changeCommandA, changeCommandB, midiOutputCommand};
    PublishSettings(model, exposure, "input", controller->GetInputCCSettings(), c.GetInputParams(), nullptr,
                    inputCommands, pollValues);
    PublishSettings(model, exposure, "output", controller->GetOutputCCSettings(), nullptr, c.GetOutputParams(),
                    outputCommands, pollValues);
}

} // namespace Velk::Audio::Plugin
