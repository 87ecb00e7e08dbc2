#include "appengine/skinui/ParamInfoLookup.h"

#include "appengine/factory/ModelLookups.h"

namespace Velk::AppEngine {

const Velk::DataModel::Objects::IConstParamInfo* GetParamInfoById(const IConstAppObjectsDictionary& dictionary,
                                                                  const char* identifier, bool report)
{
    return FindTypedObject<Velk::DataModel::Objects::IConstParamInfo>(dictionary, identifier, report);
}

} // namespace Velk::AppEngine
