#pragma once

#include "core/events/CEventProvider.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

namespace Velk::DataModel {

// Conversions between an owner's native property type (bool, integers,
// enumerations, float, double, text) and the model type (double for
// parameters, text for strings). TSet is the type handed to the owner's setter.
template <class TValue, class TModel, class TSet>
struct DefaultGetValueConverter
{
    static TModel ToModel(TValue value)
    {
        if constexpr (std::is_same_v<TValue, bool>)
            return value ? 1.0 : 0.0;
        else if constexpr (std::is_enum_v<TValue>)
            return static_cast<double>(static_cast<std::underlying_type_t<TValue>>(value));
        else if constexpr (std::is_arithmetic_v<TValue>)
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
        } else if constexpr (std::is_enum_v<TSet>) {
            int converted = 0;
            if (!DefaultGetValueConverter<int, TModel, int>::ToSet(value, converted))
                return false;
            result = static_cast<TSet>(converted);
        } else if constexpr (std::is_integral_v<TSet>) {
            if (std::isnan(value))
                return false;
            // Out-of-range values (infinities included) clamp, then truncate
            // toward zero.
            constexpr double high = static_cast<double>(std::numeric_limits<TSet>::max());
            constexpr double low = static_cast<double>(std::numeric_limits<TSet>::min());
            if (value >= high)
                result = std::numeric_limits<TSet>::max();
            else if (value <= low)
                result = std::numeric_limits<TSet>::min();
            else
                result = static_cast<TSet>(std::trunc(value));
        } else if constexpr (std::is_floating_point_v<TSet>) {
            result = static_cast<TSet>(value);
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
    static bool FromText(TICaptureObject<double, Objects::IConstParamInfo>& object, const char* text)
    {
        return SetParamValueFromText(object, text);
    }
};

template <>
struct TWrapperModel<Objects::IConstStringInfo>
{
    using Type = const char*;
    static Objects::CStringInfo MakeInfo() { return Objects::CStringInfo(); }
    static const char* Default(const Objects::IConstStringInfo& info) { return info.GetDefaultValue(); }
    static char* AsText(const Objects::IConstStringInfo&, const char* value) { return StringValueAsText(value); }
    static bool FromText(TICaptureObject<const char*, Objects::IConstStringInfo>& object, const char* text)
    {
        object.SetValue(text);
        return true;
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
    // Any callable: a member function of the owner (virtual, of a virtual
    // base...), or a function taking the owner.
    using Getter = std::function<TValue(TOwner&)>;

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
    void SetValueFromText(const char* text) override { TrySetValueFromText(text); }
    // A parameter parses the text with its description and limits it to the
    // description's range; false (nothing written) when it does not parse.
    bool TrySetValueFromText(const char* text) { return Base::Model::FromText(*this, text); }
    void BeginCapture() override { m_captureControl->BeginCapture(); }
    void EndCapture() override { m_captureControl->EndCapture(); }

private:
    Setter m_setter;
    Velk::Core::ICapture* m_captureControl;
};

// One component of a struct-valued property (a colour's red, a size's
// width) published as a read-only parameter: the owner's struct getter gives
// a copy, the component getter picks the value. Missing getters read the
// description's default.
template <class TOwner, class TInfoInterface, class TInfo, class TStruct, class TComponent>
class TConstCaptureValueSubStructWrapper
    : public TConstCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TComponent,
                                       DefaultGetValueConverter<TComponent, double, double>>
{
    static_assert(std::is_same_v<TInfoInterface, Objects::IConstParamInfo>, "components are parameters");

public:
    using Base =
        TConstCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TComponent, DefaultGetValueConverter<TComponent, double, double>>;
    using StructGetter = std::function<TStruct(TOwner&)>;
    using ComponentGetter = std::function<TComponent(const TStruct&)>;

    TConstCaptureValueSubStructWrapper(TOwner* owner, StructGetter structGetter, ComponentGetter componentGetter,
                                       Velk::Core::IEventProvider* events, const Velk::Core::IConstCapture* capture)
        : Base(owner, Compose(std::move(structGetter), std::move(componentGetter)), events, capture)
    {
    }

    static typename Base::Getter Compose(StructGetter structGetter, ComponentGetter componentGetter)
    {
        if (!structGetter || !componentGetter)
            return {};
        return [structGetter = std::move(structGetter), componentGetter = std::move(componentGetter)](TOwner& owner) {
            const TStruct copy = structGetter(owner);
            return componentGetter(copy);
        };
    }
};

// The read-write form: a write reads the struct, changes the one component
// and writes the struct back; the other components keep their values.
template <class TOwner, class TInfoInterface, class TInfo, class TStruct, class TComponent, class TSetComponent>
class TCaptureValueSubStructWrapper
    : public TCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TComponent, TSetComponent,
                                  DefaultGetValueConverter<TComponent, double, TSetComponent>>
{
    static_assert(std::is_same_v<TInfoInterface, Objects::IConstParamInfo>, "components are parameters");

public:
    using Base = TCaptureValueWrapper<TOwner, TInfoInterface, TInfo, TComponent, TSetComponent,
                                      DefaultGetValueConverter<TComponent, double, TSetComponent>>;
    using ConstForm = TConstCaptureValueSubStructWrapper<TOwner, TInfoInterface, TInfo, TStruct, TComponent>;
    using StructGetter = typename ConstForm::StructGetter;
    using ComponentGetter = typename ConstForm::ComponentGetter;
    using StructSetter = std::function<void(TOwner&, const TStruct&)>;
    using ComponentSetter = std::function<void(TStruct&, TSetComponent)>;

    TCaptureValueSubStructWrapper(TOwner* owner, StructGetter structGetter, StructSetter structSetter,
                                  ComponentGetter componentGetter, ComponentSetter componentSetter,
                                  Velk::Core::IEventProvider* events, Velk::Core::ICapture* capture)
        : Base(owner, ConstForm::Compose(structGetter, std::move(componentGetter)),
               Compose(structGetter, std::move(structSetter), std::move(componentSetter)), events, capture)
    {
    }

private:
    static typename Base::Setter Compose(StructGetter structGetter, StructSetter structSetter,
                                         ComponentSetter componentSetter)
    {
        if (!structGetter || !structSetter || !componentSetter)
            return {};
        return [structGetter = std::move(structGetter), structSetter = std::move(structSetter),
                componentSetter = std::move(componentSetter)](TOwner& owner, TSetComponent value) {
            TStruct copy = structGetter(owner);
            componentSetter(copy, value);
            structSetter(owner, copy);
        };
    }
};

namespace Detail {

template <class TInfoInterface>
using TWrapperInfo = std::conditional_t<std::is_same_v<TInfoInterface, Objects::IConstParamInfo>, Objects::CParamInfo,
                                        Objects::CStringInfo>;
template <class TInfoInterface>
using TWrapperValue = typename TWrapperModel<TInfoInterface>::Type;

} // namespace Detail

// The creators the builders call: each makes the wrapper, copies the
// builder's description (a temporary the builder destroys afterwards) and
// returns the published face. The model owns what it is handed.
template <class TInfoInterface, class TOwner, class TValue, class TGetter>
TIConstCaptureObject<Detail::TWrapperValue<TInfoInterface>, TInfoInterface>*
CreateConstCaptureValueWrapper(TOwner* owner, const TInfoInterface& description, TGetter getter,
                               Velk::Core::IEventProvider* events = nullptr,
                               const Velk::Core::IConstCapture* capture = nullptr)
{
    using TModel = Detail::TWrapperValue<TInfoInterface>;
    using Wrapper = TConstCaptureValueWrapper<TOwner, TInfoInterface, Detail::TWrapperInfo<TInfoInterface>, TValue,
                                              DefaultGetValueConverter<TValue, TModel, TModel>>;
    auto* wrapper = new Wrapper(owner, typename Wrapper::Getter(std::move(getter)), events, capture);
    wrapper->GetWritableInfo().CopyFrom(&description);
    return wrapper;
}

template <class TInfoInterface, class TOwner, class TValue, class TSetValue, class TGetter, class TSetter>
TICaptureObject<Detail::TWrapperValue<TInfoInterface>, TInfoInterface>*
CreateCaptureValueWrapper(TOwner* owner, const TInfoInterface& description, TGetter getter, TSetter setter,
                          Velk::Core::IEventProvider* events = nullptr, Velk::Core::ICapture* capture = nullptr)
{
    using TModel = Detail::TWrapperValue<TInfoInterface>;
    using Wrapper = TCaptureValueWrapper<TOwner, TInfoInterface, Detail::TWrapperInfo<TInfoInterface>, TValue, TSetValue,
                                         DefaultGetValueConverter<TValue, TModel, TSetValue>>;
    auto* wrapper = new Wrapper(owner, typename Wrapper::Getter(std::move(getter)),
                                typename Wrapper::Setter(std::move(setter)), events, capture);
    wrapper->GetWritableInfo().CopyFrom(&description);
    return wrapper;
}

// Struct components always have a private capture.
template <class TOwner, class TStruct, class TComponent, class TStructGetter, class TComponentGetter>
TIConstCaptureObject<double, Objects::IConstParamInfo>*
CreateConstCaptureValueSubStructWrapper(TOwner* owner, const Objects::IConstParamInfo& description,
                                        TStructGetter structGetter, TComponentGetter componentGetter,
                                        Velk::Core::IEventProvider* events = nullptr)
{
    using Wrapper = TConstCaptureValueSubStructWrapper<TOwner, Objects::IConstParamInfo, Objects::CParamInfo, TStruct,
                                                       TComponent>;
    auto* wrapper = new Wrapper(owner, typename Wrapper::StructGetter(std::move(structGetter)),
                                typename Wrapper::ComponentGetter(std::move(componentGetter)), events, nullptr);
    wrapper->GetWritableInfo().CopyFrom(&description);
    return wrapper;
}

template <class TOwner, class TStruct, class TComponent, class TSetComponent, class TStructGetter, class TStructSetter,
          class TComponentGetter, class TComponentSetter>
TICaptureObject<double, Objects::IConstParamInfo>*
CreateCaptureValueSubStructWrapper(TOwner* owner, const Objects::IConstParamInfo& description,
                                   TStructGetter structGetter, TStructSetter structSetter,
                                   TComponentGetter componentGetter, TComponentSetter componentSetter,
                                   Velk::Core::IEventProvider* events = nullptr)
{
    using Wrapper = TCaptureValueSubStructWrapper<TOwner, Objects::IConstParamInfo, Objects::CParamInfo, TStruct,
                                                  TComponent, TSetComponent>;
    auto* wrapper = new Wrapper(owner, typename Wrapper::StructGetter(std::move(structGetter)),
                                typename Wrapper::StructSetter(std::move(structSetter)),
                                typename Wrapper::ComponentGetter(std::move(componentGetter)),
                                typename Wrapper::ComponentSetter(std::move(componentSetter)), events, nullptr);
    wrapper->GetWritableInfo().CopyFrom(&description);
    return wrapper;
}

} // namespace Velk::DataModel
