#include "appengine/publish/CWidgetEventsStopList.h"

#include <utility>

namespace Velk::AppEngine {

void CWidgetEventsStopList::Add(Velk::Core::ICommand* stop)
{
    if (stop)
        m_stops.emplace_back(stop);
}

void CWidgetEventsStopList::StopAll()
{
    // A stop may add or stop others: work on a list of our own.
    std::vector<std::unique_ptr<Velk::Core::ICommand>> stops;
    stops.swap(m_stops);
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        (*it)->Execute();
}

} // namespace Velk::AppEngine
