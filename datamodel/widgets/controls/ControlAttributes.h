#pragma once

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::Controls {

class IParamViewerConfig;
class IParamControl;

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
