#pragma once

#include "core/events/TArgEventProvider.h"
#include "gui/core/Events.h"

#include <memory>
#include <unordered_map>

namespace Velk::GUI {

// Key events by filter: every widget has one for key-down and one for
// key-up events. A provider nobody listens to any more goes the next time
// the manager dispatches or answers Accepts.
class CKeyEventsManager : public IKeyEventFilter, public Velk::Core::TIArgNotify<const IKeyEvent&>
{
public:
    using Provider = Velk::Core::TArgEventProvider<const IKeyEvent&>;

    CKeyEventsManager() = default;
    CKeyEventsManager(const CKeyEventsManager&) = delete;
    CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;

    // The provider of the filter (the pointer is its identity), made on the
    // first request.
    Provider* GetKeyEvents(const IKeyEventFilter* filter);
    // A provider with listeners whose filter (null: any) takes the event.
    bool Accepts(const IKeyEvent& event) const override;
    // Tells every provider whose filter takes the event.
    void Notify(const IKeyEvent& event) override;
    // How many filters have a provider now.
    size_t GetFilterCount() const { return m_providers.size(); }

private:
    void RemoveUnheard() const;

    mutable std::unordered_map<const IKeyEventFilter*, std::unique_ptr<Provider>> m_providers;
    int m_notifying = 0;
};

} // namespace Velk::GUI
