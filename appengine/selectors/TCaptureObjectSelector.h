#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/CEventProviderWrapper.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/objects/DefaultValueOf.h"

#include <memory>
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
// selected object. Objects are not owned: one a collection item (a sub-skin,
// a worker) can delete is held through a place, emptied while it still lives
// and refilled with the object that comes under its name again, at the same
// index. Single thread (the skin model's).
template <class TConstObject, class TInfo, class TObject>
class TConstCaptureObjectSelector : public virtual TConstObject, public virtual Velk::Core::IDisconnect
{
public:
    using Value = typename Detail::TSelectorTraits<TConstObject>::Value;
    using InfoInterface = typename Detail::TSelectorTraits<TConstObject>::InfoInterface;

    // One listed object, followed by name: takes its index with the first
    // object it is given, then empties and refills that index. Owned by the
    // selector; its Follow is what a followed binding calls.
    class CPlace
    {
    public:
        explicit CPlace(TConstCaptureObjectSelector& selector)
            : m_selector(selector)
        {
        }
        CPlace(const CPlace&) = delete;
        CPlace& operator=(const CPlace&) = delete;
        // Null when the object goes, the new object when one comes again.
        void Follow(TObject* object);

    private:
        TConstCaptureObjectSelector& m_selector;
        int m_index = -1;
    };

    TConstCaptureObjectSelector();
    ~TConstCaptureObjectSelector() override;
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;

    // Appends (null accepted). When the stored index designates the new
    // entry, the selector follows it at once.
    virtual void AddObject(TObject* object);
    // Empties (null) or refills the entry at index; outside the entries,
    // nothing. When it is the selected one, the selector lets go of the old
    // object before it goes and follows the new one; the index stays.
    virtual void SetObject(int index, TObject* object);
    // A new place, living as long as the selector (Disconnect keeps it).
    CPlace& AddPlace();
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
    // Told when the selected object changes: another index, or the selected
    // entry emptied or refilled (what IsTargetValid reads).
    Velk::Core::IEventProvider& GetTargetChangedEventProvider() const { return m_targetChanged; }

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
    // After the selected object changed: links it, takes its description and
    // tells what changed, capture begin before the value and end after.
    void Relink(bool wasCaptured);

    mutable Velk::Core::CEventProviderWrapper m_valueRelay;
    mutable Velk::Core::CEventProviderWrapper m_beginRelay;
    mutable Velk::Core::CEventProviderWrapper m_endRelay;
    mutable Velk::Core::CEventProvider m_targetChanged;
    TInfo m_info;
    Velk::Core::TCommand<TConstCaptureObjectSelector> m_descriptionFollower;
    std::vector<TObject*> m_objects;
    std::vector<std::unique_ptr<CPlace>> m_places;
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
