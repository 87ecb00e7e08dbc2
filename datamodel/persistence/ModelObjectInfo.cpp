#include "datamodel/persistence/ModelObjectInfo.h"

#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "math/functions/IFunction.h"

#include <memory>

namespace Velk::DataModel {

using namespace ModelFaces;

namespace {

// Groups may hold groups; a group that holds itself must not loop forever.
constexpr int kMaxGroupDepth = 32;

bool NumberAbove0(const IConstObjectInfo* info, const char* name, bool absent)
{
    double value = 0.0;
    if (!info || !ReadMetaDataNumber(info->GetMetaDataFactory(), name, value))
        return absent;
    return value > 0.0;
}

bool ResetParam(Velk::Runtime::IDynamicObject* object)
{
    IParam* face = Query<IParam>(object);
    if (!face)
        return false;
    face->SetValue(face->GetInfo().GetDefault());
    return true;
}

bool ResetString(Velk::Runtime::IDynamicObject* object)
{
    IString* face = Query<IString>(object);
    if (!face)
        return false;
    face->SetValue(face->GetInfo().GetDefaultValue());
    return true;
}

template <class T>
bool ResetFunction(Velk::Runtime::IDynamicObject* object)
{
    T* face = Query<T>(object);
    if (!face)
        return false;
    face->SetValue(face->GetInfo().GetDefaultFunction());
    return true;
}

bool ResetCustom(Velk::Runtime::IDynamicObject* object)
{
    ICustom* face = Query<ICustom>(object);
    if (!face)
        return false;
    face->SetValue(face->GetInfo().GetDefaultValue());
    return true;
}

bool Reset(Velk::Runtime::IDynamicObject* object, int depth)
{
    bool any = ResetParam(object);
    any = ResetString(object) || any;
    any = ResetFunction<ICurve>(object) || any;
    any = ResetFunction<ISurface>(object) || any;
    any = ResetCustom(object) || any;
    IObjectsGroup* group = Query<IObjectsGroup>(object);
    if (!group)
        return any;
    if (depth >= kMaxGroupDepth)
        return true;
    std::unique_ptr<Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>> members(
        group->GetObjects().GetObjects());
    if (members)
        for (members->Start(); !members->IsDone(); members->Next())
            Reset(members->GetValue(), depth + 1);
    return true;
}

} // namespace

bool ReadMetaDataNumber(const Velk::Runtime::INamedObjectsFactory* metaData, const char* name, double& value)
{
    TMetaDataItem<IConstParam> item(metaData, name);
    if (!item)
        return false;
    value = item->GetValue();
    return true;
}

bool ReadMetaDataText(const Velk::Runtime::INamedObjectsFactory* metaData, const char* name,
                      Velk::Core::CCharString& text)
{
    TMetaDataItem<IConstString> item(metaData, name);
    if (!item)
        return false;
    text = item->GetValue();
    return true;
}

bool IsPersistent(const IConstObjectInfo* info)
{
    return NumberAbove0(info, "persistent", true);
}

bool IsReadOnly(const IConstObjectInfo* info)
{
    return NumberAbove0(info, "read_only", false);
}

bool HasPersistencePriority(const Velk::Runtime::IDynamicObject* object)
{
    return NumberAbove0(QueryConst<IConstObjectInfo>(object), "persistence_priority", false);
}

bool IsReference(const IConstObjectInfo* info)
{
    return NumberAbove0(info, "is_reference", false);
}

TMetaDataItem<IParam> GetLockedItem(const Velk::Runtime::INamedObjectsFactory* metaData)
{
    return TMetaDataItem<IParam>(metaData, "locked");
}

const char* GetModelObjectTypeId(const Velk::Runtime::IDynamicObject* object)
{
    if (!object)
        return nullptr;
    const char* const ids[] = {TFaceId<IConstParam>::Get(),  TFaceId<IConstString>::Get(),
                               TFaceId<IConstCurve>::Get(),  TFaceId<IConstSurface>::Get(),
                               TFaceId<IConstCustom>::Get(), TFaceId<IConstObjectsGroup>::Get()};
    for (const char* id : ids)
        if (object->GetConstInterface(id))
            return id;
    return nullptr;
}

bool ResetToDefaultValues(Velk::Runtime::IDynamicObject* object)
{
    return Reset(object, 0);
}

} // namespace Velk::DataModel
