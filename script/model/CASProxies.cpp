#include "script/model/CASProxies.h"

#include "core/events/IEventProvider.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "script/engine/CScriptExecutionLock.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

#include <algorithm>
#include <string>

namespace Velk::AppEngineAngelScript {

using namespace AngelScript;

CASObjectsGroupProxy::CASObjectsGroupProxy(CASScriptObjectSet& set, Velk::Runtime::IDynamicObject* object,
                                           Velk::DataModel::IObjectsGroup* group, CASAppScriptEngine& engine,
                                           asITypeInfo* stringArrayType)
    : CASConstObjectsGroupProxy(set, object, group, engine, stringArrayType, kGroupKind)
    , m_write(group)
{
}

void CASConstActionProxy::Execute()
{
    if (IsRefusedHere())
        return;
    if (!m_action) {
        RaiseDeadObjectAccess();
        return;
    }
    m_action->Execute();
}

// Collection

CASCollectionProxy::CASCollectionProxy(CASScriptObjectSet& set, Velk::DataModel::IConstCollection* collection,
                                       int elementSize, Velk::Core::ICommand* beginUpdate,
                                       Velk::Core::ICommand* endUpdate,
                                       Velk::AngelScriptEngine::CScriptExecutionLock* execution)
    : CASProxyBase(set, kCollectionKind)
    , m_collection(collection)
    , m_elementSize(elementSize)
    , m_beginUpdate(beginUpdate)
    , m_endUpdate(endUpdate)
    , m_execution(execution)
    , m_countChanging(this, &CASCollectionProxy::OnCountChanging)
    , m_countChanged(this, &CASCollectionProxy::OnCountChanged)
{
    if (m_collection) {
        m_collection->GetCountChangingEventProvider().AddListener(&m_countChanging);
        m_collection->GetChangedEventProvider().AddListener(&m_countChanged);
    }
}

CASCollectionProxy::~CASCollectionProxy()
{
    Disconnect();
}

void CASCollectionProxy::Disconnect()
{
    if (m_collection) {
        m_collection->GetCountChangingEventProvider().RemoveListener(&m_countChanging);
        m_collection->GetChangedEventProvider().RemoveListener(&m_countChanged);
        m_collection = nullptr;
    }
    SetCount(0);
}

void CASCollectionProxy::OnCountChanging(int count)
{
    if (m_beginUpdate)
        m_beginUpdate->Execute();
    if (count >= 0 && count < GetCount()) {
        const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(m_execution);
        SetCount(count);
    }
}

void CASCollectionProxy::OnCountChanged()
{
    if (m_endUpdate)
        m_endUpdate->Execute();
}

void CASCollectionProxy::SetCount(int count)
{
    count = std::max(count, 0);
    for (size_t i = size_t(count); i < m_elements.size(); ++i) {
        if (CASScriptObjectSet* element = m_elements[i]) {
            m_elements[i] = nullptr;
            element->DisconnectAll();
            element->Release();
        }
    }
    const size_t previous = m_elements.size();
    m_elements.resize(size_t(count), nullptr);
    for (size_t i = previous; i < m_elements.size(); ++i)
        m_elements[i] = new CASScriptObjectSet(size_t(std::max(m_elementSize, 0)));
}

void* CASCollectionProxy::At(unsigned index) const
{
    if (IsRefusedHere())
        return nullptr;
    if (!m_collection) {
        RaiseDeadObjectAccess();
        return nullptr;
    }
    if (index >= m_elements.size()) {
        Velk::AngelScriptEngine::RaiseScriptException("Index out of bounds");
        return nullptr;
    }
    const CASScriptObjectSet* element = m_elements[index];
    if (!element->IsInitialised()) {
        Velk::AngelScriptEngine::RaiseScriptException("Uninitialized element at Index");
        return nullptr;
    }
    return element->GetRoot();
}

// Events

CASEventProviderProxy::CASEventProviderProxy(CASScriptObjectSet& set, Velk::Core::IEventProvider* provider)
    : CASProxyBase(set, kEventKind)
    , m_provider(provider)
    , m_command(this, &CASEventProviderProxy::OnNotify)
{
}

CASEventProviderProxy::~CASEventProviderProxy()
{
    Disconnect();
}

void CASEventProviderProxy::Disconnect()
{
    if (!m_callbacks.empty() && m_provider)
        m_provider->RemoveListener(&m_command);
    std::vector<asIScriptFunction*> callbacks;
    callbacks.swap(m_callbacks);
    for (asIScriptFunction* callback : callbacks)
        callback->Release();
    m_provider = nullptr;
}

void CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
    if (IsRefusedHere()) {
        if (callback)
            callback->Release();
        return;
    }
    if (!m_provider)
        RaiseDeadObjectAccess();
    else if (callback) {
        callback->AddRef();
        m_callbacks.push_back(callback);
        if (m_callbacks.size() == 1)
            m_provider->AddListener(&m_command);
    }
    if (callback)
        callback->Release();
}

namespace {

// What tells two callbacks apart: a delegate's method and object, or a
// function's declaration.
struct CCallbackIdentity
{
    std::string declaration;
    void* object = nullptr;

    explicit CCallbackIdentity(asIScriptFunction* callback)
    {
        asIScriptFunction* function = callback;
        if (asIScriptFunction* method = callback->GetDelegateFunction()) {
            function = method;
            object = callback->GetDelegateObject();
        }
        const char* text = function->GetDeclaration(true, true, true);
        declaration = text ? text : "";
    }
    bool operator==(const CCallbackIdentity& other) const
    {
        return declaration == other.declaration && object == other.object;
    }
};

} // namespace

void CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
    if (IsRefusedHere()) {
        if (callback)
            callback->Release();
        return;
    }
    if (!m_provider) {
        RaiseDeadObjectAccess();
    } else if (callback) {
        const CCallbackIdentity identity(callback);
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
            if (CCallbackIdentity(*it) == identity) {
                asIScriptFunction* removed = *it;
                m_callbacks.erase(it);
                removed->Release();
                if (m_callbacks.empty())
                    m_provider->RemoveListener(&m_command);
                break;
            }
        }
    }
    if (callback)
        callback->Release();
}

void CASEventProviderProxy::OnNotify()
{
    asIScriptContext* context = asGetActiveContext();
    if (!context)
        return; // callbacks run only nested in a running script
    // A callback may add or remove callbacks: run over a counted copy.
    std::vector<asIScriptFunction*> callbacks = m_callbacks;
    for (asIScriptFunction* callback : callbacks)
        callback->AddRef();
    for (asIScriptFunction* callback : callbacks) {
        if (context->PushState() < 0)
            break;
        if (context->Prepare(callback) >= 0)
            context->Execute();
        context->PopState();
    }
    for (asIScriptFunction* callback : callbacks)
        callback->Release();
}

} // namespace Velk::AppEngineAngelScript
