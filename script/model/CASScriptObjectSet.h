#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace Velk::AppEngineAngelScript {

class CASScriptObjectSet;

// The start of every script object of the skin model: it holds the model
// object's interface of one kind and implements that kind's script methods.
// Proxies never own model objects; once disconnected, every script access
// raises "Dead object access".
class CASProxyBase
{
public:
    // Adds the proxy to the set's list.
    explicit CASProxyBase(CASScriptObjectSet& set, int kind = 0);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;
    // The set destroys proxies in place; it frees their memory itself.
    virtual ~CASProxyBase() = default;

    virtual void Disconnect() {}

    int GetKind() const { return m_kind; }
    CASScriptObjectSet& GetSet() const { return *m_set; }

    // The identifier the skin's scripts know the object by.
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }
    // True, with a script exception naming the object, on a script thread:
    // the model object belongs to the skin's thread, and so does the proxy.
    // Every accessor asks before it reads anything of the proxy.
    bool IsRefusedHere() const;

private:
    int m_kind;
    CASScriptObjectSet* m_set;
    std::string m_name;
};

// Owns the memory blocks of script objects (a proxy and the handles to its
// members) and the proxies built in them. Its reference count is the
// scripts' count of every object in it: a handle to any of them keeps all of
// them alive.
class CASScriptObjectSet
{
public:
    // Count 1: the creator's reference.
    explicit CASScriptObjectSet(size_t room = 0);
    CASScriptObjectSet(const CASScriptObjectSet&) = delete;
    CASScriptObjectSet& operator=(const CASScriptObjectSet&) = delete;

    // A new zero-filled block of size bytes, owned by the set.
    void* NewBlock(size_t size);
    void AddProxy(CASProxyBase* proxy) { m_proxies.push_back(proxy); }

    // Counted atomically: a script thread may hold a handle while the
    // skin's thread lets the set go.
    void AddRef() { ++m_refCount; }
    // At zero the set goes, with every proxy and block.
    void Release();
    int GetRefCount() const { return m_refCount; }

    void DisconnectAll();

    void SetRoot(void* root) { m_root = root; }
    void* GetRoot() const { return m_root; }
    void SetInitialised(bool initialised) { m_initialised = initialised; }
    bool IsInitialised() const { return m_initialised; }

private:
    ~CASScriptObjectSet();

    std::vector<CASProxyBase*> m_proxies;
    std::atomic<int> m_refCount {1};
    std::vector<void*> m_blocks;
    void* m_root = nullptr;
    bool m_initialised = false;
};

// Raises "Dead object access" on the script running on this thread.
void RaiseDeadObjectAccess();

} // namespace Velk::AppEngineAngelScript
