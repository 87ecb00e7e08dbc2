#pragma once

#include "appengine/factory/TConnectCommand.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "datamodel/links/IDisconnect.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

// A reference by identifier, resolved at the link like TConnectCommand, then
// followed: when the object goes (a collection item, a sub-skin) the target's
// member is called with null while the object still lives, and with the new
// object when one comes under the name. For members that take null as "none".
// The watch is started here and stopped by whoever owns it (a command run
// when the skin disconnects). An optional reference missing at the link is
// followed too: the member gets the object when one comes under the name.
template <class T, class TObject>
class TFollowedMemberConnectCommand : public TConnectCommand<T, TObject>
{
public:
    template <class R, class TBase>
    TFollowedMemberConnectCommand(const IConstAppObjectsDictionary* model, T* target, R (TBase::*connect)(TObject*),
                                  const char* identifier, std::shared_ptr<CDeferredWatch> watch, bool required = true)
        : TConnectCommand<T, TObject>(model, target, connect, identifier, required)
        , m_model(model)
        , m_connect([target, connect](TObject* object) { (target->*connect)(object); })
        , m_watch(std::move(watch))
    {
    }
    // The same with a function in place of the member.
    TFollowedMemberConnectCommand(const IConstAppObjectsDictionary* model, T* target,
                                  std::function<void(TObject*)> connect, const char* identifier,
                                  std::shared_ptr<CDeferredWatch> watch)
        : TConnectCommand<T, TObject>(model, target, [connect](T&, TObject* object) { connect(object); }, identifier,
                                      true)
        , m_model(model)
        , m_connect(std::move(connect))
        , m_watch(std::move(watch))
    {
    }
    bool Execute() override
    {
        const bool connected = TConnectCommand<T, TObject>::Execute();
        if (connected && m_watch && m_model && this->GetIdentifier())
            m_watch->Start(*m_model, {this->GetIdentifier()},
                           [connect = m_connect](const std::string&, Velk::Runtime::IDynamicObject* object) {
                               connect(AsTypedObject<TObject>(object));
                           });
        return connected;
    }

private:
    const IConstAppObjectsDictionary* m_model;
    std::function<void(TObject*)> m_connect;
    std::shared_ptr<CDeferredWatch> m_watch;
};

// TConnectByRefWithIdCommand, followed the same way: the member gets the
// name and null when the object goes, the name and the new object when one
// comes again.
template <class T, class TObject>
class TFollowedByRefWithIdCommand : public TConnectByRefWithIdCommand<T, TObject>
{
public:
    template <class R, class TBase>
    TFollowedByRefWithIdCommand(const IConstAppObjectsDictionary* model, T* target,
                                R (TBase::*connect)(const char*, TObject*), const char* identifier,
                                std::shared_ptr<CDeferredWatch> watch)
        : TConnectByRefWithIdCommand<T, TObject>(model, target, connect, identifier)
        , m_model(model)
        , m_connect([target, connect](const char* name, TObject* object) { (target->*connect)(name, object); })
        , m_watch(std::move(watch))
    {
    }
    bool Execute() override
    {
        const bool connected = TConnectByRefWithIdCommand<T, TObject>::Execute();
        if (connected && m_watch && m_model && this->GetIdentifier())
            m_watch->Start(*m_model, {this->GetIdentifier()},
                           [connect = m_connect](const std::string& identifier,
                                                 Velk::Runtime::IDynamicObject* object) {
                               connect(identifier.c_str(), AsTypedObject<TObject>(object));
                           });
        return connected;
    }

private:
    const IConstAppObjectsDictionary* m_model;
    std::function<void(const char*, TObject*)> m_connect;
    std::shared_ptr<CDeferredWatch> m_watch;
};

// Stops a deferred watch when the model that holds it disconnects (before
// the objects it watches go).
class CStopWatchOnDisconnect : public virtual Velk::Core::IDisconnect
{
public:
    explicit CStopWatchOnDisconnect(std::shared_ptr<CDeferredWatch> watch)
        : m_watch(std::move(watch))
    {
    }
    void Disconnect() override { m_watch->Stop(); }

private:
    std::shared_ptr<CDeferredWatch> m_watch;
};

} // namespace Velk::AppEngine
