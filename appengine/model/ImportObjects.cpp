#include "appengine/model/ImportObjects.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

bool ImportObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter,
                   const ISkinModelExposure* exclusion, const char* prefix)
{
    const auto& dictionary = source.GetObjectsDictionary();
    std::unique_ptr<Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>> objects(dictionary.GetObjects());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(dictionary.GetNames());
    if (!objects || !names)
        return true;
    const std::string head = prefix && *prefix ? std::string(prefix) + "." : std::string();
    bool ok = true;
    objects->Start();
    names->Start();
    for (; !names->IsDone() && !objects->IsDone(); objects->Next(), names->Next()) {
        const std::string name = head + (names->GetValue() ? names->GetValue() : "");
        if ((!filter || filter->IsExposed(name.c_str())) && !(exclusion && exclusion->IsExposed(name.c_str())))
            ok = target.GetObjectsDictionary().AddObject(name.c_str(), objects->GetValue(), false) && ok;
    }
    return ok;
}

} // namespace Velk::AppEngine
