#pragma once

#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/ownership/TDestroyAdapter.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/objects/CParamInfo.h"

#include <functional>

namespace Velk::AppEngine {
class ISkinModel;
class ISkinModelExposure;
} // namespace Velk::AppEngine

namespace Velk::Audio::Plugin {

using IConstParamCapture = Velk::DataModel::TIConstCaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
using IParamCapture = Velk::DataModel::TICaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;

// A parameter whose value an owner's getter gives (as double) and, in the
// read-write form, whose writes reach the owner's setter. Writes to an
// integer are truncated toward zero and clamped to the description's range
// and to the integer's limits; writes to a bool set it when not 0.
template <class TOwner, class TValue>
IConstParamCapture* CreateConstValueWrapper(TOwner* owner, const Velk::DataModel::Objects::IConstParamInfo& info,
                                            std::function<TValue(const TOwner&)> getter,
                                            Velk::Core::IEventProvider* events)
{
    using Wrapper = Velk::DataModel::TConstCaptureValueWrapper<TOwner, Velk::DataModel::Objects::IConstParamInfo,
                                                               Velk::DataModel::Objects::CParamInfo, TValue,
                                                               Velk::DataModel::DefaultGetValueConverter<TValue, double, TValue>>;
    auto* wrapper = new Wrapper(owner, std::move(getter), events, nullptr);
    wrapper->GetWritableInfo().CopyFrom(&info);
    return wrapper;
}

template <class TOwner, class TValue>
IParamCapture* CreateValueWrapper(TOwner* owner, const Velk::DataModel::Objects::IConstParamInfo& info,
                                  std::function<TValue(const TOwner&)> getter,
                                  std::function<void(TOwner&, TValue)> setter, Velk::Core::IEventProvider* events)
{
    using Wrapper = Velk::DataModel::TCaptureValueWrapper<TOwner, Velk::DataModel::Objects::IConstParamInfo,
                                                          Velk::DataModel::Objects::CParamInfo, TValue, TValue,
                                                          Velk::DataModel::DefaultGetValueConverter<TValue, double, TValue>>;
    if constexpr (std::is_integral_v<TValue> && !std::is_same_v<TValue, bool>) {
        // The description's range bounds what an integer owner is given.
        const double low = info.GetMin() < info.GetMax() ? info.GetMin() : info.GetMax();
        const double high = info.GetMin() < info.GetMax() ? info.GetMax() : info.GetMin();
        setter = [setter, low, high](TOwner& target, TValue value) {
            const double v = double(value);
            setter(target, v < low ? TValue(std::ceil(low)) : v > high ? TValue(std::floor(high)) : value);
        };
    }
    auto* wrapper = new Wrapper(owner, std::move(getter), std::move(setter), events, nullptr);
    wrapper->GetWritableInfo().CopyFrom(&info);
    return wrapper;
}

// The pause switch of a timer proxy: a boolean parameter that reads and
// writes whether the proxy refreshes.
template <class TProxy>
IParamCapture* CreatePauseSwitch(TProxy* proxy, const char* name)
{
    Velk::DataModel::Objects::CParamInfo info(Velk::DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, name);
    return CreateValueWrapper<TProxy, bool>(
        proxy, info, [](const TProxy& p) { return p.IsPaused(); }, [](TProxy& p, bool paused) { p.SetPaused(paused); },
        nullptr);
}

// Hands an object to the skin model, which destroys it with itself.
void AdoptDestroy(Velk::AppEngine::ISkinModel& model, Velk::Core::IDestroy* holder);
template <class T>
void Adopt(Velk::AppEngine::ISkinModel& model, T* object)
{
    AdoptDestroy(model, new Velk::CoreUtilities::TDestroyAdapter<T>(object));
}

// Every named object of `source` enters `target`'s dictionary by reference
// as "<source name>.<object name>" (the bare name for a model without a
// name); a filter refuses names. False when one add failed; the walk goes on.
bool ExportModelObjects(Velk::AppEngine::ISkinModel& target, const Velk::AppEngine::ISkinModel& source,
                        const Velk::AppEngine::ISkinModelExposure* filter);
// The same for a sub-skin's model, skipping names the exclude filter accepts.
bool ExportSubSkinObjects(Velk::AppEngine::ISkinModel& target, const Velk::AppEngine::ISkinModel& subSkin,
                          const Velk::AppEngine::ISkinModelExposure* include,
                          const Velk::AppEngine::ISkinModelExposure* exclude);
// Removes from `model` every object whose name `subModel`'s dictionary holds.
void RemoveSubModelObjects(Velk::AppEngine::ISkinModel& model, const Velk::AppEngine::ISkinModel& subModel);

} // namespace Velk::Audio::Plugin

namespace Velk::Audio::Plugin {

// Makes a model of another thread visible in `target`: a holder under the
// model's name, and a cross-thread proxy of each object under
// "<model>.<object>". False when one registration failed.
bool ExposeModel(Velk::AppEngine::ISkinModel& target, Velk::AppEngine::ISkinModel& source,
                 const Velk::AppEngine::ISkinModelExposure* filter);

} // namespace Velk::Audio::Plugin

namespace Velk::DataModel {
class IConstObjectInfo;
}

namespace Velk::Audio::Plugin {

// Subscribes the listeners to every value item of the description's
// metadata (and of nested descriptions), on the model's thread, for as long
// as the model lives.
void WatchMetadata(Velk::AppEngine::ISkinModel& model, const Velk::DataModel::IConstObjectInfo& info,
                   Velk::Core::ICommand* listenerA, Velk::Core::ICommand* listenerB);

} // namespace Velk::Audio::Plugin
