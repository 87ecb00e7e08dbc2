#include "ModelValues.h"

#include "CommandLine.h"

#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/ParamValueFunctions.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <charconv>

namespace AE = Velk::AppEngine;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

namespace VelkHost {

namespace {

// The shortest text that reads back as the same double.
std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TakeText(char* text)
{
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

// The object of the dictionary by that name, else a member of a group named
// by a dotted prefix ("g.member", through nested groups "outer.inner.member").
// Each step looks for a shorter name, so hostile names end.
Velk::Runtime::IDynamicObject* FindObject(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                                          const std::string& id)
{
    if (Velk::Runtime::IDynamicObject* object = objects.GetObject(id.c_str()))
        return object;
    for (size_t dot = id.rfind('.'); dot != std::string::npos && dot > 0; dot = id.rfind('.', dot - 1)) {
        const auto* group = Velk::DataModel::ModelFaces::QueryConst<Velk::DataModel::IConstObjectsGroup>(
            objects.GetObject(id.substr(0, dot).c_str()));
        if (!group)
            continue;
        if (Velk::Runtime::IDynamicObject* member = FindObject(group->GetConstObjects(), id.substr(dot + 1)))
            return member;
    }
    return nullptr;
}

template <class TObject>
TObject* FindTyped(const AE::IAppObjectsDictionary& objects, const std::string& id)
{
    Velk::Runtime::IDynamicObject* object = FindObject(objects, id);
    return object ? static_cast<TObject*>(object->GetInterface(AE::TLookupKind<TObject>::GetId())) : nullptr;
}

} // namespace

bool SetModelValue(const AE::IAppObjectsDictionary& objects, const std::string& assignment, std::string& id)
{
    const size_t equals = assignment.find('=');
    id = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    if (IParam* param = FindTyped<IParam>(objects, id)) {
        double number = 0;
        std::string why;
        // A number sets the value, any other text goes through the item texts.
        // Snapped to what the type holds, never -0, as a typed value is.
        if (ParseNumber(value, number, why)) {
            const auto& info = param->GetInfo();
            param->SetValue(Velk::DataModel::QuantizeParamValue(number, info.GetMin(), info.GetMax(), info.GetType()) +
                            0.0);
        }
        else
            param->SetValueFromText(value.c_str());
        return true;
    }
    if (IString* text = FindTyped<IString>(objects, id)) {
        text->SetValue(value.c_str());
        return true;
    }
    return false;
}

std::string ModelValueLine(const AE::IAppObjectsDictionary& objects, const std::string& id)
{
    if (IConstParam* param = FindTyped<IConstParam>(objects, id))
        return id + " = " + NumberText(param->GetValue()) + " (" + TakeText(param->GetValueAsText()) + ")\n";
    if (IConstString* text = FindTyped<IConstString>(objects, id)) {
        const char* value = text->GetValue();
        return id + " = \"" + (value ? value : "") + "\"\n";
    }
    return std::string();
}

} // namespace VelkHost
