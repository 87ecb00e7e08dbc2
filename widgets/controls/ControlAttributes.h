#pragma once

#include <string>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::Controls {

class IParamViewerConfig;
class IParamControl;

// Reads a skin element's attributes under one prefix; texts compare byte for
// byte.
class CPrefixedAttributes
{
public:
    CPrefixedAttributes(const Velk::Containers::IConstNamedAttributes& element, const char* prefix = nullptr);

    // Null when absent.
    const char* Get(const char* name) const;
    // Base 10; the default when absent or unreadable.
    int Integer(const char* name, int defaultValue) const;
    // "true" reads as 1 and "false" as 0; the default when absent or unreadable.
    double Number(const char* name, double defaultValue) const;
    // Whether the attribute is exactly the word.
    bool Is(const char* name, const char* word) const;
    // On only for "true" or "1".
    bool OptIn(const char* name) const;
    // Off only for "false" or "0".
    bool OptOut(const char* name) const;

private:
    const Velk::Containers::IConstNamedAttributes& m_element;
    std::string m_prefix;
};

// The response-curve code of its skin name ("log3" ... "exp3"); 6, the
// straight line, for any other name or none.
int ResponseCurveCode(const char* name);

// The display attributes of param-bound skin elements, each name preceded
// by the prefix ("x_", "y_" or none): "positions_count" (applied when not -1,
// or when the element asks for a minimum count, as the larger of the two),
// "response_curve", "zoom", "offset", "enable_positions_zoom",
// "positions_zoom_base_factor", "max_positions_zoom", "scale" ("log") and
// "use_parameter_curve", in that order.
void ApplyViewerConfigAttributes(IParamViewerConfig& config, const Velk::Containers::IConstNamedAttributes& element,
                                 const char* prefix = nullptr, int minimumPositionsCount = 0);

// "fine_ratio" (default 10), applied after the display attributes.
void ApplyFineRatioAttribute(IParamControl& control, const Velk::Containers::IConstNamedAttributes& element,
                             const char* prefix = nullptr);

} // namespace Velk::DataModel::Controls
