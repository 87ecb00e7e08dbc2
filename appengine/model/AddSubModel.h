#pragma once

#include "appengine/model/ISkinModel.h"

namespace Velk::AppEngine {

// Makes a model of another thread reachable from the target model: under the
// model's name, an owned holder of the model and of a proxy factory of its
// objects dictionary (both reached through the model's thread invoker), and
// a cross-thread proxy of each of its objects under name + "." + identifier.
// Nothing is added (and the result is true) when the model has no name or the
// filter, when given, refuses the name; identifiers the filter refuses are
// skipped. False when a publication failed.
bool AddSubModel(ISkinModel& target, ISkinModel& model, const ISkinModelExposure* filter);

} // namespace Velk::AppEngine
