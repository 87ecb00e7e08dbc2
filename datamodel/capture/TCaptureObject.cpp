#include "datamodel/capture/TCaptureObject.h"

#include "core/events/CEventProvider.h"
#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "math/functions/IFunction.h"

namespace Velk::DataModel {

namespace {

using namespace Velk::DataModel::Objects;

// First value of a new object: the default of its (new, empty) description.
template <class THolder>
void SetInitialValue(THolder& holder, const IConstParamInfo& info)
{
    holder.SetValue(info.GetDefault());
}

template <class THolder>
void SetInitialValue(THolder&, const IConstStringInfo&)
{
    // A new description has no default text: the holder keeps null.
}

template <class THolder>
void SetInitialValue(THolder& holder, const IConstCurveInfo& info)
{
    holder.SetValue(info.GetDefaultFunction());
}

template <class THolder>
void SetInitialValue(THolder& holder, const IConstSurfaceInfo& info)
{
    holder.SetValue(info.GetDefaultFunction());
}

template <class THolder>
void SetInitialValue(THolder& holder, const IConstCustomPropertyInfo& info)
{
    holder.SetValue(info.GetDefaultValue());
}

char* ValueAsText(const IConstParamInfo& info, double value)
{
    return ParamValueAsText(info, value);
}

char* ValueAsText(const IConstStringInfo&, const char* value)
{
    return StringValueAsText(value);
}

// Object kinds show the name of their description.
template <class TValueType>
char* ValueAsText(const IConstObjectInfo& info, const TValueType&)
{
    return ObjectNameAsText(info);
}

void ValueFromText(TICaptureObject<double, IConstParamInfo>& object, const char* text)
{
    SetParamValueFromText(object, text);
}

void ValueFromText(TICaptureObject<const char*, IConstStringInfo>& object, const char* text)
{
    SetStringValueFromText(object, text);
}

// Object kinds have no text form.
template <class TObject>
void ValueFromText(TObject&, const char*)
{
}

} // namespace

template <class TConstInfo, class TInfo, class TEventProvider>
TCaptureObject<TConstInfo, TInfo, TEventProvider>::TCaptureObject(Velk::Core::ILock* lock)
    : m_lock(lock)
{
    SetInitialValue(m_value, static_cast<const TConstInfo&>(m_info));
}

template <class TConstInfo, class TInfo, class TEventProvider>
TCaptureObject<TConstInfo, TInfo, TEventProvider>::~TCaptureObject()
{
    m_lock = nullptr;
}

template <class TConstInfo, class TInfo, class TEventProvider>
auto TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetValue() const -> ValueType
{
    return m_value.GetValue();
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::SetValue(ValueType value)
{
    COptionalScopedLock lock(m_lock);
    ApplyValue(value);
    m_setEvents.Notify();
}

template <class TConstInfo, class TInfo, class TEventProvider>
Velk::Core::IEventProvider& TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetValueChangedEventProvider() const
{
    return m_value.GetValueChangedEventProvider();
}

template <class TConstInfo, class TInfo, class TEventProvider>
Velk::Core::IEventProvider& TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetBeginCaptureEventProvider() const
{
    return m_beginCaptureEvents;
}

template <class TConstInfo, class TInfo, class TEventProvider>
Velk::Core::IEventProvider& TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetEndCaptureEventProvider() const
{
    return m_endCaptureEvents;
}

template <class TConstInfo, class TInfo, class TEventProvider>
bool TCaptureObject<TConstInfo, TInfo, TEventProvider>::IsCaptured() const
{
    return m_captured.load(std::memory_order_relaxed);
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::BeginCapture()
{
    COptionalScopedLock lock(m_lock);
    if (m_captured.load(std::memory_order_relaxed))
        return;
    m_captured.store(true, std::memory_order_relaxed);
    m_beginCaptureEvents.Notify();
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::EndCapture()
{
    COptionalScopedLock lock(m_lock);
    if (!m_captured.load(std::memory_order_relaxed))
        return;
    m_captured.store(false, std::memory_order_relaxed);
    m_endCaptureEvents.Notify();
}

template <class TConstInfo, class TInfo, class TEventProvider>
const TConstInfo& TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetInfo() const
{
    return m_info;
}

template <class TConstInfo, class TInfo, class TEventProvider>
const TConstInfo& TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetConstInfo() const
{
    return m_info;
}

template <class TConstInfo, class TInfo, class TEventProvider>
char* TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetValueAsText() const
{
    return ValueAsText(static_cast<const TConstInfo&>(m_info), GetValue());
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::SetValueFromText(const char* text)
{
    ValueFromText(static_cast<TICaptureObject<ValueType, TConstInfo>&>(*this), text);
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::StoreValue(ValueType value)
{
    COptionalScopedLock lock(m_lock);
    m_value.SetValue(value);
}

template <class TConstInfo, class TInfo, class TEventProvider>
auto TCaptureObject<TConstInfo, TInfo, TEventProvider>::GetStoredValue() const -> ValueType
{
    return m_value.GetValue();
}

template <class TConstInfo, class TInfo, class TEventProvider>
void TCaptureObject<TConstInfo, TInfo, TEventProvider>::ApplyValue(ValueType value)
{
    m_value.SetValue(value);
}

using Velk::Core::CEventProvider;
using Velk::System::CMTEventProvider;

template class TCaptureObject<IConstParamInfo, CParamInfo, CEventProvider>;
template class TCaptureObject<IConstStringInfo, CStringInfo, CEventProvider>;
template class TCaptureObject<IConstCurveInfo, CCurveInfo, CEventProvider>;
template class TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, CEventProvider>;
template class TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, CEventProvider>;

template class TCaptureObject<IConstParamInfo, CParamInfo, CMTEventProvider>;
template class TCaptureObject<IConstStringInfo, CStringInfo, CMTEventProvider>;
template class TCaptureObject<IConstCurveInfo, CCurveInfo, CMTEventProvider>;
template class TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, CMTEventProvider>;
template class TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, CMTEventProvider>;

} // namespace Velk::DataModel
