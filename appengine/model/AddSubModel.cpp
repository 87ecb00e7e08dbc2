#include "appengine/model/AddSubModel.h"

#include "core/ownership/TOwnership.h"
#include "core/runtime/CDynamicObject.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/proxies/CConstActionMTProxy.h"
#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/TCaptureObjectMTProxy.h"
#include "datamodel/runtime/CollectNames.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>

namespace Velk::AppEngine {

using namespace Velk::DataModel;
using namespace Velk::DataModel::ModelFaces;
namespace Ids = Velk::Runtime::ModelInterfaceIds;
using Invoker = Velk::System::IThreadInvoker;

namespace {

// Where the holder of a sub-model offers its objects' proxy factory.
constexpr const char* kNamedObjectsFactoryId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

// The proxy of the first interface the object offers, writable kinds first.
bool PublishProxy(ISkinModel& target, const char* id, Velk::Runtime::IDynamicObject* object,
                  const ISkinModelExposure* filter, Invoker* targetInvoker, Invoker* sourceInvoker)
{
    using namespace Velk::DataModel::Objects;
    if (auto* s = static_cast<ISurface*>(object->GetInterface(Ids::kCaptureSurface)))
        return target.AddSurfaceProxy(
            id, new TCaptureObjectMTProxy<ISurface, IConstSurface, CSurfaceInfo>(s, targetInvoker, sourceInvoker),
            filter, true);
    if (auto* s = static_cast<const IConstSurface*>(object->GetConstInterface(Ids::kConstCaptureSurface)))
        return target.AddConstSurfaceProxy(
            id, new TConstCaptureObjectMTProxy<IConstSurface, CSurfaceInfo>(s, targetInvoker, sourceInvoker), filter,
            true);
    if (auto* s = static_cast<ICurve*>(object->GetInterface(Ids::kCaptureCurve)))
        return target.AddCurveProxy(
            id, new TCaptureObjectMTProxy<ICurve, IConstCurve, CCurveInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstCurve*>(object->GetConstInterface(Ids::kConstCaptureCurve)))
        return target.AddConstCurveProxy(
            id, new TConstCaptureObjectMTProxy<IConstCurve, CCurveInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<ICustom*>(object->GetInterface(Ids::kCaptureCustomProperty)))
        return target.AddCustomPropertyProxy(
            id, new TCaptureObjectMTProxy<ICustom, IConstCustom, CCustomPropertyInfo>(s, targetInvoker, sourceInvoker),
            filter, true);
    if (auto* s = static_cast<const IConstCustom*>(object->GetConstInterface(Ids::kConstCaptureCustomProperty)))
        return target.AddConstCustomPropertyProxy(
            id, new TConstCaptureObjectMTProxy<IConstCustom, CCustomPropertyInfo>(s, targetInvoker, sourceInvoker),
            filter, true);
    if (auto* s = static_cast<const IConstAction*>(object->GetConstInterface(Ids::kConstAction)))
        return target.AddActionProxy(id, new CConstActionMTProxy(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<IParam*>(object->GetInterface(Ids::kCaptureParam)))
        return target.AddParamProxy(
            id, new TCaptureObjectMTProxy<IParam, IConstParam, CParamInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<const IConstParam*>(object->GetConstInterface(Ids::kConstCaptureParam)))
        return target.AddConstParamProxy(
            id, new TConstCaptureObjectMTProxy<IConstParam, CParamInfo>(s, targetInvoker, sourceInvoker), filter, true);
    if (auto* s = static_cast<IString*>(object->GetInterface(Ids::kCaptureString)))
        return target.AddStringProxy(
            id, new TCaptureObjectMTProxy<IString, IConstString, CStringInfo>(s, targetInvoker, sourceInvoker), filter,
            true);
    if (auto* s = static_cast<const IConstString*>(object->GetConstInterface(Ids::kConstCaptureString)))
        return target.AddConstStringProxy(
            id, new TConstCaptureObjectMTProxy<IConstString, CStringInfo>(s, targetInvoker, sourceInvoker), filter,
            true);
    return true; // a kind without proxy stays out of reach
}

} // namespace

bool AddSubModel(ISkinModel& target, ISkinModel& model, const ISkinModelExposure* filter)
{
    const char* name = model.GetName();
    if (Velk::CoreUtilities::IsNullOrEmpty(name) || (filter && !filter->IsExposed(name)))
        return true;
    Invoker* sourceInvoker = model.GetThreadInvoker();
    Invoker* targetInvoker = target.GetThreadInvoker();
    auto* holder = new Velk::Runtime::CDynamicObject();
    holder->AddMember(new Velk::Core::TOwnership<Velk::Runtime::INamedObjectsFactory>(
                          new Objects::CNamedObjectsMTProxyFactory(&model.GetObjectsDictionary(), sourceInvoker), true),
                      kNamedObjectsFactoryId);
    holder->AddMember(new Velk::Core::TOwnership<ISkinModel>(&model, false), Ids::kSkinModel);
    bool result = target.GetObjectsDictionary().AddObject(name, holder, true);
    const std::string prefix = std::string(name) + ".";
    auto& dictionary = model.GetObjectsDictionary();
    for (const std::string& objectId : Velk::Runtime::CollectNames(dictionary.GetNames())) {
        const std::string id = prefix + objectId;
        if (filter && !filter->IsExposed(id.c_str()))
            continue;
        if (Velk::Runtime::IDynamicObject* object = dictionary.GetObject(objectId.c_str()))
            result = PublishProxy(target, id.c_str(), object, filter, targetInvoker, sourceInvoker) && result;
    }
    return result;
}

} // namespace Velk::AppEngine
