#pragma once

#include "core/events/ICommand.h"

#include <memory>
#include <vector>

namespace Velk::AppEngine {

// The stop commands of a skin's widget event publishers. The publishers
// hold their widgets by pointer and are owned by the skin model: before the
// skin's widgets or its model go (whichever first), StopAll detaches every
// publisher from its widget, while both still live.
class CWidgetEventsStopList
{
public:
    CWidgetEventsStopList() = default;
    CWidgetEventsStopList(const CWidgetEventsStopList&) = delete;
    CWidgetEventsStopList& operator=(const CWidgetEventsStopList&) = delete;
    ~CWidgetEventsStopList() = default;

    // Takes the command (null is ignored).
    void Add(Velk::Core::ICommand* stop);
    // Runs every command once, newest first, and forgets them all.
    void StopAll();
    size_t GetCount() const { return m_stops.size(); }

    // A command that stops the publisher, for Add.
    template <class TPublisher>
    static Velk::Core::ICommand* MakeStop(TPublisher* publisher);

private:
    std::vector<std::unique_ptr<Velk::Core::ICommand>> m_stops;
};

} // namespace Velk::AppEngine

#include "core/events/TCommand.h"

namespace Velk::AppEngine {

template <class TPublisher>
Velk::Core::ICommand* CWidgetEventsStopList::MakeStop(TPublisher* publisher)
{
    return new Velk::Core::TCommand<TPublisher>(publisher, &TPublisher::Stop);
}

} // namespace Velk::AppEngine
