#include "datamodel/links/CMultipleCaptureLinks.h"

#include "core/events/CEventProvider.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/links/TStdConstIterator.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ResponseCurves.h"
#include "math/functions/TFunctionsOperation.h"

#include <cstring>
#include <string>

namespace Velk::DataModel::Objects {

namespace {

const Velk::Math::IFunction* ResponseCurve(int code)
{
    const Velk::Math::IFunction* curve = nullptr;
    const Velk::Math::IFunction* inverse = nullptr;
    Velk::Math::GetResponseCurveFunctions(static_cast<unsigned>(code), curve, inverse);
    return curve;
}

using PositionValue = Velk::Core::TValue<double, Velk::Core::CEventProvider, Velk::Core::DefaultEqualFunctor<double>>;

} // namespace

// ---------------------------------------------------------------------------
// Parameters

CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : m_response(ResponseCurve(6), false)
    , m_mux(&MaxOf)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    m_mux = function;
    UpdateIfEnabled();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    UpdateIfEnabled();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateIfEnabled();
    m_reverseEvents.Notify();
}

void CMultipleCaptureParamLink::SetResponseCurve(int code)
{
    m_response.Set(ResponseCurve(code), false);
    UpdateIfEnabled();
}

void CMultipleCaptureParamLink::SetResponseFunction(const Velk::Math::IFunction* function, bool owned)
{
    m_response.Set(function, owned);
    // Updates enabled or not (unless "modify").
    if (!m_onlyOnModify && !m_updating)
        GuardedUpdate(nullptr);
}

double CMultipleCaptureParamLink::Position(const IConstCaptureParamObject& object) const
{
    return object.GetInfo().GetPositionMapper()->ValueToPosition(object.GetValue());
}

double CMultipleCaptureParamLink::Combine(bool apply) const
{
    double result;
    if (m_normalized) {
        std::list<PositionValue> positions;
        for (const auto& item : m_sources)
            positions.emplace_back().SetValue(Position(*item.source));
        Velk::Containers::TStdConstIterator<Velk::Core::TIConstValue<double>, std::list<PositionValue>,
                                            Velk::Core::TPointerToRefConverter>
            values(positions);
        result = m_mux(values);
    } else {
        Velk::Containers::TStdConstIterator<Velk::Core::TIConstValue<double>, Items, CItemToValue> values(m_sources);
        result = m_mux(values);
    }
    if (apply && m_response)
        result = m_response->Evaluate(result);
    if (m_normalized) {
        result = result < 1.0 ? result : 1.0;
        result = result > 0.0 ? result : 0.0;
    }
    if (apply && m_reverse)
        result = 1.0 - result;
    return result;
}

bool CMultipleCaptureParamLink::InTriggerRange(const IConstCaptureParamObject* object) const
{
    double value;
    if (object) {
        value = m_normalized ? Position(*object) : object->GetValue();
    } else {
        if (m_sources.empty() || !m_mux)
            return false;
        value = Combine(false);
    }
    if (m_hasTriggerMin && m_triggerMin > value)
        return false;
    if (m_hasTriggerMax && value > m_triggerMax)
        return false;
    return true;
}

void CMultipleCaptureParamLink::Update(IConstCaptureParamObject* changed)
{
    if (m_sources.empty() || !m_mux || !InTriggerRange(changed))
        return;
    const double value = Combine(true);
    const bool window = m_hasTriggerMin || m_hasTriggerMax;
    for (ICaptureParamObject* target : m_targets) {
        if (changed && IsSame(target, changed))
            continue;
        // A group member whose own value lies in the window keeps it.
        if (!changed && window && IsSource(target) && InTriggerRange(target))
            continue;
        if (m_normalized)
            target->SetValue(target->GetInfo().GetPositionMapper()->PositionToValue(value));
        else
            target->SetValue(value);
    }
}

// ---------------------------------------------------------------------------
// Curves

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : m_operation(new Velk::Math::TFunctionsOperation<&Velk::Math::FunctionsLibrary::Sum>(0, true))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink()
{
    // The base destructor may still update: drop the operation only after it.
    SetEnabled(false);
    RemoveAllSources();
}

void CMultipleCaptureCurveLink::SetOperation(const Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>& prototype)
{
    std::unique_ptr<Velk::Math::IFunction> clone(prototype.Clone());
    auto* operation = dynamic_cast<Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>*>(clone.get());
    if (!operation)
        return;
    clone.release();
    m_operation.reset(operation);
    ClearOperation();
    UpdateIfEnabled();
}

void CMultipleCaptureCurveLink::ClearOperation()
{
    // The clones put in for an update belong to the link whether or not the
    // aggregate owns its functions.
    if (!m_operation->IsOwned()) {
        for (int32_t i = 0; i < m_operation->GetCount(); ++i) {
            delete m_operation->GetFunction(i);
            m_operation->SetFunction(i, nullptr);
        }
    }
    m_operation->SetCount(0);
}

void CMultipleCaptureCurveLink::Update(IConstCaptureCurveObject* changed)
{
    if (!m_operation)
        return;
    m_operation->SetCount(static_cast<int32_t>(m_sources.size()));
    int32_t index = 0;
    for (const auto& item : m_sources)
        m_operation->SetFunction(index++, item.source->GetValue().Clone());
    for (ICaptureCurveObject* target : m_targets) {
        if (!changed || !IsSame(target, changed))
            target->SetValue(*m_operation);
    }
    ClearOperation();
}

// ---------------------------------------------------------------------------
// Strings

CMultipleCaptureStringLink::CMultipleCaptureStringLink() = default;

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
    if (m_separator == (separator ? separator : ""))
        return;
    m_separator = separator ? separator : "";
    UpdateIfEnabled();
}

void CMultipleCaptureStringLink::Update(IConstCaptureStringObject*)
{
    std::string text;
    bool first = true;
    for (const auto& item : m_sources) {
        if (!first)
            text += m_separator.GetString();
        first = false;
        const char* value = item.source->GetValue();
        if (value)
            text += value;
    }
    for (ICaptureStringObject* target : m_targets)
        target->SetValue(text.c_str());
}

} // namespace Velk::DataModel::Objects
