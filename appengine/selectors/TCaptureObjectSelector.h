#pragma once

#include "core/events/CEventProviderWrapper.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/objects/DefaultValueOf.h"

#include <vector>

namespace Velk::DataModel {

namespace Detail {
template <class TConstObject>
struct TSelectorTraits;
template <class T, class TInfoInterface>
struct TSelectorTraits<TIConstCaptureObject<T, TInfoInterface>>
{
    using Value = T;
    using InfoInterface = TInfoInterface;
};
} // namespace Detail

// One model object that stands for one of several others of its kind, chosen
// by index: reads, value and capture events and the description follow the
// selected object. Objects are not owned. Single thread (the skin model's).
template <class TConstObject, class TInfo, class TObject>
class TConstCaptureObjectSelector : public virtual TConstObject, public virtual Velk::Core::IDisconnect
{
public:
    using Value = typename Detail::TSelectorTraits<TConstObject>::Value;
    using InfoInterface = typename Detail::TSelectorTraits<TConstObject>::InfoInterface;

    TConstCaptureObjectSelector();
    ~TConstCaptureObjectSelector() override;
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;

    // Appends (null accepted). When the stored index designates the new
    // entry, the selector follows it at once.
    virtual void AddObject(TObject* object);
    // Clamped to -1 .. number of objects; the number itself selects nothing.
    virtual void SetSelectedIndex(int index);
    virtual int GetSelectedIndex() const { return m_selectedIndex; }
    virtual bool IsTargetValid() const;

    Value GetValue() const override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueRelay; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginRelay; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endRelay; }
    bool IsCaptured() const override;
    const InfoInterface& GetInfo() const override { return m_info; }
    const InfoInterface& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;

    // Drops every object and the selection without notifying; the
    // description keeps its last copy.
    void Disconnect() override;

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }

protected:
    // The selected object, or null.
    TObject* GetTarget() const;

private:
    void Link(TObject* target);
    void Unlink();
    void UpdateDescription();

    mutable Velk::Core::CEventProviderWrapper m_valueRelay;
    mutable Velk::Core::CEventProviderWrapper m_beginRelay;
    mutable Velk::Core::CEventProviderWrapper m_endRelay;
    TInfo m_info;
    Velk::Core::TCommand<TConstCaptureObjectSelector> m_descriptionFollower;
    std::vector<TObject*> m_objects;
    int m_selectedIndex = -1;
    // The object the relays and the follower are attached to.
    TObject* m_linked = nullptr;
};

// The read-write form: writes and captures go to the selected object.
template <class TObject, class TConstObject, class TInfo>
class TCaptureObjectSelector : public TConstCaptureObjectSelector<TConstObject, TInfo, TObject>,
                               public virtual TObject
{
public:
    using Base = TConstCaptureObjectSelector<TConstObject, TInfo, TObject>;
    using Value = typename Base::Value;
    using InfoInterface = typename Base::InfoInterface;

    TCaptureObjectSelector() = default;
    ~TCaptureObjectSelector() override = default;

    void SetValue(Value value) override
    {
        if (TObject* target = this->GetTarget())
            target->SetValue(value);
    }
    void SetValueFromText(const char* text) override
    {
        if (TObject* target = this->GetTarget())
            target->SetValueFromText(text);
    }
    void BeginCapture() override
    {
        if (TObject* target = this->GetTarget())
            target->BeginCapture();
    }
    void EndCapture() override
    {
        if (TObject* target = this->GetTarget())
            target->EndCapture();
    }
};

namespace SelectorTypes {
using IConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using IParam = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using IString = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstCustom = TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using ICustom = TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
} // namespace SelectorTypes

// The six selectors of the skin language.
using CConstParamSelector =
    TConstCaptureObjectSelector<SelectorTypes::IConstParam, Objects::CParamInfo, SelectorTypes::IConstParam>;
using CParamSelector = TCaptureObjectSelector<SelectorTypes::IParam, SelectorTypes::IConstParam, Objects::CParamInfo>;
using CConstStringSelector =
    TConstCaptureObjectSelector<SelectorTypes::IConstString, Objects::CStringInfo, SelectorTypes::IConstString>;
using CStringSelector =
    TCaptureObjectSelector<SelectorTypes::IString, SelectorTypes::IConstString, Objects::CStringInfo>;
using CConstPropertySelector = TConstCaptureObjectSelector<SelectorTypes::IConstCustom, Objects::CCustomPropertyInfo,
                                                           SelectorTypes::IConstCustom>;
using CPropertySelector =
    TCaptureObjectSelector<SelectorTypes::ICustom, SelectorTypes::IConstCustom, Objects::CCustomPropertyInfo>;

extern template class TConstCaptureObjectSelector<SelectorTypes::IConstParam, Objects::CParamInfo,
                                                  SelectorTypes::IConstParam>;
extern template class TConstCaptureObjectSelector<SelectorTypes::IConstParam, Objects::CParamInfo,
                                                  SelectorTypes::IParam>;
extern template class TConstCaptureObjectSelector<SelectorTypes::IConstString, Objects::CStringInfo,
                                                  SelectorTypes::IConstString>;
extern template class TConstCaptureObjectSelector<SelectorTypes::IConstString, Objects::CStringInfo,
                                                  SelectorTypes::IString>;
extern template class TConstCaptureObjectSelector<SelectorTypes::IConstCustom, Objects::CCustomPropertyInfo,
                                                  SelectorTypes::IConstCustom>;
extern template class TConstCaptureObjectSelector<SelectorTypes::IConstCustom, Objects::CCustomPropertyInfo,
                                                  SelectorTypes::ICustom>;

} // namespace Velk::DataModel
