#pragma once

#include "core/events/IEventProvider.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TIValue.h"
#include "math/functions/TOwnershipWithClone.h"

#include <atomic>

namespace Velk::Core {

template <class T>
struct DefaultEqualFunctor
{
    bool operator()(const T& held, const T& given) const { return held == given; }
};

// An observable value: notifies its change event provider on every real
// change (equality by TEquals), never on a set that leaves it unchanged.
// Scalars (double, int, bool): the first set always stores and notifies.
// The scalar is atomic so that another thread may read it without a lock
// (relaxed: one plain load or store).
template <class T, class TEventProvider, class TEquals = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override = default;

    virtual bool IsEqual(T value) const { return TEquals()(m_value.load(std::memory_order_relaxed), value); }
    // Another name of IsEqual, for code written against the cache form.
    bool Equals(T value) const { return IsEqual(value); }

    IEventProvider& GetValueChangedEventProvider() const override { return m_events; }
    T GetValue() const override { return m_value.load(std::memory_order_relaxed); }

    void SetValue(T value) override
    {
        if (m_hasValue && IsEqual(value))
            return;
        m_value.store(value, std::memory_order_relaxed);
        // Written once: later writers only read it.
        if (!m_hasValue)
            m_hasValue = true;
        m_events.Notify();
    }

    bool HasValue() const { return m_hasValue; }
    TEventProvider& GetEventProvider() const { return m_events; }

private:
    std::atomic<T> m_value {T()};
    bool m_hasValue = false;
    mutable TEventProvider m_events;
};

// A text value: an owned heap copy, or null (a valid value, distinct from "").
template <class TEventProvider, class TEquals>
class TValue<const char*, TEventProvider, TEquals> : public virtual TIValue<const char*>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override
    {
        if (m_owned)
            delete[] m_string;
    }

    virtual bool IsEqual(const char* value) const { return TEquals()(m_string, value); }
    bool Equals(const char* value) const { return IsEqual(value); }

    IEventProvider& GetValueChangedEventProvider() const override { return m_events; }
    const char* GetValue() const override { return m_string; }

    void SetValue(const char* value) override
    {
        if (IsEqual(value))
            return;
        Store(value);
        m_events.Notify();
    }

    // SetValue without the notification.
    virtual void SetValueQuietly(const char* value)
    {
        if (!IsEqual(value))
            Store(value);
    }

    // Another name of SetValueQuietly: stores a copy without notifying.
    void Assign(const char* value) { SetValueQuietly(value); }

    TEventProvider& GetEventProvider() const { return m_events; }

private:
    void Store(const char* value)
    {
        char* copy = Velk::CoreUtilities::DuplicateString(value);
        if (m_owned)
            delete[] m_string;
        m_string = copy;
        m_owned = true;
    }

    char* m_string = nullptr;
    bool m_owned = false;
    mutable TEventProvider m_events;
};

// A value object (function, surface function, custom property value) held
// through ownership: SetValue stores an owned clone of a value that is not
// equal; StoreObject keeps the given object itself.
template <class T, class TEventProvider, class TEquals>
class TValue<const T&, TEventProvider, TEquals> : public virtual TIValue<const T&>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override = default;

    virtual bool IsEqual(const T& value) const { return TEquals()(m_object.Get(), &value); }
    bool Equals(const T& value) const { return IsEqual(value); }

    IEventProvider& GetValueChangedEventProvider() const override { return m_events; }
    // The held object; a holder in use always holds one.
    const T& GetValue() const override { return *m_object.Get(); }

    void SetValue(const T& value) override
    {
        if (IsEqual(value))
            return;
        // Set deletes the previous object when owned and not the clone itself.
        m_object.Set(value.Clone(), true);
        m_events.Notify();
    }

    // Keeps the object itself (owned or not); notifies only when the value
    // really changed (another pointer that is not equal by TEquals).
    void StoreObject(const T* object, bool owned)
    {
        const bool changed = object != m_object.Get() && (!object || !TEquals()(m_object.Get(), object));
        m_object.Set(object, owned);
        if (changed)
            m_events.Notify();
    }

    const T* GetObject() const { return m_object.Get(); }
    bool IsOwned() const { return m_object.IsOwned(); }
    TEventProvider& GetEventProvider() const { return m_events; }

private:
    TOwnershipWithClone<const T> m_object;
    mutable TEventProvider m_events;
};

} // namespace Velk::Core
