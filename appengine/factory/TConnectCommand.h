#pragma once

#include "appengine/factory/ModelLookups.h"
#include "core/containers/CCharString.h"
#include "core/events/TIReturnCommand.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace Velk::AppEngine {

namespace Detail {
// An owned copy of a text that remembers whether there was one.
class COptionalText
{
public:
    explicit COptionalText(const char* text)
        : m_text(text)
        , m_present(text != nullptr)
    {
    }
    const char* Get() const { return m_present ? m_text.GetString() : nullptr; }

private:
    Velk::Core::CCharString m_text;
    bool m_present;
};
} // namespace Detail

// A reference by identifier, resolved after the skin is parsed: looks the
// identifier up as a TObject and hands the object to a member of the target.
// An optional reference (required false) is neither reported nor a failure
// when the object is missing.
template <class T, class TObject>
class TConnectCommand : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    template <class R, class TBase>
    TConnectCommand(const IConstAppObjectsDictionary* model, T* target, R (TBase::*connect)(TObject*),
                    const char* identifier, bool required = true)
        : m_model(model)
        , m_target(target)
        , m_connect([connect](T& target, TObject* object) { (target.*connect)(object); })
        , m_identifier(identifier)
        , m_required(required)
    {
        static_assert(std::is_base_of_v<TBase, T>);
    }
    // The same with a function in place of the member.
    TConnectCommand(const IConstAppObjectsDictionary* model, T* target, std::function<void(T&, TObject*)> connect,
                    const char* identifier, bool required = true)
        : m_model(model)
        , m_target(target)
        , m_connect(std::move(connect))
        , m_identifier(identifier)
        , m_required(required)
    {
    }

    bool Execute() override
    {
        TObject* object = m_model ? FindTypedObject<TObject>(*m_model, m_identifier.Get(), m_required) : nullptr;
        if (object && m_target)
            m_connect(*m_target, object);
        return object || !m_required;
    }

    const char* GetIdentifier() const { return m_identifier.Get(); }
    bool IsRequired() const { return m_required; }

private:
    const IConstAppObjectsDictionary* m_model;
    T* m_target;
    std::function<void(T&, TObject*)> m_connect;
    Detail::COptionalText m_identifier;
    bool m_required;
};

// The same, handing the object by reference; always required.
template <class T, class TObject>
class TConnectByRefCommand : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    template <class R, class TBase>
    TConnectByRefCommand(const IConstAppObjectsDictionary* model, T* target, R (TBase::*connect)(TObject&),
                         const char* identifier)
        : m_model(model)
        , m_target(target)
        , m_connect([connect](T& target, TObject& object) { (target.*connect)(object); })
        , m_identifier(identifier)
    {
        static_assert(std::is_base_of_v<TBase, T>);
    }
    // The same for a member that takes the object by pointer (the Connect of
    // a control).
    template <class R, class TBase>
    TConnectByRefCommand(const IConstAppObjectsDictionary* model, T* target, R (TBase::*connect)(TObject*),
                         const char* identifier)
        : m_model(model)
        , m_target(target)
        , m_connect([connect](T& target, TObject& object) { (target.*connect)(&object); })
        , m_identifier(identifier)
    {
        static_assert(std::is_base_of_v<TBase, T>);
    }

    bool Execute() override
    {
        TObject* object = m_model ? FindTypedObject<TObject>(*m_model, m_identifier.Get(), true) : nullptr;
        if (object && m_target)
            m_connect(*m_target, *object);
        return object != nullptr;
    }

    const char* GetIdentifier() const { return m_identifier.Get(); }

private:
    const IConstAppObjectsDictionary* m_model;
    T* m_target;
    std::function<void(T&, TObject&)> m_connect;
    Detail::COptionalText m_identifier;
};

// The same, handing a name with the object: the given name, or the
// identifier when there is none.
template <class T, class TObject>
class TConnectByRefWithIdCommand : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    template <class R, class TBase>
    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary* model, T* target,
                               R (TBase::*connect)(const char*, TObject&), const char* identifier,
                               const char* name = nullptr)
        : m_model(model)
        , m_target(target)
        , m_connect([connect](T& target, const char* name, TObject& object) { (target.*connect)(name, object); })
        , m_identifier(identifier)
        , m_name(name)
    {
        static_assert(std::is_base_of_v<TBase, T>);
    }
    // The same for a member that takes the object by pointer.
    template <class R, class TBase>
    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary* model, T* target,
                               R (TBase::*connect)(const char*, TObject*), const char* identifier,
                               const char* name = nullptr)
        : m_model(model)
        , m_target(target)
        , m_connect([connect](T& target, const char* name, TObject& object) { (target.*connect)(name, &object); })
        , m_identifier(identifier)
        , m_name(name)
    {
        static_assert(std::is_base_of_v<TBase, T>);
    }

    bool Execute() override
    {
        TObject* object = m_model ? FindTypedObject<TObject>(*m_model, m_identifier.Get(), true) : nullptr;
        if (object && m_target)
            m_connect(*m_target, m_name.Get() ? m_name.Get() : m_identifier.Get(), *object);
        return object != nullptr;
    }

    const char* GetIdentifier() const { return m_identifier.Get(); }
    const char* GetName() const { return m_name.Get(); }

private:
    const IConstAppObjectsDictionary* m_model;
    T* m_target;
    std::function<void(T&, const char*, TObject&)> m_connect;
    Detail::COptionalText m_identifier;
    Detail::COptionalText m_name;
};

} // namespace Velk::AppEngine
