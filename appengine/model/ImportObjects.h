#pragma once

#include "appengine/model/ISkinModel.h"

namespace Velk::AppEngine {

// Enters in the target's dictionary, by reference and under the same
// identifier, every object of the source whose identifier the filter holds
// (every one without a filter) and the exclusion does not. With a prefix,
// the names become prefix + "." + identifier, and the filters see that name.
// False when an add failed; the walk goes on.
bool ImportObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter,
                   const ISkinModelExposure* exclusion, const char* prefix = nullptr);

} // namespace Velk::AppEngine
