#include "widgets/controls/ControlAttributes.h"

#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "widgets/controls/IParamViewer.h"

#include <cstring>
#include <string>

namespace Velk::DataModel::Controls {

using Velk::CoreUtilities::StringEquals;

CPrefixedAttributes::CPrefixedAttributes(const Velk::Containers::IConstNamedAttributes& element, const char* prefix)
    : m_element(element)
    , m_prefix(prefix ? prefix : "")
{
}

const char* CPrefixedAttributes::Get(const char* name) const
{
    return m_element.GetValue((m_prefix + name).c_str());
}

int CPrefixedAttributes::Integer(const char* name, int defaultValue) const
{
    int value = defaultValue;
    return Velk::CoreUtilities::ParseInt(Get(name), value, 10) > 0 ? value : defaultValue;
}

double CPrefixedAttributes::Number(const char* name, double defaultValue) const
{
    const char* text = Get(name);
    if (StringEquals(text, "true"))
        return 1.0;
    if (StringEquals(text, "false"))
        return 0.0;
    double value = defaultValue;
    return Velk::CoreUtilities::ParseDouble(text, value) > 0 ? value : defaultValue;
}

bool CPrefixedAttributes::Is(const char* name, const char* word) const
{
    return StringEquals(Get(name), word);
}

bool CPrefixedAttributes::OptIn(const char* name) const
{
    return Is(name, "true") || Is(name, "1");
}

bool CPrefixedAttributes::OptOut(const char* name) const
{
    return !(Is(name, "false") || Is(name, "0"));
}


int ResponseCurveCode(const char* name)
{
    static const struct
    {
        const char* name;
        int code;
    } kCurves[] = {{"log3", 0},   {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
                   {"exp", 7},    {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12}};
    for (const auto& curve : kCurves)
        if (StringEquals(name, curve.name))
            return curve.code;
    return 6;
}

void ApplyViewerConfigAttributes(IParamViewerConfig& config, const Velk::Containers::IConstNamedAttributes& element,
                                 const char* prefix, int minimumPositionsCount)
{
    const CPrefixedAttributes attributes(element, prefix);
    const int count = attributes.Integer("positions_count", -1);
    if (count != -1 || minimumPositionsCount != 0)
        config.SetPositionsCount(count > minimumPositionsCount ? count : minimumPositionsCount);
    config.SetResponseCurve(ResponseCurveCode(attributes.Get("response_curve")));
    config.SetZoom(attributes.Number("zoom", 1.0));
    config.SetOffset(attributes.Number("offset", 0.0));
    config.EnablePositionsZoom(attributes.OptIn("enable_positions_zoom"));
    config.SetPositionsZoomBaseFactor(attributes.Integer("positions_zoom_base_factor", 1));
    config.SetMaxPositionsZoom(attributes.Integer("max_positions_zoom", -1));
    config.SetLogScale(StringEquals(attributes.Get("scale"), "log"));
    config.SetUseParameterCurve(attributes.OptOut("use_parameter_curve"));
}

void ApplyFineRatioAttribute(IParamControl& control, const Velk::Containers::IConstNamedAttributes& element,
                             const char* prefix)
{
    control.SetFineRatio(CPrefixedAttributes(element, prefix).Integer("fine_ratio", 10));
}

} // namespace Velk::DataModel::Controls
