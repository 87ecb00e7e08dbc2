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

// The first interface the object offers, in the order writable kinds come
// first, surfaces, curves and properties before actions, parameters and
// strings, gives its proxy and registration.
bool ExposeObject(ISkinModel& target, const std::string& id, Velk::Runtime::IDynamicObject* object,
                  const ISkinModelExposure* filter, Invoker* targetInvoker, Invoker* sourceInvoker)
{
    using namespace Velk::DataModel::Objects;
    if (auto* s = static_cast<ISurface*>(object->GetInterface(Ids::kCaptureSurface)))
        return target.AddSurfaceProxy(id.c_str(), new TCaptureObjectMTProxy<ISurface, IConstSurface, CSurfaceInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstSurface*>(object->GetConstInterface(Ids::kConstCaptureSurface)))
        return target.AddConstSurfaceProxy(id.c_str(), new TConstCaptureObjectMTProxy<IConstSurface, CSurfaceInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<ICurve*>(object->GetInterface(Ids::kCaptureCurve)))
        return target.AddCurveProxy(id.c_str(), new TCaptureObjectMTProxy<ICurve, IConstCurve, CCurveInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstCurve*>(object->GetConstInterface(Ids::kConstCaptureCurve)))
        return target.AddConstCurveProxy(id.c_str(), new TConstCaptureObjectMTProxy<IConstCurve, CCurveInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<ICustom*>(object->GetInterface(Ids::kCaptureCustomProperty)))
        return target.AddCustomPropertyProxy(id.c_str(), new TCaptureObjectMTProxy<ICustom, IConstCustom, CCustomPropertyInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstCustom*>(object->GetConstInterface(Ids::kConstCaptureCustomProperty)))
        return target.AddConstCustomPropertyProxy(id.c_str(), new TConstCaptureObjectMTProxy<IConstCustom, CCustomPropertyInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstAction*>(object->GetConstInterface(Ids::kConstAction)))
        return target.AddActionProxy(id.c_str(), new CConstActionMTProxy(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<IParam*>(object->GetInterface(Ids::kCaptureParam)))
        return target.AddParamProxy(id.c_str(), new TCaptureObjectMTProxy<IParam, IConstParam, CParamInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstParam*>(object->GetConstInterface(Ids::kConstCaptureParam)))
        return target.AddConstParamProxy(id.c_str(), new TConstCaptureObjectMTProxy<IConstParam, CParamInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<IString*>(object->GetInterface(Ids::kCaptureString)))
        return target.AddStringProxy(id.c_str(), new TCaptureObjectMTProxy<IString, IConstString, CStringInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstString*>(object->GetConstInterface(Ids::kConstCaptureString)))
        return target.AddConstStringProxy(id.c_str(), new TConstCaptureObjectMTProxy<IConstString, CStringInfo>(s, targetInvoker, sourceInvoker), filter, true);
    return true; // nothing to expose
}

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
                ok = ExposeObject(target, full, object, filter, targetInvoker, sourceInvoker) && ok;
        objects->Next();
        names->Next();
    }
    return ok;
}

} // namespace Velk::Audio::Plugin
