#pragma once

#include "appengine/actions/FindObjectOfType.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

#include <string>
#include <type_traits>

namespace Velk::AppEngine {

// A model object an action names by identifier. A collection that shrinks,
// a sub-skin that reloads or a worker may delete the object while the action
// lives, so the action keeps the identifier and looks the object up again
// each time it uses it (one look-up per use, on the model's thread): an
// object that went is null, one made again under the name is found. Through
// a connection without a dictionary the object found at connection is kept.
template <class TInterface>
class TModelObjectRef
{
public:
    // Looks the object up now, reporting a failure as FindObjectOfType does
    // (for IDynamicObject, as FindExistingObject does). An empty identifier
    // names nothing and is no failure. False when a named object is missing.
    bool Connect(IAppModelConnect& connection, const std::string& identifier, Velk::Core::IMessageLog* log,
                 const char* interfaceId, const char* kind)
    {
        Reset();
        m_identifier = identifier;
        m_interfaceId = interfaceId;
        if (identifier.empty())
            return true;
        TInterface* found = nullptr;
        if constexpr (std::is_same_v<TInterface, Velk::Runtime::IDynamicObject>)
            found = FindExistingObject(connection, identifier.c_str(), log);
        else
            found = FindObjectOfType<TInterface>(connection, identifier.c_str(), log, interfaceId, kind);
        m_connected = found != nullptr;
        m_objects = connection.GetObjects();
        if (!m_objects)
            m_kept = found;
        return m_connected;
    }
    void Reset()
    {
        m_objects = nullptr;
        m_kept = nullptr;
        m_connected = false;
        m_toldGone = false;
    }

    // The object now, or null: none named, not found when connected, or gone.
    TInterface* Get() const
    {
        if (!m_connected)
            return nullptr;
        if (!m_objects)
            return m_kept;
        Velk::Runtime::IDynamicObject* object = m_objects->GetObject(m_identifier.c_str());
        TInterface* typed = nullptr;
        if constexpr (std::is_same_v<TInterface, Velk::Runtime::IDynamicObject>)
            typed = object;
        else
            typed = object ? static_cast<TInterface*>(object->GetInterface(m_interfaceId)) : nullptr;
        // Found again: its next going is told again.
        if (typed)
            m_toldGone = false;
        return typed;
    }
    operator TInterface*() const { return Get(); }
    TInterface* operator->() const { return Get(); }
    TInterface& operator*() const { return *Get(); }

    // Found when it was connected: what an action may decide on another
    // thread, where it looks nothing up.
    bool IsConnected() const { return m_connected; }
    const std::string& GetIdentifier() const { return m_identifier; }

    // True unless the object was found when connected and is gone now; a
    // gone object is told once to log as a warning ("who" names the action
    // type), and again only after it came back and went once more.
    bool IsPresentOrTell(Velk::Core::IMessageLog* log, const char* who) const
    {
        if (!m_connected || Get())
            return true;
        if (!m_toldGone && log)
            log->Log(1, DescribeGoneObject(m_identifier, who).c_str(), 0);
        m_toldGone = true;
        return false;
    }

private:
    const Velk::Runtime::IConstDynamicObjectsDictionary* m_objects = nullptr;
    std::string m_identifier;
    const char* m_interfaceId = nullptr;
    TInterface* m_kept = nullptr;
    bool m_connected = false;
    mutable bool m_toldGone = false;
};

// True when no object of refs that was found when connected is gone; each
// gone one is told (see IsPresentOrTell).
template <class... TRefs>
bool AllPresentOrTell(Velk::Core::IMessageLog* log, const char* who, const TRefs&... refs)
{
    bool all = true;
    ((all = refs.IsPresentOrTell(log, who) && all), ...);
    return all;
}

} // namespace Velk::AppEngine
