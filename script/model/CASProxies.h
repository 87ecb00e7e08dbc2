#pragma once

// The proxies of the skin model's script objects, one class per kind of
// model object. A mutable proxy derives from its read-only one; every
// accessor applies the dead object rule: once disconnected it raises
// "Dead object access" and the caller gives a neutral result.

#include "core/events/ICommand.h"
#include "core/events/TArgCommand.h"
#include "core/events/TCommand.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "script/model/CASScriptObjectSet.h"

#include <vector>

namespace AngelScript {
class asIScriptFunction;
class asITypeInfo;
} // namespace AngelScript

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::DataModel {
class IConstCollection;
class IConstObjectsGroup;
class IObjectsGroup;
} // namespace Velk::DataModel

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AngelScriptEngine {
class CScriptExecutionLock;
}

namespace Velk::AppEngineAngelScript {

class CASAppScriptEngine;

// Kinds of script objects, by the model interface that identifies them.
enum EObjectKind
{
    kObjectKind = 0,
    kParamKind,
    kConstParamKind,
    kStringKind,
    kConstStringKind,
    kCurveKind,
    kConstCurveKind,
    kSurfaceKind,
    kConstSurfaceKind,
    kPropertyKind,
    kConstPropertyKind,
    kGroupKind,
    kConstGroupKind,
    kActionKind,
    kCollectionKind,
    kEventKind,
    kKindCount
};

// A read-only capture object: parameter, string, curve or surface.
template <class TConst>
class TASConstCaptureProxy : public CASProxyBase
{
public:
    TASConstCaptureProxy(CASScriptObjectSet& set, const TConst* object, int kind)
        : CASProxyBase(set, kind)
        , m_read(object)
    {
    }
    void Disconnect() override { m_read = nullptr; }
    // Null, with the script exception, once disconnected.
    const TConst* Read() const
    {
        if (this->IsRefusedHere())
            return nullptr;
        if (!m_read)
            RaiseDeadObjectAccess();
        return m_read;
    }

private:
    const TConst* m_read;
};

template <class TConst, class TWrite>
class TASCaptureProxy : public TASConstCaptureProxy<TConst>
{
public:
    TASCaptureProxy(CASScriptObjectSet& set, TWrite* object, int kind)
        : TASConstCaptureProxy<TConst>(set, object, kind)
        , m_write(object)
    {
    }
    void Disconnect() override
    {
        TASConstCaptureProxy<TConst>::Disconnect();
        m_write = nullptr;
    }
    TWrite* Write() const
    {
        if (this->IsRefusedHere())
            return nullptr;
        if (!m_write)
            RaiseDeadObjectAccess();
        return m_write;
    }

private:
    TWrite* m_write;
};

namespace Faces = Velk::DataModel::ModelFaces;

using CASConstCaptureParamProxy = TASConstCaptureProxy<Faces::IConstParam>;
using CASCaptureParamProxy = TASCaptureProxy<Faces::IConstParam, Faces::IParam>;
using CASConstCaptureStringProxy = TASConstCaptureProxy<Faces::IConstString>;
using CASCaptureStringProxy = TASCaptureProxy<Faces::IConstString, Faces::IString>;
using CASConstCaptureCurveProxy = TASConstCaptureProxy<Faces::IConstCurve>;
using CASCaptureCurveProxy = TASCaptureProxy<Faces::IConstCurve, Faces::ICurve>;
using CASConstCaptureSurfaceProxy = TASConstCaptureProxy<Faces::IConstSurface>;
using CASCaptureSurfaceProxy = TASCaptureProxy<Faces::IConstSurface, Faces::ISurface>;

// A custom property: the model object itself, asked for the property's
// interfaces at each call.
class CASConstCaptureCustomPropertyProxy : public CASProxyBase
{
public:
    CASConstCaptureCustomPropertyProxy(CASScriptObjectSet& set, Velk::Runtime::IDynamicObject* object,
                                       int kind = kConstPropertyKind)
        : CASProxyBase(set, kind)
        , m_read(object)
    {
    }
    void Disconnect() override { m_read = nullptr; }
    // The object; null with the script exception once disconnected.
    Velk::Runtime::IDynamicObject* Object() const
    {
        if (IsRefusedHere())
            return nullptr;
        if (!m_read)
            RaiseDeadObjectAccess();
        return m_read;
    }

private:
    Velk::Runtime::IDynamicObject* m_read;
};

class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy
{
public:
    CASCaptureCustomPropertyProxy(CASScriptObjectSet& set, Velk::Runtime::IDynamicObject* object)
        : CASConstCaptureCustomPropertyProxy(set, object, kPropertyKind)
        , m_write(object)
    {
    }
    void Disconnect() override
    {
        CASConstCaptureCustomPropertyProxy::Disconnect();
        m_write = nullptr;
    }
    Velk::Runtime::IDynamicObject* WritableObject() const
    {
        if (IsRefusedHere())
            return nullptr;
        if (!m_write)
            RaiseDeadObjectAccess();
        return m_write;
    }

private:
    Velk::Runtime::IDynamicObject* m_write;
};

// A group of model objects; it also keeps the model object, for the
// group's value serialization.
class CASConstObjectsGroupProxy : public CASProxyBase
{
public:
    CASConstObjectsGroupProxy(CASScriptObjectSet& set, Velk::Runtime::IDynamicObject* object,
                              const Velk::DataModel::IConstObjectsGroup* group, CASAppScriptEngine& engine,
                              AngelScript::asITypeInfo* stringArrayType, int kind = kConstGroupKind)
        : CASProxyBase(set, kind)
        , m_read(group)
        , m_object(object)
        , m_engine(&engine)
        , m_stringArrayType(stringArrayType)
    {
    }
    void Disconnect() override
    {
        m_read = nullptr;
        m_object = nullptr;
    }
    const Velk::DataModel::IConstObjectsGroup* Read() const
    {
        if (IsRefusedHere())
            return nullptr;
        if (!m_read)
            RaiseDeadObjectAccess();
        return m_read;
    }
    Velk::Runtime::IDynamicObject* Object() const { return !IsRefusedHere() && m_read ? m_object : nullptr; }
    CASAppScriptEngine& Engine() const { return *m_engine; }
    AngelScript::asITypeInfo* StringArrayType() const { return m_stringArrayType; }

private:
    const Velk::DataModel::IConstObjectsGroup* m_read;
    Velk::Runtime::IDynamicObject* m_object;
    CASAppScriptEngine* m_engine;
    AngelScript::asITypeInfo* m_stringArrayType;
};

class CASObjectsGroupProxy : public CASConstObjectsGroupProxy
{
public:
    CASObjectsGroupProxy(CASScriptObjectSet& set, Velk::Runtime::IDynamicObject* object,
                         Velk::DataModel::IObjectsGroup* group, CASAppScriptEngine& engine,
                         AngelScript::asITypeInfo* stringArrayType);
    void Disconnect() override
    {
        CASConstObjectsGroupProxy::Disconnect();
        m_write = nullptr;
    }
    Velk::DataModel::IObjectsGroup* Write() const
    {
        if (IsRefusedHere())
            return nullptr;
        if (!m_write)
            RaiseDeadObjectAccess();
        return m_write;
    }

private:
    Velk::DataModel::IObjectsGroup* m_write;
};

class CASConstActionProxy : public CASProxyBase
{
public:
    CASConstActionProxy(CASScriptObjectSet& set, Velk::DataModel::Objects::IConstAction* action)
        : CASProxyBase(set, kActionKind)
        , m_action(action)
    {
    }
    void Disconnect() override { m_action = nullptr; }
    void Execute();

private:
    Velk::DataModel::Objects::IConstAction* m_action;
};

// A collection: one script object set per element, kept in step with the
// collection's size.
class CASCollectionProxy : public CASProxyBase
{
public:
    // execution: the engine's lock, held while the elements change (their
    // proxies let go of script callbacks).
    CASCollectionProxy(CASScriptObjectSet& set, Velk::DataModel::IConstCollection* collection, int elementSize,
                       Velk::Core::ICommand* beginUpdate, Velk::Core::ICommand* endUpdate,
                       Velk::AngelScriptEngine::CScriptExecutionLock* execution);
    ~CASCollectionProxy() override;

    void Disconnect() override;
    // Elements from count on go (disconnected at once); new ones start
    // uninitialised.
    void SetCount(int count);
    int GetCount() const { return int(m_elements.size()); }
    CASScriptObjectSet* GetElement(int index) const { return m_elements[size_t(index)]; }
    // The element's root object; null with a script exception for an index
    // out of bounds or an element not yet made.
    void* At(unsigned index) const;
    int GetElementSize() const { return m_elementSize; }

private:
    void OnCountChanging(int count);
    void OnCountChanged();

    Velk::DataModel::IConstCollection* m_collection;
    int m_elementSize;
    Velk::Core::ICommand* m_beginUpdate;
    Velk::Core::ICommand* m_endUpdate;
    Velk::AngelScriptEngine::CScriptExecutionLock* m_execution;
    Velk::Core::TArgCommand<CASCollectionProxy, int> m_countChanging;
    Velk::Core::TCommand<CASCollectionProxy> m_countChanged;
    std::vector<CASScriptObjectSet*> m_elements;
};

// An event provider whose notifications call script functions.
class CASEventProviderProxy : public CASProxyBase
{
public:
    CASEventProviderProxy(CASScriptObjectSet& set, Velk::Core::IEventProvider* provider);
    ~CASEventProviderProxy() override;

    void Disconnect() override;
    // Both take over the reference that comes with the callback.
    void AddCallback(AngelScript::asIScriptFunction* callback);
    void RemoveCallback(AngelScript::asIScriptFunction* callback);

private:
    void OnNotify();

    Velk::Core::IEventProvider* m_provider;
    Velk::Core::TCommand<CASEventProviderProxy> m_command;
    std::vector<AngelScript::asIScriptFunction*> m_callbacks;
};

} // namespace Velk::AppEngineAngelScript
