#include "script/model/ModelScriptTypes.h"

#include "core/serialization/CDataStreamAttribute.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IValueSerialize.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/values/GenericPropertyValueWrapper.h"
#include "math/functions/IFunction.h"
#include "script/app/CASAppScriptEngine.h"
#include "script/engine/ASCallingConvention.h"
#include "script/model/CASProxies.h"
#include "script/streams/CASDictionaryDataStreams.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <memory>
#include <string>

namespace Velk::AppEngineAngelScript {

using namespace AngelScript;
using Velk::AngelScriptEngine::ObjLast;
using Velk::AngelScriptEngine::RegisterBehaviour;
using Velk::AngelScriptEngine::RegisterMethod;

namespace {

using ConstParam = CASConstCaptureParamProxy;
using Param = CASCaptureParamProxy;
using ConstString = CASConstCaptureStringProxy;
using String = CASCaptureStringProxy;
using ConstCurve = CASConstCaptureCurveProxy;
using Curve = CASCaptureCurveProxy;
using ConstSurface = CASConstCaptureSurfaceProxy;
using Surface = CASCaptureSurfaceProxy;
using ConstProperty = CASConstCaptureCustomPropertyProxy;
using Property = CASCaptureCustomPropertyProxy;
using ConstGroup = CASConstObjectsGroupProxy;
using Group = CASObjectsGroupProxy;

// Sets an engine's default namespace for one scope.
class CScopedNamespace
{
public:
    CScopedNamespace(asIScriptEngine* engine, const char* ns)
        : m_engine(engine)
        , m_saved(engine->GetDefaultNamespace() ? engine->GetDefaultNamespace() : "")
    {
        engine->SetDefaultNamespace(ns ? ns : "");
    }
    CScopedNamespace(const CScopedNamespace&) = delete;
    CScopedNamespace& operator=(const CScopedNamespace&) = delete;
    ~CScopedNamespace() { m_engine->SetDefaultNamespace(m_saved.c_str()); }

private:
    asIScriptEngine* m_engine;
    std::string m_saved;
};

// Object

void ObjectAddRef(CASProxyBase* proxy)
{
    proxy->GetSet().AddRef();
}

void ObjectRelease(CASProxyBase* proxy)
{
    proxy->GetSet().Release();
}

CASProxyBase* ObjectCast(CASProxyBase* proxy)
{
    proxy->GetSet().AddRef();
    return proxy;
}

// Registers, on a type with an explicit name, the implicit cast to the
// default type of the registering function.
bool RegisterCast(asIScriptEngine* engine, const char* name, const char* defaultName)
{
    if (!name)
        return true;
    const std::string declaration = std::string("Vk::") + defaultName + "@ opImplCast()";
    return RegisterMethod(engine, name, declaration.c_str(), ObjLast<&ObjectCast>()) >= 0;
}

// Values and value serialization

bool SaveValueTo(const Velk::Runtime::IDynamicObject* object, CScriptDictionary& dictionary)
{
    asIScriptContext* context = asGetActiveContext();
    if (!object || !context)
        return false;
    const auto* serializer = static_cast<const Velk::Serialization::IValueSerialize*>(
        object->GetConstInterface(Velk::Serialization::IValueSerialize::InterfaceId));
    if (!serializer)
        return false;
    Velk::AngelScriptEngine::CASDictionaryWriteDataStream stream(context->GetEngine(), &dictionary);
    Velk::Serialization::CWriteDataStreamAttribute holder(stream, "");
    return serializer->Serialize(holder);
}

bool LoadValueFrom(Velk::Runtime::IDynamicObject* object, const CScriptDictionary& dictionary)
{
    asIScriptContext* context = asGetActiveContext();
    if (!object || !context)
        return false;
    auto* deserializer = static_cast<Velk::Serialization::IValueDeSerialize*>(
        object->GetInterface(Velk::Serialization::IValueDeSerialize::InterfaceId));
    if (!deserializer)
        return false;
    // The reader only reads the dictionary.
    Velk::AngelScriptEngine::CASDictionaryReadDataStream stream(context->GetEngine(),
                                                                const_cast<CScriptDictionary*>(&dictionary));
    Velk::Serialization::CReadDataStreamAttribute holder(stream, "");
    return deserializer->DeSerialize(holder);
}

// Parameters

double ParamValue(ConstParam* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue() : 0.0;
}

double ParamAdd(double x, ConstParam* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue() + x : 0.0;
}

double ParamSub(double x, ConstParam* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue() - x : 0.0;
}

double ParamMul(double x, ConstParam* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue() * x : 0.0;
}

double ParamDiv(double x, ConstParam* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue() / x : 0.0;
}

Param& ParamAssign(double x, Param* p)
{
    if (auto* write = p->Write())
        write->SetValue(x);
    return *p;
}

Param& ParamAssignBool(bool x, Param* p)
{
    return ParamAssign(x ? 1.0 : 0.0, p);
}

// Reads, computes in double precision and hands the result over unchanged.
template <class F>
Param& ParamUpdate(Param* p, F compute)
{
    const auto* read = p->Read();
    auto* write = read ? p->Write() : nullptr;
    if (write)
        write->SetValue(compute(read->GetValue()));
    return *p;
}

Param& ParamPostInc(Param* p)
{
    return ParamUpdate(p, [](double v) { return v + 1; });
}

Param& ParamPostDec(Param* p)
{
    return ParamUpdate(p, [](double v) { return v - 1; });
}

Param& ParamAddAssign(double x, Param* p)
{
    return ParamUpdate(p, [x](double v) { return v + x; });
}

Param& ParamSubAssign(double x, Param* p)
{
    return ParamUpdate(p, [x](double v) { return v - x; });
}

Param& ParamMulAssign(double x, Param* p)
{
    return ParamUpdate(p, [x](double v) { return v * x; });
}

Param& ParamDivAssign(double x, Param* p)
{
    return ParamUpdate(p, [x](double v) { return v / x; });
}

// Strings

std::string StringValue(ConstString* p)
{
    const auto* read = p->Read();
    const char* text = read ? read->GetValue() : nullptr;
    return text ? text : "";
}

std::string StringAddString(const ConstString& other, ConstString* p)
{
    const std::string value = StringValue(p);
    return value + StringValue(const_cast<ConstString*>(&other));
}

std::string StringAddText(const std::string& text, ConstString* p)
{
    return StringValue(p) + text;
}

String& StringAssignText(const std::string& text, String* p)
{
    if (auto* write = p->Write())
        write->SetValue(text.c_str());
    return *p;
}

String& StringAssignString(const ConstString& other, String* p)
{
    const auto* read = other.Read();
    if (read)
        StringAssignText(StringValue(const_cast<ConstString*>(&other)), p);
    return *p;
}

String& StringAddAssignString(const ConstString& other, String* p)
{
    const auto* read = other.Read();
    if (read && p->Read())
        StringAssignText(StringValue(p) + StringValue(const_cast<ConstString*>(&other)), p);
    return *p;
}

String& StringAddAssignText(const std::string& text, String* p)
{
    if (p->Read())
        StringAssignText(StringValue(p) + text, p);
    return *p;
}

// Curves and surfaces

double CurveCall(double x, ConstCurve* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue().Evaluate(x) : 0.0;
}

Curve& CurveAssign(const ConstCurve& other, Curve* p)
{
    const auto* read = other.Read();
    auto* write = read ? p->Write() : nullptr;
    if (write) {
        // A copy first: the other curve may be this one.
        std::unique_ptr<Velk::Math::IFunction> copy(read->GetValue().Clone());
        write->SetValue(*copy);
    }
    return *p;
}

double SurfaceCall(double x, double y, ConstSurface* p)
{
    const auto* read = p->Read();
    return read ? read->GetValue().Evaluate(x, y) : 0.0;
}

Surface& SurfaceAssign(const ConstSurface& other, Surface* p)
{
    const auto* read = other.Read();
    auto* write = read ? p->Write() : nullptr;
    if (write) {
        std::unique_ptr<Velk::Math::IBinaryFunction> copy(read->GetValue().Clone());
        write->SetValue(*copy);
    }
    return *p;
}

// Custom properties

bool PropertySaveTo(CScriptDictionary& dictionary, ConstProperty* p)
{
    return SaveValueTo(p->Object(), dictionary);
}

bool PropertyLoadFrom(const CScriptDictionary& dictionary, Property* p)
{
    return LoadValueFrom(p->WritableObject(), dictionary);
}

const Faces::IConstCustom* ReadCustom(Velk::Runtime::IDynamicObject* object)
{
    if (!object)
        return nullptr;
    if (const auto* read = Faces::QueryConst<Faces::IConstCustom>(object))
        return read;
    return Faces::Query<Faces::ICustom>(object);
}

Property& PropertyAssignProperty(const ConstProperty& other, Property* p)
{
    const Faces::IConstCustom* source = ReadCustom(other.Object());
    Velk::Runtime::IDynamicObject* object = source ? p->WritableObject() : nullptr;
    Faces::ICustom* target = object ? Faces::Query<Faces::ICustom>(object) : nullptr;
    if (target) {
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> copy(source->GetValue().Clone());
        if (copy)
            target->SetValue(*copy);
    }
    return *p;
}

Property& PropertyAssignCurve(const ConstCurve& curve, Property* p)
{
    const auto* read = curve.Read();
    Velk::Runtime::IDynamicObject* object = read ? p->WritableObject() : nullptr;
    if (Faces::ICustom* target = object ? Faces::Query<Faces::ICustom>(object) : nullptr) {
        const Velk::DataModel::Objects::CFunctionPropertyValue value(read->GetValue());
        target->SetValue(value);
    }
    return *p;
}

// Groups

bool GroupSaveTo(CScriptDictionary& dictionary, ConstGroup* p)
{
    return p->Read() && SaveValueTo(p->Object(), dictionary);
}

CScriptHandle GroupIndex(const std::string& alias, ConstGroup* p)
{
    const auto* group = p->Read();
    if (!group || alias.empty())
        return CScriptHandle();
    Velk::Runtime::IDynamicObject* member = group->GetConstObjects().GetObject(alias.c_str());
    return member ? p->Engine().GetObjectByModelObject(member) : CScriptHandle();
}

CScriptArray* GroupKeys(ConstGroup* p)
{
    const auto* group = p->Read();
    if (!group || !p->StringArrayType())
        return nullptr;
    CScriptArray* keys = CScriptArray::Create(p->StringArrayType());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(group->GetConstObjects().GetNames());
    for (names->Start(); !names->IsDone(); names->Next()) {
        std::string name = names->GetValue() ? names->GetValue() : "";
        keys->InsertLast(&name);
    }
    return keys;
}

bool GroupLoadFrom(const CScriptDictionary& dictionary, Group* p)
{
    return p->Write() && LoadValueFrom(p->Object(), dictionary);
}

Group& GroupAssign(const ConstGroup& other, Group* p)
{
    if (!other.Read() || !p->Write())
        return *p;
    const auto* serializer = other.Object() ? static_cast<const Velk::Serialization::IValueSerialize*>(
                                                  other.Object()->GetConstInterface(Velk::Serialization::IValueSerialize::InterfaceId))
                                            : nullptr;
    auto* deserializer = static_cast<Velk::Serialization::IValueDeSerialize*>(
        p->Object()->GetInterface(Velk::Serialization::IValueDeSerialize::InterfaceId));
    if (!serializer || !deserializer)
        return *p;
    Velk::Serialization::CMemDataObject content;
    Velk::Serialization::CWriteDataStreamAttribute written(content, "");
    if (serializer->Serialize(written)) {
        Velk::Serialization::CReadDataStreamAttribute read(content, "");
        deserializer->DeSerialize(read);
    }
    return *p;
}

bool GroupAdd(const std::string& id, const std::string& alias, Group* p)
{
    auto* group = p->Write();
    if (!group || id.empty())
        return false;
    Velk::Runtime::IDynamicObject* object = p->Engine().FindModelObject(id.c_str());
    if (!object)
        return false;
    // A refused alias (one already in the group) is a failure.
    return group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), object);
}

void GroupRemove(const std::string& alias, Group* p)
{
    auto* group = p->Write();
    if (group && !alias.empty())
        group->RemoveObject(alias.c_str());
}

// Actions, collections, events

void ActionCall(CASConstActionProxy* p)
{
    p->Execute();
}

void* CollectionIndex(asUINT index, CASCollectionProxy* p)
{
    return p->At(index);
}

CASEventProviderProxy& EventAdd(asIScriptFunction* callback, CASEventProviderProxy* p)
{
    p->AddCallback(callback);
    return *p;
}

CASEventProviderProxy& EventRemove(asIScriptFunction* callback, CASEventProviderProxy* p)
{
    p->RemoveCallback(callback);
    return *p;
}

// The registration of a type's chain: its base's under the same name, then
// the cast to its default type, then its own methods in its namespace.
template <class TMethods>
bool RegisterChain(asIScriptEngine* e, const char* name, const char* ns, const char* defaultName,
                   bool (*base)(asIScriptEngine*, const char*, const char*), TMethods methods)
{
    if (!e)
        return false;
    const char* type = name ? name : (defaultName ? defaultName : "Collection");
    base(e, type, ns);
    CScopedNamespace scope(e, ns);
    if (defaultName)
        RegisterCast(e, name, defaultName);
    methods(e, type);
    return true;
}

} // namespace

bool RegisterObjectType(asIScriptEngine* e, const char* name, const char* ns)
{
    if (!e)
        return false;
    const char* type = name ? name : "Object";
    CScopedNamespace scope(e, ns);
    e->RegisterObjectType(type, 0, asOBJ_REF);
    RegisterBehaviour(e, type, asBEHAVE_ADDREF, "void f()", ObjLast<&ObjectAddRef>());
    RegisterBehaviour(e, type, asBEHAVE_RELEASE, "void f()", ObjLast<&ObjectRelease>());
    RegisterCast(e, name, "Object");
    return true;
}

bool RegisterEventType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Event", &RegisterObjectType, [name](asIScriptEngine* e, const char* t) {
        if (!name)
            e->RegisterFuncdef("void CallbackFunc()");
        RegisterMethod(e, t, "Vk::Event& opAddAssign(Vk::CallbackFunc@ cb)", ObjLast<&EventAdd>());
        RegisterMethod(e, t, "Vk::Event& opSubAssign(Vk::CallbackFunc@ cb)", ObjLast<&EventRemove>());
    });
}

bool RegisterConstParamType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstParam", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "double opImplConv() const", ObjLast<&ParamValue>());
        RegisterMethod(e, t, "double opAdd(double) const", ObjLast<&ParamAdd>());
        RegisterMethod(e, t, "double opSub(double) const", ObjLast<&ParamSub>());
        RegisterMethod(e, t, "double opMul(double) const", ObjLast<&ParamMul>());
        RegisterMethod(e, t, "double opDiv(double) const", ObjLast<&ParamDiv>());
    });
}

bool RegisterParamType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Param", &RegisterConstParamType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "Vk::Param &opAssign(double)", ObjLast<&ParamAssign>());
        RegisterMethod(e, t, "Vk::Param &opAssign(bool)", ObjLast<&ParamAssignBool>());
        RegisterMethod(e, t, "Vk::Param &opPostInc()", ObjLast<&ParamPostInc>());
        RegisterMethod(e, t, "Vk::Param &opPostDec()", ObjLast<&ParamPostDec>());
        RegisterMethod(e, t, "Vk::Param &opAddAssign(double)", ObjLast<&ParamAddAssign>());
        RegisterMethod(e, t, "Vk::Param &opSubAssign(double)", ObjLast<&ParamSubAssign>());
        RegisterMethod(e, t, "Vk::Param &opMulAssign(double)", ObjLast<&ParamMulAssign>());
        RegisterMethod(e, t, "Vk::Param &opDivAssign(double)", ObjLast<&ParamDivAssign>());
    });
}

bool RegisterConstStringType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstString", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "string opImplConv() const", ObjLast<&StringValue>());
        RegisterMethod(e, t, "string opAdd(const Vk::ConstString &in) const", ObjLast<&StringAddString>());
        RegisterMethod(e, t, "string opAdd(const string &in) const", ObjLast<&StringAddText>());
    });
}

bool RegisterStringType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "String", &RegisterConstStringType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "Vk::String &opAssign(const string&)", ObjLast<&StringAssignText>());
        RegisterMethod(e, t, "Vk::String &opAssign(const Vk::ConstString&)", ObjLast<&StringAssignString>());
        RegisterMethod(e, t, "Vk::String &opAddAssign(const Vk::ConstString&)", ObjLast<&StringAddAssignString>());
        RegisterMethod(e, t, "Vk::String &opAddAssign(const string&)", ObjLast<&StringAddAssignText>());
    });
}

bool RegisterConstCurveType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstCurve", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "double opCall(double)const", ObjLast<&CurveCall>());
    });
}

bool RegisterCurveType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Curve", &RegisterConstCurveType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "Vk::Curve &opAssign(const Vk::ConstCurve & )", ObjLast<&CurveAssign>());
    });
}

bool RegisterConstSurfaceType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstSurface", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "double opCall(double,double)const", ObjLast<&SurfaceCall>());
    });
}

bool RegisterSurfaceType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Surface", &RegisterConstSurfaceType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "Vk::Surface &opAssign(const Vk::ConstSurface & )", ObjLast<&SurfaceAssign>());
    });
}

bool RegisterConstPropertyType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstProperty", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "bool SaveTo(dictionary&)const", ObjLast<&PropertySaveTo>());
    });
}

bool RegisterPropertyType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Property", &RegisterConstPropertyType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "bool LoadFrom(const dictionary&)", ObjLast<&PropertyLoadFrom>());
        RegisterMethod(e, t, "Vk::Property &opAssign(const Vk::ConstProperty & )", ObjLast<&PropertyAssignProperty>());
        RegisterMethod(e, t, "Vk::Property &opAssign(const Vk::ConstCurve & )", ObjLast<&PropertyAssignCurve>());
    });
}

bool RegisterConstGroupType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "ConstGroup", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "bool SaveTo(dictionary&)const", ObjLast<&GroupSaveTo>());
        RegisterMethod(e, t, "ref@ opIndex(const string &in)const", ObjLast<&GroupIndex>());
        RegisterMethod(e, t, "array<string> @getKeys() const", ObjLast<&GroupKeys>());
    });
}

bool RegisterGroupType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Group", &RegisterConstGroupType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "bool LoadFrom(const dictionary&)", ObjLast<&GroupLoadFrom>());
        RegisterMethod(e, t, "Vk::Group &opAssign(const Vk::ConstGroup & )", ObjLast<&GroupAssign>());
        RegisterMethod(e, t, "bool add(const string &in id,const string &in alias)", ObjLast<&GroupAdd>());
        RegisterMethod(e, t, "void remove(const string &in alias)", ObjLast<&GroupRemove>());
    });
}

bool RegisterActionType(asIScriptEngine* e, const char* name, const char* ns)
{
    return RegisterChain(e, name, ns, "Action", &RegisterObjectType, [](asIScriptEngine* e, const char* t) {
        RegisterMethod(e, t, "void opCall()", ObjLast<&ActionCall>());
    });
}

// Collections have no type of their own to cast to: each gets its class.
bool RegisterCollectionType(asIScriptEngine* e, const char* name, const char* ns, const char* elementType)
{
    return RegisterChain(e, name, ns, nullptr, &RegisterObjectType, [elementType](asIScriptEngine* e, const char* t) {
        if (!elementType || !*elementType)
            return;
        const std::string mutableIndex = std::string(elementType) + "& opIndex(uint)";
        const std::string constIndex = std::string("const ") + elementType + "& opIndex(uint)const";
        RegisterMethod(e, t, mutableIndex.c_str(), ObjLast<&CollectionIndex>());
        RegisterMethod(e, t, constIndex.c_str(), ObjLast<&CollectionIndex>());
    });
}

bool RegisterKindType(asIScriptEngine* e, int kind, const char* name, const char* ns, const char* elementType)
{
    using Registration = bool (*)(asIScriptEngine*, const char*, const char*);
    static const Registration kRegistrations[kKindCount] = {
        &RegisterObjectType,        &RegisterParamType,         &RegisterConstParamType, &RegisterStringType,
        &RegisterConstStringType,   &RegisterCurveType,         &RegisterConstCurveType, &RegisterSurfaceType,
        &RegisterConstSurfaceType,  &RegisterPropertyType,      &RegisterConstPropertyType, &RegisterGroupType,
        &RegisterConstGroupType,    &RegisterActionType,        nullptr,                 &RegisterEventType,
    };
    if (kind == kCollectionKind)
        return RegisterCollectionType(e, name, ns, elementType);
    if (kind < 0 || kind >= kKindCount)
        return false;
    return kRegistrations[kind](e, name, ns);
}

const char* GetKindTypeName(int kind)
{
    static const char* const kNames[kKindCount] = {
        "Object",   "Param",         "ConstParam", "String",     "ConstString", "Curve",  "ConstCurve",
        "Surface",  "ConstSurface",  "Property",   "ConstProperty", "Group",    "ConstGroup", "Action",
        "Collection", "Event",
    };
    return kind >= 0 && kind < kKindCount ? kNames[kind] : kNames[0];
}

size_t GetKindProxySize(int kind)
{
    static const size_t kSizes[kKindCount] = {
        sizeof(CASProxyBase),     sizeof(Param),    sizeof(ConstParam),    sizeof(String),
        sizeof(ConstString),      sizeof(Curve),    sizeof(ConstCurve),    sizeof(Surface),
        sizeof(ConstSurface),     sizeof(Property), sizeof(ConstProperty), sizeof(Group),
        sizeof(ConstGroup),       sizeof(CASConstActionProxy), sizeof(CASCollectionProxy), sizeof(CASEventProviderProxy),
    };
    return kind >= 0 && kind < kKindCount ? kSizes[kind] : kSizes[0];
}

} // namespace Velk::AppEngineAngelScript
