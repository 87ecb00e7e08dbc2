#include "appengine/model/AddSubModel.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/ownership/TOwnership.h"
#include "core/runtime/CDynamicObject.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/proxies/CConstActionMTProxy.h"
#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/TCaptureObjectMTProxy.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <memory>
#include <string>

namespace Velk::Audio::Plugin {

using Velk::AppEngine::ISkinModel;
using Velk::AppEngine::ISkinModelExposure;
using namespace Velk::DataModel;
using namespace Velk::DataModel::ModelFaces;
namespace Ids = Velk::Runtime::ModelInterfaceIds;

namespace {

constexpr const char* kNamedObjectsFactoryId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";
constexpr const char* kSkinModelId = "{B016A005-F4AF-4481-90F5-E26269045BAE}";

using Invoker = Velk::System::IThreadInvoker;

} // namespace

bool ExposeModel(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* filter)
{
    Invoker* targetInvoker = target.GetThreadInvoker();
    Invoker* sourceInvoker = source.GetThreadInvoker();
    bool ok = true;
    const std::string modelName = source.GetName() ? source.GetName() : "";
    if (!modelName.empty() && (!filter || filter->IsExposed(modelName.c_str()))) {
        auto* holder = new Velk::Runtime::CDynamicObject();
        holder->AddMember(new Velk::Core::TOwnership<Velk::Runtime::INamedObjectsFactory>(
                              new Velk::DataModel::Objects::CNamedObjectsMTProxyFactory(&source.GetObjectsDictionary(),
                                                                                        sourceInvoker),
                              true),
                          kNamedObjectsFactoryId);
        holder->AddMember(new Velk::Core::TOwnership<ISkinModel>(&source, false), kSkinModelId);
        ok = target.GetObjectsDictionary().AddObject(modelName.c_str(), holder, true);
    }
    auto& dictionary = source.GetObjectsDictionary();
    std::unique_ptr<Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>> objects(dictionary.GetObjects());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(dictionary.GetNames());
    if (!objects || !names)
        return ok;
    objects->Start();
    names->Start();
    while (!names->IsDone() && !objects->IsDone()) {
        const std::string full = modelName.empty() ? std::string(names->GetValue()) : modelName + "." + names->GetValue();
        if (Velk::Runtime::IDynamicObject* object = objects->GetValue())
            if (!filter || filter->IsExposed(full.c_str()))
                ok = Velk::AppEngine::PublishObjectProxy(target, full.c_str(), object, filter, targetInvoker, sourceInvoker) &&
                     ok;
        objects->Next();
        names->Next();
    }
    return ok;
}

} // namespace Velk::Audio::Plugin
