#include "appengine/helpers/CIdentifierWatch.h"

#include <algorithm>

namespace Velk::AppEngine {

std::string DescribeGoneObject(const std::string& identifier, const char* who)
{
    return "'" + identifier + "': " + (who ? who : "action") +
           " did nothing, the object it names is gone (its collection item, sub-skin or worker went).";
}

CIdentifierWatch::CIdentifierWatch(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                                   std::vector<std::string> identifiers, Changed changed)
    : m_objects(&objects)
    , m_identifiers(std::move(identifiers))
    , m_changed(std::move(changed))
    , m_added(this, &CIdentifierWatch::OnAdded)
    , m_removed(this, &CIdentifierWatch::OnRemoved)
{
    m_identifiers.erase(std::remove(m_identifiers.begin(), m_identifiers.end(), std::string()), m_identifiers.end());
    if (m_identifiers.empty()) {
        m_objects = nullptr;
        return;
    }
    m_objects->GetAddedEventProvider()->AddListener(&m_added);
    m_objects->GetRemovedEventProvider()->AddListener(&m_removed);
}

CIdentifierWatch::~CIdentifierWatch()
{
    Stop();
}

void CIdentifierWatch::Stop()
{
    if (!m_objects)
        return;
    m_objects->GetAddedEventProvider()->RemoveListener(&m_added);
    m_objects->GetRemovedEventProvider()->RemoveListener(&m_removed);
    m_objects = nullptr;
}

void CIdentifierWatch::OnAdded(const Entry& entry)
{
    Tell(entry, true);
}

void CIdentifierWatch::OnRemoved(const Entry& entry)
{
    Tell(entry, false);
}

void CIdentifierWatch::Tell(const Entry& entry, bool added)
{
    if (!m_objects || !entry.name || !m_changed)
        return;
    for (const std::string& identifier : m_identifiers)
        if (identifier == entry.name) {
            // The name may be the dictionary's own copy: the callback gets ours.
            m_changed(identifier, added ? entry.object : nullptr);
            return;
        }
}

} // namespace Velk::AppEngine
