#include "datamodel/derived/CParamTextEnumValueBuilderString.h"

#include "core/events/IEventProvider.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"

#include <cmath>
#include <limits>

namespace Velk::DataModel::Objects {

int RoundHalfAway(double value)
{
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    // Out-of-range and NaN values have no integer: clamp them.
    if (!(rounded > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(rounded < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* target, IParamValueToText* fallback)
    : CCaptureString("")
    , m_enumToText("", 0)
    , m_fallback(fallback)
    , m_target(target)
    , m_targetCommand(this, &CParamTextEnumValueBuilderString::OnTargetChanged)
{
    if (!m_target)
        return;
    if (m_fallback)
        m_target->SetValueToText(m_fallback->Clone(), true);
    m_target->GetEventProvider()->AddListener(&m_targetCommand);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    Disconnect();
    delete m_fallback;
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    if (m_target)
        m_target->GetEventProvider()->RemoveListener(&m_targetCommand);
    m_target = nullptr;
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive)
{
    m_enumToText.SetCaseSensitive(caseSensitive);
    Rebuild();
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsText(const char* text)
{
    m_enumToText.SetOutOfBoundsText(text);
    Rebuild();
}

void CParamTextEnumValueBuilderString::StoreTextQuietly(const char* value)
{
    CCaptureString::StoreTextQuietly(value);
    Rebuild();
}

void CParamTextEnumValueBuilderString::Rebuild()
{
    if (!m_target)
        return;
    const char* text = GetStoredValue();
    m_enumToText.SetItems(text ? text : "", RoundHalfAway(m_target->GetMin()));
    if (Velk::CoreUtilities::IsNullOrEmpty(text) && m_fallback) {
        m_enumInstalled = false;
        m_target->SetValueToText(m_fallback->Clone(), true);
        return;
    }
    m_enumInstalled = true;
    m_target->SetValueToText(m_enumToText.Clone(), true);
    const int separators = Velk::CoreUtilities::CountOccurrences(text, ";");
    m_target->SetMax(static_cast<double>(RoundHalfAway(m_target->GetMin())) + separators);
}

void CParamTextEnumValueBuilderString::OnTargetChanged()
{
    if (!m_target)
        return;
    const int first = RoundHalfAway(m_target->GetMin());
    if (first == m_enumToText.GetFirstValue())
        return;
    const char* text = GetStoredValue();
    m_enumToText.SetItems(text ? text : "", first);
    // The target holds a copy: give it the renumbered one.
    if (m_enumInstalled)
        m_target->SetValueToText(m_enumToText.Clone(), true);
}

} // namespace Velk::DataModel::Objects
