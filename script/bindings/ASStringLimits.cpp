// The add-on's "string" type with its size limit: the add-on registers it
// through a filter that passes every registration on to the engine, except
// those that make a string grow in one call, which get the same declaration
// with a function that first checks the engine's size limit.

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptstdstring.h>

#include <cstring>
#include <string>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// True when a string of size bytes is allowed; else raises "String size limit
// exceeded".
bool Fits(uint64_t size)
{
    asIScriptContext* context = asGetActiveContext();
    const CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (!wrapper || size <= wrapper->GetMaxObjectBytes())
        return true;
    RaiseScriptException("String size limit exceeded");
    return false;
}

void Resize(asUINT size, std::string* text)
{
    if (Fits(size))
        text->resize(size);
}

std::string& AddAssign(const std::string& other, std::string* text)
{
    if (Fits(uint64_t(text->size()) + other.size()))
        *text += other;
    return *text;
}

std::string Add(const std::string& other, const std::string* text)
{
    if (!Fits(uint64_t(text->size()) + other.size()))
        return std::string();
    return *text + other;
}

// As the add-on: a position past the end is the standard library's
// exception, which the engine turns into a script exception.
void Insert(asUINT position, const std::string& other, std::string* text)
{
    if (Fits(uint64_t(text->size()) + other.size()))
        text->insert(position, other);
}

// The add-on's formatting functions, called once their width is checked.
struct COriginal
{
    asSFuncPtr pointer {0};
    asDWORD convention = 0;
};
COriginal g_formatInt;
COriginal g_formatUInt;
COriginal g_formatFloat;
COriginal g_join;

// The size of join(array, delimiter), counted before anything is allocated.
uint64_t JoinedSize(const CScriptArray* array, const std::string* delimiter)
{
    if (!array || !delimiter)
        return 0;
    uint64_t total = 0;
    for (asUINT i = 0; i < array->GetSize(); ++i)
        total += static_cast<const std::string*>(array->At(i))->size();
    if (array->GetSize() > 1)
        total += uint64_t(delimiter->size()) * (array->GetSize() - 1);
    return total;
}

std::string JoinNative(const CScriptArray& array, const std::string& delimiter)
{
    if (!Fits(JoinedSize(&array, &delimiter)))
        return std::string();
    using Function = std::string (*)(const CScriptArray&, const std::string&);
    return reinterpret_cast<Function>(g_join.pointer.ptr.f.func)(array, delimiter);
}

void JoinGeneric(asIScriptGeneric* gen)
{
    const auto* array = static_cast<const CScriptArray*>(gen->GetArgObject(0));
    const auto* delimiter = static_cast<const std::string*>(gen->GetArgObject(1));
    if (!Fits(JoinedSize(array, delimiter))) {
        std::string empty;
        gen->SetReturnObject(&empty);
        return;
    }
    reinterpret_cast<asGENFUNC_t>(g_join.pointer.ptr.f.func)(gen);
}

template <COriginal& Original, class Value>
std::string FormatNative(Value value, const std::string& options, asUINT width)
{
    if (!Fits(width))
        return std::string();
    using Function = std::string (*)(Value, const std::string&, asUINT);
    return reinterpret_cast<Function>(Original.pointer.ptr.f.func)(value, options, width);
}

std::string FormatFloatNative(double value, const std::string& options, asUINT width, asUINT precision)
{
    if (!Fits(width) || !Fits(precision))
        return std::string();
    using Function = std::string (*)(double, const std::string&, asUINT, asUINT);
    return reinterpret_cast<Function>(g_formatFloat.pointer.ptr.f.func)(value, options, width, precision);
}

template <COriginal& Original, asUINT kLastSize>
void FormatGeneric(asIScriptGeneric* gen)
{
    for (asUINT i = 2; i <= kLastSize; ++i) {
        if (!Fits(gen->GetArgDWord(i)))
            return;
    }
    reinterpret_cast<asGENFUNC_t>(Original.pointer.ptr.f.func)(gen);
}

std::string Name(const char* declaration)
{
    const std::string text = declaration ? declaration : "";
    const size_t open = text.find('(');
    if (open == std::string::npos)
        return std::string();
    size_t end = open;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
    return text.substr(start, end - start);
}

bool TakesString(const char* declaration)
{
    const std::string text = declaration ? declaration : "";
    const size_t open = text.find('(');
    return open != std::string::npos && text.find("string", open) != std::string::npos;
}

// Passes every call on to the engine; see the top of the file.
class CRegistrationFilter : public asIScriptEngine
{
public:
    explicit CRegistrationFilter(asIScriptEngine* engine)
        : m_engine(engine)
    {
    }

    int RegisterObjectMethod(const char* obj, const char* declaration, const asSFuncPtr& funcPointer,
                             asDWORD callConv, void* auxiliary, int compositeOffset, bool isCompositeIndirect) override
    {
        if (obj && std::strcmp(obj, "string") == 0) {
            const std::string name = Name(declaration);
            CASFunction replacement {};
            bool replaced = true;
            if (name == "resize")
                replacement = ObjLast<&Resize>();
            else if (name == "opAddAssign" && TakesString(declaration))
                replacement = ObjLast<&AddAssign>();
            else if (name == "opAdd" && TakesString(declaration))
                replacement = ObjLast<&Add>();
            else if (name == "insert")
                replacement = ObjLast<&Insert>();
            else
                replaced = false;
            if (replaced)
                return m_engine->RegisterObjectMethod(obj, declaration, replacement.pointer, replacement.convention);
        }
        return m_engine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                              isCompositeIndirect);
    }

    int RegisterGlobalFunction(const char* declaration, const asSFuncPtr& funcPointer, asDWORD callConv,
                               void* auxiliary) override
    {
        const std::string name = Name(declaration);
        const bool generic = callConv == asCALL_GENERIC;
        const bool native = callConv == asCALL_CDECL;
        CASFunction replacement {};
        bool replaced = true;
        if (name == "formatInt" && (generic || native)) {
            g_formatInt = {funcPointer, callConv};
            replacement = generic ? Generic(&FormatGeneric<g_formatInt, 2>)
                                  : CASFunction {asFUNCTION((&FormatNative<g_formatInt, asINT64>)), asCALL_CDECL};
        } else if (name == "formatUInt" && (generic || native)) {
            g_formatUInt = {funcPointer, callConv};
            replacement = generic ? Generic(&FormatGeneric<g_formatUInt, 2>)
                                  : CASFunction {asFUNCTION((&FormatNative<g_formatUInt, asQWORD>)), asCALL_CDECL};
        } else if (name == "formatFloat" && (generic || native)) {
            g_formatFloat = {funcPointer, callConv};
            replacement = generic ? Generic(&FormatGeneric<g_formatFloat, 3>)
                                  : CASFunction {asFUNCTION(FormatFloatNative), asCALL_CDECL};
        } else if (name == "join" && (generic || native)) {
            g_join = {funcPointer, callConv};
            replacement = generic ? Generic(&JoinGeneric) : CASFunction {asFUNCTION(JoinNative), asCALL_CDECL};
        } else {
            replaced = false;
        }
        if (replaced)
            return m_engine->RegisterGlobalFunction(declaration, replacement.pointer, replacement.convention, auxiliary);
        return m_engine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary);
    }

    int AddRef() const override { return m_engine->AddRef(); }
    int Release() const override { return m_engine->Release(); }
    int ShutDownAndRelease() override { return m_engine->ShutDownAndRelease(); }
    int SetEngineProperty(asEEngineProp property, asPWORD value) override { return m_engine->SetEngineProperty(property, value); }
    asPWORD GetEngineProperty(asEEngineProp property) const override { return m_engine->GetEngineProperty(property); }
    int SetMessageCallback(const asSFuncPtr &callback, void *obj, asDWORD callConv) override { return m_engine->SetMessageCallback(callback, obj, callConv); }
    int ClearMessageCallback() override { return m_engine->ClearMessageCallback(); }
    int WriteMessage(const char *section, int row, int col, asEMsgType type, const char *message) override { return m_engine->WriteMessage(section, row, col, type, message); }
    int SetJITCompiler(asIJITCompiler *compiler) override { return m_engine->SetJITCompiler(compiler); }
    asIJITCompiler * GetJITCompiler() const override { return m_engine->GetJITCompiler(); }
    asUINT GetGlobalFunctionCount() const override { return m_engine->GetGlobalFunctionCount(); }
    asIScriptFunction * GetGlobalFunctionByIndex(asUINT index) const override { return m_engine->GetGlobalFunctionByIndex(index); }
    asIScriptFunction * GetGlobalFunctionByDecl(const char *declaration) const override { return m_engine->GetGlobalFunctionByDecl(declaration); }
    int RegisterGlobalProperty(const char *declaration, void *pointer) override { return m_engine->RegisterGlobalProperty(declaration, pointer); }
    asUINT GetGlobalPropertyCount() const override { return m_engine->GetGlobalPropertyCount(); }
    int GetGlobalPropertyByIndex(asUINT index, const char **name, const char **nameSpace, int *typeId, bool *isConst, const char **configGroup, void **pointer, asDWORD *accessMask) const override { return m_engine->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer, accessMask); }
    int GetGlobalPropertyIndexByName(const char *name) const override { return m_engine->GetGlobalPropertyIndexByName(name); }
    int GetGlobalPropertyIndexByDecl(const char *decl) const override { return m_engine->GetGlobalPropertyIndexByDecl(decl); }
    int RegisterObjectType(const char *obj, int byteSize, asDWORD flags) override { return m_engine->RegisterObjectType(obj, byteSize, flags); }
    int RegisterObjectProperty(const char *obj, const char *declaration, int byteOffset, int compositeOffset, bool isCompositeIndirect) override { return m_engine->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset, isCompositeIndirect); }
    int RegisterObjectBehaviour(const char *obj, asEBehaviours behaviour, const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv, void *auxiliary, int compositeOffset, bool isCompositeIndirect) override { return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary, compositeOffset, isCompositeIndirect); }
    int RegisterInterface(const char *name) override { return m_engine->RegisterInterface(name); }
    int RegisterInterfaceMethod(const char *intf, const char *declaration) override { return m_engine->RegisterInterfaceMethod(intf, declaration); }
    asUINT GetObjectTypeCount() const override { return m_engine->GetObjectTypeCount(); }
    asITypeInfo * GetObjectTypeByIndex(asUINT index) const override { return m_engine->GetObjectTypeByIndex(index); }
    int RegisterStringFactory(const char *datatype, asIStringFactory *factory) override { return m_engine->RegisterStringFactory(datatype, factory); }
    int GetStringFactoryReturnTypeId(asDWORD *flags) const override { return m_engine->GetStringFactoryReturnTypeId(flags); }
    int RegisterDefaultArrayType(const char *type) override { return m_engine->RegisterDefaultArrayType(type); }
    int GetDefaultArrayTypeId() const override { return m_engine->GetDefaultArrayTypeId(); }
    int RegisterEnum(const char *type) override { return m_engine->RegisterEnum(type); }
    int RegisterEnumValue(const char *type, const char *name, int value) override { return m_engine->RegisterEnumValue(type, name, value); }
    asUINT GetEnumCount() const override { return m_engine->GetEnumCount(); }
    asITypeInfo * GetEnumByIndex(asUINT index) const override { return m_engine->GetEnumByIndex(index); }
    int RegisterFuncdef(const char *decl) override { return m_engine->RegisterFuncdef(decl); }
    asUINT GetFuncdefCount() const override { return m_engine->GetFuncdefCount(); }
    asITypeInfo * GetFuncdefByIndex(asUINT index) const override { return m_engine->GetFuncdefByIndex(index); }
    int RegisterTypedef(const char *type, const char *decl) override { return m_engine->RegisterTypedef(type, decl); }
    asUINT GetTypedefCount() const override { return m_engine->GetTypedefCount(); }
    asITypeInfo * GetTypedefByIndex(asUINT index) const override { return m_engine->GetTypedefByIndex(index); }
    int BeginConfigGroup(const char *groupName) override { return m_engine->BeginConfigGroup(groupName); }
    int EndConfigGroup() override { return m_engine->EndConfigGroup(); }
    int RemoveConfigGroup(const char *groupName) override { return m_engine->RemoveConfigGroup(groupName); }
    asDWORD SetDefaultAccessMask(asDWORD defaultMask) override { return m_engine->SetDefaultAccessMask(defaultMask); }
    int SetDefaultNamespace(const char *nameSpace) override { return m_engine->SetDefaultNamespace(nameSpace); }
    const char * GetDefaultNamespace() const override { return m_engine->GetDefaultNamespace(); }
    asIScriptModule * GetModule(const char *module, asEGMFlags flag) override { return m_engine->GetModule(module, flag); }
    int DiscardModule(const char *module) override { return m_engine->DiscardModule(module); }
    asUINT GetModuleCount() const override { return m_engine->GetModuleCount(); }
    asIScriptModule * GetModuleByIndex(asUINT index) const override { return m_engine->GetModuleByIndex(index); }
    asIScriptFunction * GetFunctionById(int funcId) const override { return m_engine->GetFunctionById(funcId); }
    int GetTypeIdByDecl(const char *decl) const override { return m_engine->GetTypeIdByDecl(decl); }
    const char * GetTypeDeclaration(int typeId, bool includeNamespace) const override { return m_engine->GetTypeDeclaration(typeId, includeNamespace); }
    int GetSizeOfPrimitiveType(int typeId) const override { return m_engine->GetSizeOfPrimitiveType(typeId); }
    asITypeInfo * GetTypeInfoById(int typeId) const override { return m_engine->GetTypeInfoById(typeId); }
    asITypeInfo * GetTypeInfoByName(const char *name) const override { return m_engine->GetTypeInfoByName(name); }
    asITypeInfo * GetTypeInfoByDecl(const char *decl) const override { return m_engine->GetTypeInfoByDecl(decl); }
    asIScriptContext * CreateContext() override { return m_engine->CreateContext(); }
    void * CreateScriptObject(const asITypeInfo *type) override { return m_engine->CreateScriptObject(type); }
    void * CreateScriptObjectCopy(void *obj, const asITypeInfo *type) override { return m_engine->CreateScriptObjectCopy(obj, type); }
    void * CreateUninitializedScriptObject(const asITypeInfo *type) override { return m_engine->CreateUninitializedScriptObject(type); }
    asIScriptFunction * CreateDelegate(asIScriptFunction *func, void *obj) override { return m_engine->CreateDelegate(func, obj); }
    int AssignScriptObject(void *dstObj, void *srcObj, const asITypeInfo *type) override { return m_engine->AssignScriptObject(dstObj, srcObj, type); }
    void ReleaseScriptObject(void *obj, const asITypeInfo *type) override { m_engine->ReleaseScriptObject(obj, type); }
    void AddRefScriptObject(void *obj, const asITypeInfo *type) override { m_engine->AddRefScriptObject(obj, type); }
    int RefCastObject(void *obj, asITypeInfo *fromType, asITypeInfo *toType, void **newPtr, bool useOnlyImplicitCast) override { return m_engine->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast); }
    asILockableSharedBool * GetWeakRefFlagOfScriptObject(void *obj, const asITypeInfo *type) const override { return m_engine->GetWeakRefFlagOfScriptObject(obj, type); }
    asIScriptContext * RequestContext() override { return m_engine->RequestContext(); }
    void ReturnContext(asIScriptContext *ctx) override { m_engine->ReturnContext(ctx); }
    int SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx, void *param) override { return m_engine->SetContextCallbacks(requestCtx, returnCtx, param); }
    asETokenClass ParseToken(const char *string, size_t stringLength, asUINT *tokenLength) const override { return m_engine->ParseToken(string, stringLength, tokenLength); }
    int GarbageCollect(asDWORD flags, asUINT numIterations) override { return m_engine->GarbageCollect(flags, numIterations); }
    void GetGCStatistics(asUINT *currentSize, asUINT *totalDestroyed, asUINT *totalDetected, asUINT *newObjects, asUINT *totalNewDestroyed) const override { m_engine->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed); }
    int NotifyGarbageCollectorOfNewObject(void *obj, asITypeInfo *type) override { return m_engine->NotifyGarbageCollectorOfNewObject(obj, type); }
    int GetObjectInGC(asUINT idx, asUINT *seqNbr, void **obj, asITypeInfo **type) override { return m_engine->GetObjectInGC(idx, seqNbr, obj, type); }
    void GCEnumCallback(void *reference) override { m_engine->GCEnumCallback(reference); }
    void ForwardGCEnumReferences(void *ref, asITypeInfo *type) override { m_engine->ForwardGCEnumReferences(ref, type); }
    void ForwardGCReleaseReferences(void *ref, asITypeInfo *type) override { m_engine->ForwardGCReleaseReferences(ref, type); }
    void SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void *param) override { m_engine->SetCircularRefDetectedCallback(callback, param); }
    void * SetUserData(void *data, asPWORD type) override { return m_engine->SetUserData(data, type); }
    void * GetUserData(asPWORD type) const override { return m_engine->GetUserData(type); }
    void SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type) override { m_engine->SetEngineUserDataCleanupCallback(callback, type); }
    void SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type) override { m_engine->SetModuleUserDataCleanupCallback(callback, type); }
    void SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type) override { m_engine->SetContextUserDataCleanupCallback(callback, type); }
    void SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type) override { m_engine->SetFunctionUserDataCleanupCallback(callback, type); }
    void SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type) override { m_engine->SetTypeInfoUserDataCleanupCallback(callback, type); }
    void SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type) override { m_engine->SetScriptObjectUserDataCleanupCallback(callback, type); }
    int SetTranslateAppExceptionCallback(asSFuncPtr callback, void *param, int callConv) override { return m_engine->SetTranslateAppExceptionCallback(callback, param, callConv); }

private:
    asIScriptEngine* m_engine;
};

} // namespace

bool RegisterLimitedString(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterStdString(&filter);
    return engine->GetTypeInfoByName("string") != nullptr;
}

void RegisterLimitedStringUtils(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterStdStringUtils(&filter);
}

} // namespace Velk::AngelScriptEngine
