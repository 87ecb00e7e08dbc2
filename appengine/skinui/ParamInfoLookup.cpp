#include "appengine/skinui/ParamInfoLookup.h"

#include "appengine/factory/ModelLookups.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

namespace Velk::AppEngine {

const Velk::DataModel::Objects::IConstParamInfo* GetParamInfoById(const IConstAppObjectsDictionary& dictionary,
                                                                  const char* identifier, bool report)
{
    using Velk::DataModel::Objects::IConstParamInfo;
    // A parameter gives its own description: the model's parameters do not
    // offer the description as an interface of their own.
    Velk::Runtime::IDynamicObject* object = identifier ? dictionary.GetObject(identifier) : nullptr;
    if (object && !object->GetInterface(TLookupKind<IConstParamInfo>::GetId()))
        if (auto* param = static_cast<Velk::DataModel::ModelFaces::IConstParam*>(
                object->GetInterface(TLookupKind<Velk::DataModel::ModelFaces::IConstParam>::GetId())))
            return &param->GetInfo();
    return FindTypedObject<IConstParamInfo>(dictionary, identifier, report);
}

} // namespace Velk::AppEngine
