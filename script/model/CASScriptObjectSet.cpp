#include "script/model/CASScriptObjectSet.h"

#include "script/engine/ScriptAccess.h"

#include <cstdlib>

namespace Velk::AppEngineAngelScript {

CASProxyBase::CASProxyBase(CASScriptObjectSet& set, int kind)
    : m_kind(kind)
    , m_set(&set)
{
    set.AddProxy(this);
}

bool CASProxyBase::IsRefusedHere() const
{
    return Velk::AngelScriptEngine::RefuseOnScriptThread(m_name.c_str());
}

CASScriptObjectSet::CASScriptObjectSet(size_t room)
{
    m_proxies.reserve(room);
    m_blocks.reserve(room);
}

CASScriptObjectSet::~CASScriptObjectSet()
{
    DisconnectAll();
    for (CASProxyBase* proxy : m_proxies)
        proxy->~CASProxyBase();
    for (void* block : m_blocks)
        std::free(block);
}

void* CASScriptObjectSet::NewBlock(size_t size)
{
    void* block = std::calloc(1, size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    m_blocks.push_back(block);
    return block;
}

void CASScriptObjectSet::Release()
{
    if (--m_refCount == 0)
        delete this;
}

void CASScriptObjectSet::DisconnectAll()
{
    // A proxy's disconnection may release other sets (a collection's
    // elements), never this one's own list.
    for (size_t i = 0; i < m_proxies.size(); ++i)
        m_proxies[i]->Disconnect();
}

void RaiseDeadObjectAccess()
{
    Velk::AngelScriptEngine::RaiseScriptException("Dead object access");
}

} // namespace Velk::AppEngineAngelScript
