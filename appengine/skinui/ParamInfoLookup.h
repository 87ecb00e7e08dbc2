#pragma once

#include "appengine/model/IAppObjectsDictionary.h"

namespace Velk::DataModel::Objects {
class IConstParamInfo;
}

namespace Velk::AppEngine {

// The parameter description named by the identifier, or null; with report
// set, a missing object or one of another kind is logged (as an error) when
// the dictionary has a log.
const Velk::DataModel::Objects::IConstParamInfo* GetParamInfoById(const IConstAppObjectsDictionary& dictionary,
                                                                  const char* identifier, bool report);

} // namespace Velk::AppEngine
