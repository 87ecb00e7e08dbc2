#pragma once

#include "core/events/CEventProvider.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"

#include <climits>
#include <cmath>
#include <functional>
#include <type_traits>

namespace Velk::DataModel {

// Conversions between an owner's native property type (bool, int, text) and
// the model type (double for parameters, text for strings). TSet is the type
// handed to the owner's setter.
template <class TValue, class TModel, class TSet>
struct DefaultGetValueConverter
{
    static TModel ToModel(TValue value)
    {
        if constexpr (std::is_same_v<TValue, bool>)
            return value ? 1.0 : 0.0;
        else if constexpr (std::is_integral_v<TValue>)
            return static_cast<double>(value);
        else
            return value;
    }

    // False when the value cannot be handed to the setter at all (a NaN for
    // an integer property): the write is then ignored.
    static bool ToSet(TModel value, TSet& result)
    {
        if constexpr (std::is_same_v<TSet, bool>) {
            // NaN is not 0.0, so it reads as true; -0.0 equals 0.0.
            result = value != 0.0;
        } else if constexpr (std::is_integral_v<TSet>) {
            if (std::isnan(value))
                return false;
            // Out-of-range values (infinities included) clamp, then truncate
            // toward zero.
            if (value >= static_cast<double>(INT_MAX))
                result = INT_MAX;
            else if (value <= static_cast<double>(INT_MIN))
                result = INT_MIN;
            else
                result = static_cast<TSet>(std::trunc(value));
        } else {
            result = value;
        }
        return true;
    }
};

namespace Detail {

template <class TInfoInterface>
struct TWrapperModel;

template <>
struct TWrapperModel<Objects::IConstParamInfo>
{
    using Type = double;
    static Objects::CParamInfo MakeInfo() { return Objects::CParamInfo(Objects::kParamTypeContinuous, 0.0, 0.0, 0.0); }
    static double Default(const Objects::IConstParamInfo& info) { return info.GetDefault(); }
    static char* AsText(const Objects::IConstParamInfo& info, double value) { return ParamValueAsText(info, value); }
    static void FromText(TICaptureObject<double, Objects::IConstParamInfo>& object, const char* text)
    {
        SetParamValueFromText(object, text);
    }
};

template <>
struct TWrapperModel<Objects::IConstStringInfo>
{
    using Type = const char*;
    static Objects::CStringInfo MakeInfo() { return Objects::CStringInfo(); }
    static const char* Default(const Objects::IConstStringInfo& info) { return info.GetDefaultValue(); }
    static char* AsText(const Objects::IConstStringInfo&, const char* value) { return StringValueAsText(value); }
    static void FromText(TICaptureObject<const char*, Objects::IConstStringInfo>& object, const char* text)
    {
        object.SetValue(text);
    }
};

} // namespace Detail

// Publishes one property of an owner object, read through a getter of the
// owner on every read (nothing is cached), as a read-only model parameter or
// string. Without a given event provider or capture the wrapper makes private
// ones. The owner and the given objects are not owned and must outlive it.
template <class TOwner, class TInfoInterface, class TInfo, class TValue, class TConverter>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObject<typename Detail::TWrapperModel<TInfoInterface>::Type, TInfoInterface>
{
public:
    using Model = Detail::TWrapperModel<TInfoInterface>;
    using TModel = typename Model::Type;
    // Any callable: a const member function of the owner, or a function
    // taking the owner.
    using Getter = std::function<TValue(const TOwner&)>;

    TConstCaptureValueWrapper(TOwner* owner, Getter getter, Velk::Core::IEventProvider* events,
                              const Velk::Core::IConstCapture* capture)
        : m_info(Model::MakeInfo())
        , m_owner(owner)
        , m_getter(std::move(getter))
        , m_privateEvents(events ? nullptr : new Velk::Core::CEventProvider())
        , m_privateCapture(capture ? nullptr : new Velk::Core::CCapture())
        , m_events(events ? events : m_privateEvents)
        , m_capture(capture ? capture : m_privateCapture)
    {
    }
    ~TConstCaptureValueWrapper() override
    {
        delete m_privateEvents;
        delete m_privateCapture;
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

    TModel GetValue() const override
    {
        if (!m_owner || !m_getter)
            return Model::Default(m_info);
        return TConverter::ToModel(m_getter(*m_owner));
    }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return *m_events; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override
    {
        return m_capture->GetBeginCaptureEventProvider();
    }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override
    {
        return m_capture->GetEndCaptureEventProvider();
    }
    bool IsCaptured() const override { return m_capture->IsCaptured(); }
    const TInfoInterface& GetInfo() const override { return m_info; }
    const TInfoInterface& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override { return Model::AsText(m_info, GetValue()); }

    // The description, for the creator to fill in.
    TInfo& GetWritableInfo() { return m_info; }
    TOwner* GetOwner() const { return m_owner; }

protected:
    // Told after a write when the wrapper reports its own changes.
    void NotifyPrivateEvents()
    {
        if (m_privateEvents)
            m_privateEvents->Notify();
    }
    Velk::Core::CCapture* GetPrivateCapture() const { return m_privateCapture; }

    TInfo m_info;
    TOwner* m_owner;
    Getter m_getter;

private:
    Velk::Core::CEventProvider* m_privateEvents;
    Velk::Core::CCapture* m_privateCapture;
    Velk::Core::IEventProvider* m_events;
    const Velk::Core::IConstCapture* m_capture;
};

// The read-write form: each write converts the model value and calls the
// owner's setter (no range check), then notifies the private event provider
// when there is one (an owner's own event is expected to report otherwise).
template <class TOwner, class TInfoInterface, class TInfo, class TValue, class TSetValue, class TConverter>
class TCaptureValueWrapper
    : public TConstCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TValue, TConverter>,
      public virtual TICaptureObject<typename Detail::TWrapperModel<TInfoInterface>::Type, TInfoInterface>
{
public:
    using Base = TConstCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TValue, TConverter>;
    using TModel = typename Base::TModel;
    using Getter = typename Base::Getter;
    using Setter = std::function<void(TOwner&, TSetValue)>;

    TCaptureValueWrapper(TOwner* owner, Getter getter, Setter setter, Velk::Core::IEventProvider* events,
                         Velk::Core::ICapture* capture)
        : Base(owner, std::move(getter), events, capture)
        , m_setter(std::move(setter))
        , m_captureControl(capture ? capture : this->GetPrivateCapture())
    {
    }
    ~TCaptureValueWrapper() override = default;

    void SetValue(TModel value) override
    {
        if (this->m_owner && m_setter) {
            TSetValue converted {};
            if (!TConverter::ToSet(value, converted))
                return;
            m_setter(*this->m_owner, converted);
        }
        this->NotifyPrivateEvents();
    }
    void SetValueFromText(const char* text) override { Base::Model::FromText(*this, text); }
    void BeginCapture() override { m_captureControl->BeginCapture(); }
    void EndCapture() override { m_captureControl->EndCapture(); }

private:
    Setter m_setter;
    Velk::Core::ICapture* m_captureControl;
};

} // namespace Velk::DataModel
