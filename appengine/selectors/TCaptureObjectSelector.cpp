#include "appengine/selectors/TCaptureObjectSelector.h"

#include "core/events/IEventProvider.h"

namespace Velk::DataModel {

template <class TConstObject, class TInfo, class TObject>
TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::TConstCaptureObjectSelector()
    : m_descriptionFollower(this, &TConstCaptureObjectSelector::UpdateDescription)
{
}

template <class TConstObject, class TInfo, class TObject>
TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::~TConstCaptureObjectSelector()
{
    SetSelectedIndex(-1);
    Unlink();
    m_objects.clear();
}

template <class TConstObject, class TInfo, class TObject>
TObject* TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::GetTarget() const
{
    return IsTargetValid() ? m_objects[static_cast<size_t>(m_selectedIndex)] : nullptr;
}

template <class TConstObject, class TInfo, class TObject>
bool TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::IsTargetValid() const
{
    return m_selectedIndex >= 0 && m_selectedIndex < static_cast<int>(m_objects.size()) &&
           m_objects[static_cast<size_t>(m_selectedIndex)] != nullptr;
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::Unlink()
{
    if (m_linked)
        if (Velk::Core::IEventProvider* events = m_linked->GetInfo().GetEventProvider())
            events->RemoveListener(&m_descriptionFollower);
    m_linked = nullptr;
    m_valueRelay.SetSource(nullptr);
    m_beginRelay.SetSource(nullptr);
    m_endRelay.SetSource(nullptr);
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::Link(TObject* target)
{
    Unlink();
    if (!target)
        return;
    m_linked = target;
    m_valueRelay.SetSource(&target->GetValueChangedEventProvider());
    m_beginRelay.SetSource(&target->GetBeginCaptureEventProvider());
    m_endRelay.SetSource(&target->GetEndCaptureEventProvider());
    if (Velk::Core::IEventProvider* events = target->GetInfo().GetEventProvider())
        events->AddListener(&m_descriptionFollower);
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::UpdateDescription()
{
    if (TObject* target = GetTarget()) {
        m_info.CopyFrom(&target->GetInfo());
        m_info.SetMetaDataFactory(target->GetInfo().GetMetaDataFactory(), false);
    } else {
        const TInfo empty;
        m_info.CopyFrom(&static_cast<const InfoInterface&>(empty));
    }
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::Relink(bool wasCaptured)
{
    Link(GetTarget());
    UpdateDescription();
    const bool captured = IsCaptured();
    if (!wasCaptured && captured)
        m_beginRelay.Notify();
    m_valueRelay.Notify();
    if (wasCaptured && !captured)
        m_endRelay.Notify();
    m_targetChanged.Notify();
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::AddObject(TObject* object)
{
    const bool wasCaptured = IsCaptured();
    m_objects.push_back(object);
    // An index stored as "one past the end" now designates the new object:
    // follow it instead of reading it without its events.
    if (object && m_selectedIndex == static_cast<int>(m_objects.size()) - 1)
        Relink(wasCaptured);
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::SetObject(int index, TObject* object)
{
    if (index < 0 || index >= static_cast<int>(m_objects.size()))
        return;
    TObject*& entry = m_objects[static_cast<size_t>(index)];
    if (entry == object)
        return;
    if (index != m_selectedIndex) {
        entry = object;
        return;
    }
    // Left while the old object still lives: its events and description.
    const bool wasCaptured = IsCaptured();
    Unlink();
    entry = object;
    Relink(wasCaptured);
}

template <class TConstObject, class TInfo, class TObject>
auto TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::AddPlace() -> CPlace&
{
    m_places.push_back(std::make_unique<CPlace>(*this));
    return *m_places.back();
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::CPlace::Follow(TObject* object)
{
    if (m_index >= 0) {
        m_selector.SetObject(m_index, object);
        return;
    }
    // Not found yet: the first object found takes the next index.
    if (!object)
        return;
    m_index = m_selector.GetObjectCount();
    m_selector.AddObject(object);
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::SetSelectedIndex(int index)
{
    const int count = static_cast<int>(m_objects.size());
    int selected = index < count ? index : count;
    if (selected < -1)
        selected = -1;
    if (selected == m_selectedIndex)
        return;
    Unlink();
    const bool wasCaptured = IsCaptured();
    m_selectedIndex = selected;
    Relink(wasCaptured);
}

template <class TConstObject, class TInfo, class TObject>
auto TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::GetValue() const -> Value
{
    if (TObject* target = GetTarget())
        return target->GetValue();
    return Objects::DefaultValueOf(static_cast<const InfoInterface&>(m_info));
}

template <class TConstObject, class TInfo, class TObject>
bool TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::IsCaptured() const
{
    TObject* target = GetTarget();
    return target ? target->IsCaptured() : false;
}

template <class TConstObject, class TInfo, class TObject>
char* TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::GetValueAsText() const
{
    TObject* target = GetTarget();
    return target ? target->GetValueAsText() : nullptr;
}

template <class TConstObject, class TInfo, class TObject>
void TConstCaptureObjectSelector<TConstObject, TInfo, TObject>::Disconnect()
{
    Unlink();
    m_objects.clear();
    m_selectedIndex = -1;
}

using namespace SelectorTypes;

template class TConstCaptureObjectSelector<IConstParam, Objects::CParamInfo, IConstParam>;
template class TConstCaptureObjectSelector<IConstParam, Objects::CParamInfo, IParam>;
template class TConstCaptureObjectSelector<IConstString, Objects::CStringInfo, IConstString>;
template class TConstCaptureObjectSelector<IConstString, Objects::CStringInfo, IString>;
template class TConstCaptureObjectSelector<IConstCustom, Objects::CCustomPropertyInfo, IConstCustom>;
template class TConstCaptureObjectSelector<IConstCustom, Objects::CCustomPropertyInfo, ICustom>;

} // namespace Velk::DataModel
