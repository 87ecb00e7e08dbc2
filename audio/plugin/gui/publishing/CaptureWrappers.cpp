#include "audio/plugin/gui/publishing/CaptureWrappers.h"

#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "appengine/model/ImportObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::Plugin {

namespace {

bool Walk(Velk::AppEngine::ISkinModel& target, const Velk::AppEngine::ISkinModel& source,
          const Velk::AppEngine::ISkinModelExposure* include, const Velk::AppEngine::ISkinModelExposure* exclude)
{
    return Velk::AppEngine::ImportObjects(target, source, include, exclude, source.GetName());
}

} // namespace

void AdoptDestroy(Velk::AppEngine::ISkinModel& model, Velk::Core::IDestroy* holder)
{
    model.AddDestroy(holder);
}

bool ExportModelObjects(Velk::AppEngine::ISkinModel& target, const Velk::AppEngine::ISkinModel& source,
                        const Velk::AppEngine::ISkinModelExposure* filter)
{
    return Walk(target, source, filter, nullptr);
}

bool ExportSubSkinObjects(Velk::AppEngine::ISkinModel& target, const Velk::AppEngine::ISkinModel& subSkin,
                          const Velk::AppEngine::ISkinModelExposure* include,
                          const Velk::AppEngine::ISkinModelExposure* exclude)
{
    return Walk(target, subSkin, include, exclude);
}

void RemoveSubModelObjects(Velk::AppEngine::ISkinModel& model, const Velk::AppEngine::ISkinModel& subModel)
{
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(
        subModel.GetObjectsDictionary().GetNames());
    if (!names)
        return;
    std::vector<std::string> all;
    for (names->Start(); !names->IsDone(); names->Next())
        all.emplace_back(names->GetValue());
    for (const std::string& name : all)
        model.RemoveObject(name.c_str());
}

} // namespace Velk::Audio::Plugin
