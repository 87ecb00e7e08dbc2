#pragma once

#include "appengine/factory/ICustomAction.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "core/events/ICommand.h"
#include "core/events/IEventProvider.h"
#include "core/runtime/IDynamicObject.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Velk::Audio::PluginHost {

// The model objects a hosting action found by identifier at connection and
// keeps. A collection that shrinks, a sub-skin that reloads or a worker may
// delete them while the action lives: each kept pointer is followed by its
// identifier, so the action is told while a leaving object still lives (its
// listeners are left, the pointer becomes null) and when an object comes
// again under the name (the pointer takes it, listeners are added again).
// Without a dictionary (a bare connection) nothing is followed.
class CFollowedObjects
{
public:
    CFollowedObjects() = default;
    ~CFollowedObjects() { Stop(); }
    CFollowedObjects(const CFollowedObjects&) = delete;
    CFollowedObjects& operator=(const CFollowedObjects&) = delete;

    // Follows slot (found under identifier, asked for interfaceId); listen
    // is called with true for an object that comes, with false for one that
    // goes, before the slot changes. A null slot is not followed.
    template <class TFace>
    void KeepAs(TFace*& slot, const std::string& identifier, const char* interfaceId,
                std::type_identity_t<std::function<void(TFace*, bool)>> listen = {})
    {
        if (!slot || identifier.empty() || !interfaceId)
            return;
        TFace** where = &slot;
        Follow(identifier, [where, interfaceId, listen](Velk::Runtime::IDynamicObject* object) {
            if (listen && *where)
                listen(*where, false);
            *where = object ? static_cast<TFace*>(object->GetInterface(interfaceId)) : nullptr;
            if (listen && *where)
                listen(*where, true);
        });
    }

    // Follows what identifier names: bind gets null while a leaving object
    // still lives and the object that comes under the name.
    void Follow(const std::string& identifier, std::function<void(Velk::Runtime::IDynamicObject*)> bind)
    {
        if (!identifier.empty() && bind)
            m_entries.push_back({identifier, std::move(bind)});
    }

    // KeepAs with the interface of a model face.
    template <class TFace>
    void Keep(TFace*& slot, const std::string& identifier,
              std::type_identity_t<std::function<void(TFace*, bool)>> listen = {})
    {
        KeepAs(slot, identifier, Velk::DataModel::ModelFaces::TFaceId<std::remove_const_t<TFace>>::Get(),
               std::move(listen));
    }

    // A listen function for Keep: command follows the object's value changes.
    template <class TFace>
    static std::function<void(TFace*, bool)> ValueChanges(Velk::Core::ICommand* command)
    {
        return [command](TFace* object, bool listen) {
            if (listen)
                object->GetValueChangedEventProvider().AddListener(command);
            else
                object->GetValueChangedEventProvider().RemoveListener(command);
        };
    }

    // Called after every change told (the action's own follow-up).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // Starts following what was kept, on the connection's dictionary.
    void Start(Velk::AppEngine::IAppModelConnect& connection)
    {
        m_watch.reset();
        const Velk::Runtime::IConstDynamicObjectsDictionary* objects = connection.GetObjects();
        if (!objects || m_entries.empty())
            return;
        std::vector<std::string> identifiers;
        for (const SEntry& entry : m_entries)
            identifiers.push_back(entry.identifier);
        m_watch = std::make_unique<Velk::AppEngine::CIdentifierWatch>(
            *objects, std::move(identifiers),
            [this](const std::string& identifier, Velk::Runtime::IDynamicObject* object) {
                OnChanged(identifier, object);
            });
    }

    // Forgets every kept slot; nothing is told after.
    void Stop()
    {
        m_watch.reset();
        m_entries.clear();
    }

    // True unless an object kept is gone now; each gone identifier is told
    // once to log as a warning ("who" names the action type), and again only
    // after it came back and went once more.
    bool AllPresentOrTell(Velk::Core::IMessageLog* log, const char* who)
    {
        bool all = true;
        for (SEntry& entry : m_entries) {
            if (!entry.gone)
                continue;
            all = false;
            if (entry.told)
                continue;
            for (SEntry& same : m_entries)
                if (same.identifier == entry.identifier)
                    same.told = true;
            if (log)
                log->Log(1, Velk::AppEngine::DescribeGoneObject(entry.identifier, who).c_str(), 0);
        }
        return all;
    }

private:
    struct SEntry
    {
        std::string identifier;
        std::function<void(Velk::Runtime::IDynamicObject*)> bind;
        bool gone = false;
        bool told = false;
    };

    void OnChanged(const std::string& identifier, Velk::Runtime::IDynamicObject* object)
    {
        for (SEntry& entry : m_entries)
            if (entry.identifier == identifier) {
                entry.gone = object == nullptr;
                entry.told = entry.told && entry.gone;
                entry.bind(object);
            }
        if (m_changed)
            m_changed();
    }

    std::vector<SEntry> m_entries;
    std::unique_ptr<Velk::AppEngine::CIdentifierWatch> m_watch;
    std::function<void()> m_changed;
};

} // namespace Velk::Audio::PluginHost
