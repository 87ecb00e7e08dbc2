#pragma once

#include "core/events/IEventProvider.h"
#include "core/system/ILock.h"
#include "datamodel/capture/CaptureEquals.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/capture/TValue.h"

#include <atomic>

namespace Velk::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
} // namespace Velk::DataModel::Objects

namespace Velk::DataModel {

// Value type and equality rule of each kind of capture object, by its
// read-only description interface.
template <class TConstInfo>
struct TCaptureKind;

template <>
struct TCaptureKind<Objects::IConstParamInfo>
{
    using Value = double;
    using Equals = Objects::ParamFloatEquals;
};

template <>
struct TCaptureKind<Objects::IConstStringInfo>
{
    using Value = const char*;
    using Equals = Objects::StringEquals;
};

template <>
struct TCaptureKind<Objects::IConstCurveInfo>
{
    using Value = const Velk::Math::IFunction&;
    using Equals = Objects::MathFunctionEquals;
};

template <>
struct TCaptureKind<Objects::IConstSurfaceInfo>
{
    using Value = const Velk::Math::IBinaryFunction&;
    using Equals = Objects::MathBinaryFunctionEquals;
};

template <>
struct TCaptureKind<Objects::IConstCustomPropertyInfo>
{
    using Value = const Objects::IDynamicPropertyValue&;
    using Equals = Objects::DynamicPropertyValueEquals;
};

// Takes an optional lock for a scope; gives it back on every exit, a
// throwing listener included.
class COptionalScopedLock
{
public:
    explicit COptionalScopedLock(Velk::Core::ILock* lock)
        : m_lock(lock)
    {
        if (m_lock)
            m_lock->Lock();
    }
    ~COptionalScopedLock()
    {
        if (m_lock)
            m_lock->Unlock();
    }
    COptionalScopedLock(const COptionalScopedLock&) = delete;
    COptionalScopedLock& operator=(const COptionalScopedLock&) = delete;

private:
    Velk::Core::ILock* m_lock;
};

// The live value of a described model object: its description (which the
// creator fills in through GetWritableInfo), the value holder, the set,
// begin-capture and end-capture events and the capture flag. With a lock
// (never owned) every write holds it across the change and its
// notifications; reads never take it.
//
// Instantiated (TCaptureObject.cpp) for the five kinds with
// Velk::Core::CEventProvider and Velk::System::CMTEventProvider.
template <class TConstInfo, class TInfo, class TEventProvider>
class TCaptureObject : public virtual TICaptureObject<typename TCaptureKind<TConstInfo>::Value, TConstInfo>
{
public:
    using ValueType = typename TCaptureKind<TConstInfo>::Value;
    using Equals = typename TCaptureKind<TConstInfo>::Equals;
    using ValueHolder = Velk::Core::TValue<ValueType, TEventProvider, Equals>;

    explicit TCaptureObject(Velk::Core::ILock* lock = nullptr);
    TCaptureObject(const TCaptureObject&) = delete;
    TCaptureObject& operator=(const TCaptureObject&) = delete;
    ~TCaptureObject() override;

    // Values
    ValueType GetValue() const override;
    // Under the lock: ApplyValue, then the set event (always).
    void SetValue(ValueType value) override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override;

    // Captures
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override;
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override;
    bool IsCaptured() const override;
    void BeginCapture() override;
    void EndCapture() override;

    // Description and text
    const TConstInfo& GetInfo() const override;
    const TConstInfo& GetConstInfo() const override;
    char* GetValueAsText() const override;
    void SetValueFromText(const char* text) override;

    // Under the lock, straight to the holder: no validation, no set event.
    virtual void StoreValue(ValueType value);
    // The holder's value, without the lock.
    virtual ValueType GetStoredValue() const;
    // Validates and stores (the holder's SetValue here); no lock, no set event.
    virtual void ApplyValue(ValueType value);

    // The description, for its creator to fill in.
    TInfo& GetWritableInfo() { return m_info; }
    // Notified after every SetValue, changed or not.
    TEventProvider& GetSetEventProvider() const { return m_setEvents; }
    Velk::Core::ILock* GetLock() const { return m_lock; }

protected:
    TInfo m_info;
    ValueHolder m_value;
    mutable TEventProvider m_setEvents;
    mutable TEventProvider m_beginCaptureEvents;
    mutable TEventProvider m_endCaptureEvents;
    // Read by other threads without the lock.
    std::atomic<bool> m_captured {false};
    Velk::Core::ILock* m_lock;
};

} // namespace Velk::DataModel
