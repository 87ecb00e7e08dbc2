#pragma once

// The value wrappers through which the settings pages show plain values
// (switches, rates, the fields of a MIDI control setting, the enabled state
// of a control) with parameter-bound controls.
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"

#include <charconv>
#include <cstring>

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

// Numbers as the settings pages show them ("%.0f" and the like); a typed
// text is taken only when all of it is one number (blanks around it aside),
// so "7x" or "12abc" change nothing.
class CWholeTextNumber : public Velk::DataModel::Objects::CParamValueToText
{
public:
    explicit CWholeTextNumber(const char* format) : CParamValueToText(format, false, "{value}") {}
    bool TextToValue(const char* text, double* value) const override
    {
        if (!text || !value)
            return false;
        const char* begin = text;
        const char* end = text + std::strlen(text);
        while (begin < end && (*begin == ' ' || *begin == '\t'))
            ++begin;
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
        if (begin < end && *begin == '+')
            ++begin;
        double parsed = 0.0;
        const auto result = std::from_chars(begin, end, parsed);
        if (begin == end || result.ec != std::errc() || result.ptr != end)
            return false;
        *value = parsed;
        return true;
    }
    Velk::DataModel::Objects::IParamValueToText* Clone() const override { return new CWholeTextNumber(*this); }
};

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
