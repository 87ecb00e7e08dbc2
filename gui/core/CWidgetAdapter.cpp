#include "gui/core/CWidgetAdapter.h"

#include "core/system/CCriticalSection.h"

#include <algorithm>
#include <vector>

namespace Velk::GUI {

// Every live adapter; at unload the ones left are detached and destroyed.
class CAdapterRegistry
{
public:
    ~CAdapterRegistry()
    {
        Velk::Core::CScopedLock lock(m_lock);
        for (CWidgetAdapter* adapter : m_adapters) {
            adapter->Detach();
            delete adapter;
        }
        m_adapters.clear();
    }

    void Add(CWidgetAdapter* adapter)
    {
        Velk::Core::CScopedLock lock(m_lock);
        m_adapters.push_back(adapter);
    }

    void Remove(CWidgetAdapter* adapter)
    {
        Velk::Core::CScopedLock lock(m_lock);
        m_adapters.erase(std::remove(m_adapters.begin(), m_adapters.end(), adapter), m_adapters.end());
    }

    static CAdapterRegistry& Get()
    {
        static CAdapterRegistry registry;
        return registry;
    }

private:
    Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::Windows};
    std::vector<CWidgetAdapter*> m_adapters;
};

namespace {
// Made at start-up, so that it goes after every adapter it may hold.
[[maybe_unused]] const CAdapterRegistry& g_registry = CAdapterRegistry::Get();
} // namespace

IWidget* CWidgetAdapter::FromHandle(HWND window)
{
    if (!window || !IsWindow(window))
        return nullptr;
    if (CWidgetBase* widget = GetWidgetOfWindow(window))
        return widget;
    return new CWidgetAdapter(window);
}

CWidgetAdapter::CWidgetAdapter(HWND window) : m_ownInvoker(window)
{
    Attach(window);
    CAdapterRegistry::Get().Add(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
    m_ownInvoker.SetParentWindow(nullptr);
}

void CWidgetAdapter::ProcessNativeEvent(INativeEvent& event)
{
    ++m_depth;
    CWidgetBase::ProcessNativeEvent(event);
    if (event.GetMessage() == WM_NCDESTROY)
        m_windowGone = true;
    const bool outermost = m_depth == 1;
    --m_depth;
    // By now the base has unbound the window.
    if (m_windowGone && outermost) {
        CAdapterRegistry::Get().Remove(this);
        delete this;
    }
}

void CWidgetAdapter::Detach()
{
    DetachWindow();
    m_ownInvoker.SetParentWindow(nullptr);
    m_ownInvoker.Clear();
}

void CWidgetIterator::Start()
{
    m_current = nullptr;
    const HWND parent = m_parent ? m_parent->GetHandle() : nullptr;
    const HWND first = parent ? GetWindow(parent, GW_CHILD) : nullptr;
    if (!first)
        return;
    m_current = FromWindowUp(GetWindow(first, GW_HWNDLAST));
}

void CWidgetIterator::Next()
{
    if (!m_current)
        return;
    m_current = FromWindowUp(GetWindow(m_current->GetHandle(), GW_HWNDPREV));
}

IWidget* CWidgetIterator::FromWindowUp(HWND window) const
{
    if (m_includeForeign)
        return window ? CWidgetAdapter::FromHandle(window) : nullptr;
    for (; window; window = GetWindow(window, GW_HWNDPREV))
        if (CWidgetBase* widget = GetWidgetOfWindow(window))
            return widget;
    return nullptr;
}

} // namespace Velk::GUI
