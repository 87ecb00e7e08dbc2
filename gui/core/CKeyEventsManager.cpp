#include "gui/core/CKeyEventsManager.h"

#include <vector>

namespace Velk::GUI {

CKeyEventsManager::Provider* CKeyEventsManager::GetKeyEvents(const IKeyEventFilter* filter)
{
    auto& provider = m_providers[filter];
    if (!provider)
        provider = std::make_unique<Provider>();
    return provider.get();
}

void CKeyEventsManager::RemoveUnheard() const
{
    // Not while providers are being told: one of them is on the stack.
    if (m_notifying > 0)
        return;
    for (auto it = m_providers.begin(); it != m_providers.end();)
        if (it->second->GetListenerCount() == 0)
            it = m_providers.erase(it);
        else
            ++it;
}

bool CKeyEventsManager::Accepts(const IKeyEvent& event) const
{
    RemoveUnheard();
    for (const auto& [filter, provider] : m_providers)
        if (provider->GetListenerCount() > 0 && (!filter || filter->Accepts(event)))
            return true;
    return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event)
{
    RemoveUnheard();
    std::vector<Provider*> told;
    for (const auto& [filter, provider] : m_providers)
        if (provider->GetListenerCount() > 0 && (!filter || filter->Accepts(event)))
            told.push_back(provider.get());
    ++m_notifying;
    for (Provider* provider : told)
        provider->Notify(event);
    --m_notifying;
}

} // namespace Velk::GUI
