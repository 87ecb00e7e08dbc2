#pragma once

// The value wrappers through which the settings pages show plain values
// (switches, rates, the fields of a MIDI control setting, the enabled state
// of a control) with parameter-bound controls.
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::Audio::Plugin {

// A description made as the pages make theirs: continuous and empty first,
// then minimum, maximum, default and type, in that order.
inline Velk::DataModel::Objects::CParamInfo MakeSettingsParamInfo(int type, double min, double max, double def)
{
    Velk::DataModel::Objects::CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 0.0, 0.0, 0.0);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(def);
    info.SetType(type);
    return info;
}

template <class T>
IParamCapture* NewValueWrapper(Velk::Core::TIValue<T>& value, const Velk::DataModel::Objects::IConstParamInfo& info)
{
    return CreateValueWrapper<Velk::Core::TIValue<T>, T>(
        &value, info, [](const Velk::Core::TIValue<T>& v) { return v.GetValue(); },
        [](Velk::Core::TIValue<T>& v, T x) { v.SetValue(x); }, &value.GetValueChangedEventProvider());
}

// The enabled state of a control or a link.
inline IParamCapture* NewEnableWrapper(Velk::Core::IEnable& target)
{
    static const Velk::DataModel::Objects::CParamInfo info = MakeSettingsParamInfo(0, 0, 1, 0);
    return CreateValueWrapper<Velk::Core::IEnable, bool>(
        &target, info, [](const Velk::Core::IEnable& e) { return e.IsEnabled(); },
        [](Velk::Core::IEnable& e, bool on) { e.Enable(on); }, target.GetEnabledEventProvider());
}

} // namespace Velk::Audio::Plugin
