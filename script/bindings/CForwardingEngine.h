#pragma once

#include <angelscript.h>

namespace Velk::AngelScriptEngine {

// An engine that passes every call on to another: a registration filter
// derives from it and overrides only the calls it changes.
class CForwardingEngine : public AngelScript::asIScriptEngine
{
public:
    explicit CForwardingEngine(AngelScript::asIScriptEngine* engine)
        : m_engine(engine)
    {
    }

    // clang-format off
    int RegisterObjectMethod(const char *obj, const char *declaration, const AngelScript::asSFuncPtr &funcPointer, AngelScript::asDWORD callConv, void *auxiliary, int compositeOffset, bool isCompositeIndirect) override { return m_engine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset, isCompositeIndirect); }
    int RegisterObjectBehaviour(const char *obj, AngelScript::asEBehaviours behaviour, const char *declaration, const AngelScript::asSFuncPtr &funcPointer, AngelScript::asDWORD callConv, void *auxiliary, int compositeOffset, bool isCompositeIndirect) override { return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary, compositeOffset, isCompositeIndirect); }
    int AddRef() const override { return m_engine->AddRef(); }
    int Release() const override { return m_engine->Release(); }
    int ShutDownAndRelease() override { return m_engine->ShutDownAndRelease(); }
    int SetEngineProperty(AngelScript::asEEngineProp property, AngelScript::asPWORD value) override { return m_engine->SetEngineProperty(property, value); }
    AngelScript::asPWORD GetEngineProperty(AngelScript::asEEngineProp property) const override { return m_engine->GetEngineProperty(property); }
    int SetMessageCallback(const AngelScript::asSFuncPtr &callback, void *obj, AngelScript::asDWORD callConv) override { return m_engine->SetMessageCallback(callback, obj, callConv); }
    int ClearMessageCallback() override { return m_engine->ClearMessageCallback(); }
    int WriteMessage(const char *section, int row, int col, AngelScript::asEMsgType type, const char *message) override { return m_engine->WriteMessage(section, row, col, type, message); }
    int SetJITCompiler(AngelScript::asIJITCompiler *compiler) override { return m_engine->SetJITCompiler(compiler); }
    AngelScript::asIJITCompiler * GetJITCompiler() const override { return m_engine->GetJITCompiler(); }
    int RegisterGlobalFunction(const char *declaration, const AngelScript::asSFuncPtr &funcPointer, AngelScript::asDWORD callConv, void *auxiliary) override { return m_engine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary); }
    AngelScript::asUINT GetGlobalFunctionCount() const override { return m_engine->GetGlobalFunctionCount(); }
    AngelScript::asIScriptFunction * GetGlobalFunctionByIndex(AngelScript::asUINT index) const override { return m_engine->GetGlobalFunctionByIndex(index); }
    AngelScript::asIScriptFunction * GetGlobalFunctionByDecl(const char *declaration) const override { return m_engine->GetGlobalFunctionByDecl(declaration); }
    int RegisterGlobalProperty(const char *declaration, void *pointer) override { return m_engine->RegisterGlobalProperty(declaration, pointer); }
    AngelScript::asUINT GetGlobalPropertyCount() const override { return m_engine->GetGlobalPropertyCount(); }
    int GetGlobalPropertyByIndex(AngelScript::asUINT index, const char **name, const char **nameSpace, int *typeId, bool *isConst, const char **configGroup, void **pointer, AngelScript::asDWORD *accessMask) const override { return m_engine->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer, accessMask); }
    int GetGlobalPropertyIndexByName(const char *name) const override { return m_engine->GetGlobalPropertyIndexByName(name); }
    int GetGlobalPropertyIndexByDecl(const char *decl) const override { return m_engine->GetGlobalPropertyIndexByDecl(decl); }
    int RegisterObjectType(const char *obj, int byteSize, AngelScript::asDWORD flags) override { return m_engine->RegisterObjectType(obj, byteSize, flags); }
    int RegisterObjectProperty(const char *obj, const char *declaration, int byteOffset, int compositeOffset, bool isCompositeIndirect) override { return m_engine->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset, isCompositeIndirect); }
    int RegisterInterface(const char *name) override { return m_engine->RegisterInterface(name); }
    int RegisterInterfaceMethod(const char *intf, const char *declaration) override { return m_engine->RegisterInterfaceMethod(intf, declaration); }
    AngelScript::asUINT GetObjectTypeCount() const override { return m_engine->GetObjectTypeCount(); }
    AngelScript::asITypeInfo * GetObjectTypeByIndex(AngelScript::asUINT index) const override { return m_engine->GetObjectTypeByIndex(index); }
    int RegisterStringFactory(const char *datatype, AngelScript::asIStringFactory *factory) override { return m_engine->RegisterStringFactory(datatype, factory); }
    int GetStringFactoryReturnTypeId(AngelScript::asDWORD *flags) const override { return m_engine->GetStringFactoryReturnTypeId(flags); }
    int RegisterDefaultArrayType(const char *type) override { return m_engine->RegisterDefaultArrayType(type); }
    int GetDefaultArrayTypeId() const override { return m_engine->GetDefaultArrayTypeId(); }
    int RegisterEnum(const char *type) override { return m_engine->RegisterEnum(type); }
    int RegisterEnumValue(const char *type, const char *name, int value) override { return m_engine->RegisterEnumValue(type, name, value); }
    AngelScript::asUINT GetEnumCount() const override { return m_engine->GetEnumCount(); }
    AngelScript::asITypeInfo * GetEnumByIndex(AngelScript::asUINT index) const override { return m_engine->GetEnumByIndex(index); }
    int RegisterFuncdef(const char *decl) override { return m_engine->RegisterFuncdef(decl); }
    AngelScript::asUINT GetFuncdefCount() const override { return m_engine->GetFuncdefCount(); }
    AngelScript::asITypeInfo * GetFuncdefByIndex(AngelScript::asUINT index) const override { return m_engine->GetFuncdefByIndex(index); }
    int RegisterTypedef(const char *type, const char *decl) override { return m_engine->RegisterTypedef(type, decl); }
    AngelScript::asUINT GetTypedefCount() const override { return m_engine->GetTypedefCount(); }
    AngelScript::asITypeInfo * GetTypedefByIndex(AngelScript::asUINT index) const override { return m_engine->GetTypedefByIndex(index); }
    int BeginConfigGroup(const char *groupName) override { return m_engine->BeginConfigGroup(groupName); }
    int EndConfigGroup() override { return m_engine->EndConfigGroup(); }
    int RemoveConfigGroup(const char *groupName) override { return m_engine->RemoveConfigGroup(groupName); }
    AngelScript::asDWORD SetDefaultAccessMask(AngelScript::asDWORD defaultMask) override { return m_engine->SetDefaultAccessMask(defaultMask); }
    int SetDefaultNamespace(const char *nameSpace) override { return m_engine->SetDefaultNamespace(nameSpace); }
    const char * GetDefaultNamespace() const override { return m_engine->GetDefaultNamespace(); }
    AngelScript::asIScriptModule * GetModule(const char *module, AngelScript::asEGMFlags flag) override { return m_engine->GetModule(module, flag); }
    int DiscardModule(const char *module) override { return m_engine->DiscardModule(module); }
    AngelScript::asUINT GetModuleCount() const override { return m_engine->GetModuleCount(); }
    AngelScript::asIScriptModule * GetModuleByIndex(AngelScript::asUINT index) const override { return m_engine->GetModuleByIndex(index); }
    AngelScript::asIScriptFunction * GetFunctionById(int funcId) const override { return m_engine->GetFunctionById(funcId); }
    int GetTypeIdByDecl(const char *decl) const override { return m_engine->GetTypeIdByDecl(decl); }
    const char * GetTypeDeclaration(int typeId, bool includeNamespace) const override { return m_engine->GetTypeDeclaration(typeId, includeNamespace); }
    int GetSizeOfPrimitiveType(int typeId) const override { return m_engine->GetSizeOfPrimitiveType(typeId); }
    AngelScript::asITypeInfo * GetTypeInfoById(int typeId) const override { return m_engine->GetTypeInfoById(typeId); }
    AngelScript::asITypeInfo * GetTypeInfoByName(const char *name) const override { return m_engine->GetTypeInfoByName(name); }
    AngelScript::asITypeInfo * GetTypeInfoByDecl(const char *decl) const override { return m_engine->GetTypeInfoByDecl(decl); }
    AngelScript::asIScriptContext * CreateContext() override { return m_engine->CreateContext(); }
    void * CreateScriptObject(const AngelScript::asITypeInfo *type) override { return m_engine->CreateScriptObject(type); }
    void * CreateScriptObjectCopy(void *obj, const AngelScript::asITypeInfo *type) override { return m_engine->CreateScriptObjectCopy(obj, type); }
    void * CreateUninitializedScriptObject(const AngelScript::asITypeInfo *type) override { return m_engine->CreateUninitializedScriptObject(type); }
    AngelScript::asIScriptFunction * CreateDelegate(AngelScript::asIScriptFunction *func, void *obj) override { return m_engine->CreateDelegate(func, obj); }
    int AssignScriptObject(void *dstObj, void *srcObj, const AngelScript::asITypeInfo *type) override { return m_engine->AssignScriptObject(dstObj, srcObj, type); }
    void ReleaseScriptObject(void *obj, const AngelScript::asITypeInfo *type) override { m_engine->ReleaseScriptObject(obj, type); }
    void AddRefScriptObject(void *obj, const AngelScript::asITypeInfo *type) override { m_engine->AddRefScriptObject(obj, type); }
    int RefCastObject(void *obj, AngelScript::asITypeInfo *fromType, AngelScript::asITypeInfo *toType, void **newPtr, bool useOnlyImplicitCast) override { return m_engine->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast); }
    AngelScript::asILockableSharedBool * GetWeakRefFlagOfScriptObject(void *obj, const AngelScript::asITypeInfo *type) const override { return m_engine->GetWeakRefFlagOfScriptObject(obj, type); }
    AngelScript::asIScriptContext * RequestContext() override { return m_engine->RequestContext(); }
    void ReturnContext(AngelScript::asIScriptContext *ctx) override { m_engine->ReturnContext(ctx); }
    int SetContextCallbacks(AngelScript::asREQUESTCONTEXTFUNC_t requestCtx, AngelScript::asRETURNCONTEXTFUNC_t returnCtx, void *param) override { return m_engine->SetContextCallbacks(requestCtx, returnCtx, param); }
    AngelScript::asETokenClass ParseToken(const char *string, size_t stringLength, AngelScript::asUINT *tokenLength) const override { return m_engine->ParseToken(string, stringLength, tokenLength); }
    int GarbageCollect(AngelScript::asDWORD flags, AngelScript::asUINT numIterations) override { return m_engine->GarbageCollect(flags, numIterations); }
    void GetGCStatistics(AngelScript::asUINT *currentSize, AngelScript::asUINT *totalDestroyed, AngelScript::asUINT *totalDetected, AngelScript::asUINT *newObjects, AngelScript::asUINT *totalNewDestroyed) const override { m_engine->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed); }
    int NotifyGarbageCollectorOfNewObject(void *obj, AngelScript::asITypeInfo *type) override { return m_engine->NotifyGarbageCollectorOfNewObject(obj, type); }
    int GetObjectInGC(AngelScript::asUINT idx, AngelScript::asUINT *seqNbr, void **obj, AngelScript::asITypeInfo **type) override { return m_engine->GetObjectInGC(idx, seqNbr, obj, type); }
    void GCEnumCallback(void *reference) override { m_engine->GCEnumCallback(reference); }
    void ForwardGCEnumReferences(void *ref, AngelScript::asITypeInfo *type) override { m_engine->ForwardGCEnumReferences(ref, type); }
    void ForwardGCReleaseReferences(void *ref, AngelScript::asITypeInfo *type) override { m_engine->ForwardGCReleaseReferences(ref, type); }
    void SetCircularRefDetectedCallback(AngelScript::asCIRCULARREFFUNC_t callback, void *param) override { m_engine->SetCircularRefDetectedCallback(callback, param); }
    void * SetUserData(void *data, AngelScript::asPWORD type) override { return m_engine->SetUserData(data, type); }
    void * GetUserData(AngelScript::asPWORD type) const override { return m_engine->GetUserData(type); }
    void SetEngineUserDataCleanupCallback(AngelScript::asCLEANENGINEFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetEngineUserDataCleanupCallback(callback, type); }
    void SetModuleUserDataCleanupCallback(AngelScript::asCLEANMODULEFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetModuleUserDataCleanupCallback(callback, type); }
    void SetContextUserDataCleanupCallback(AngelScript::asCLEANCONTEXTFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetContextUserDataCleanupCallback(callback, type); }
    void SetFunctionUserDataCleanupCallback(AngelScript::asCLEANFUNCTIONFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetFunctionUserDataCleanupCallback(callback, type); }
    void SetTypeInfoUserDataCleanupCallback(AngelScript::asCLEANTYPEINFOFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetTypeInfoUserDataCleanupCallback(callback, type); }
    void SetScriptObjectUserDataCleanupCallback(AngelScript::asCLEANSCRIPTOBJECTFUNC_t callback, AngelScript::asPWORD type) override { m_engine->SetScriptObjectUserDataCleanupCallback(callback, type); }
    int SetTranslateAppExceptionCallback(AngelScript::asSFuncPtr callback, void *param, int callConv) override { return m_engine->SetTranslateAppExceptionCallback(callback, param, callConv); }
    // clang-format on

protected:
    AngelScript::asIScriptEngine* m_engine;
};

} // namespace Velk::AngelScriptEngine
