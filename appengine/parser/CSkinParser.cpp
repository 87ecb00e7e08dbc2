#include "appengine/parser/CSkinParser.h"

#include "core/serialization/IMessageLog.h"

namespace Velk::AppEngine {

namespace {

template <class TCommand>
bool Register(Velk::CoreUtilities::TCharKeyMap<TCommand*>& map, const char* name, TCommand* command)
{
    if (!name) {
        delete command;
        return false;
    }
    auto found = map.find(name);
    if (found != map.end()) {
        TCommand* previous = found->second;
        map.erase(found);
        delete previous;
    }
    if (!command)
        return false;
    if (!Velk::CoreUtilities::InsertCharKeyCopy(map, name, command).second) {
        delete command;
        return false;
    }
    return true;
}

template <class TCommand>
void DestroyAll(Velk::CoreUtilities::TCharKeyMap<TCommand*>& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.clear();
}

} // namespace

CSkinParser::CSkinParser(Velk::Core::IMessageLog* log)
    : m_log(log)
{
}

CSkinParser::~CSkinParser()
{
    DestroyAll(m_startHandlers);
    DestroyAll(m_endHandlers);
}

void CSkinParser::Reset()
{
    DestroyAll(m_startHandlers);
    DestroyAll(m_endHandlers);
}

bool CSkinParser::SetElementStartHandler(const char* name, StartCommand* command)
{
    return Register(m_startHandlers, name, command);
}

bool CSkinParser::SetElementEndHandler(const char* name, EndCommand* command)
{
    return Register(m_endHandlers, name, command);
}

bool CSkinParser::HasElementStartHandler(const char* name) const
{
    return name && m_startHandlers.find(name) != m_startHandlers.end();
}

bool CSkinParser::StartElement(const char* name, const Velk::Containers::IConstNamedAttributes* attributes)
{
    m_currentElement = name;
    const Velk::Containers::CNamedAttributes none;
    bool handled = false;
    const bool result = HandleElementStart(name, attributes ? *attributes : none, handled);
    m_success = m_success && result;
    return result;
}

bool CSkinParser::EndElement(const char* name)
{
    m_currentElement = name;
    bool handled = false;
    const bool result = HandleElementEnd(name, handled);
    m_success = m_success && result;
    return result;
}

bool CSkinParser::HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                                     bool& handled)
{
    auto found = name ? m_startHandlers.find(name) : m_startHandlers.end();
    if (found != m_startHandlers.end()) {
        handled = true;
        return found->second->Execute(attributes);
    }
    handled = false;
    if (ReportUnknownTags && m_log) {
        Velk::Core::CCharString text("Skipping '");
        text.Append(name);
        text.Append("': unknown tag");
        m_log->Log(2, text.GetString(), 0);
    }
    return true;
}

bool CSkinParser::HandleElementEnd(const char* name, bool& handled)
{
    auto found = name ? m_endHandlers.find(name) : m_endHandlers.end();
    handled = found != m_endHandlers.end();
    return handled ? found->second->Execute() : true;
}

} // namespace Velk::AppEngine
