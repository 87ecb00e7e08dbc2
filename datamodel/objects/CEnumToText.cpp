#include "datamodel/objects/CEnumToText.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <cmath>
#include <cstring>

namespace Velk::DataModel::Objects {

using Velk::Core::CCharString;

CEnumToText::CEnumToText(const char* items, int firstValue, bool parseAsReal)
    : m_firstValue(firstValue)
    , m_parseAsReal(parseAsReal)
    , m_outOfBoundsText("Out Of Bounds")
{
    SetItems(items, firstValue);
}

CEnumToText::CEnumToText(const CEnumToText& other)
    : IParamValueToText()
    , m_items(other.m_items)
    , m_firstValue(other.m_firstValue)
    , m_caseSensitive(other.m_caseSensitive)
    , m_parseAsReal(other.m_parseAsReal)
    , m_outOfBoundsText(other.m_outOfBoundsText)
{
}

void CEnumToText::SetItems(const char* items, int firstValue)
{
    // n separators give n + 1 items, empty ones included; an empty text none.
    const char* text = Velk::CoreUtilities::NonNull(items);
    int32_t count = 0;
    if (text[0] != '\0') {
        count = 1;
        for (const char* p = text; *p; ++p)
            if (*p == ';')
                ++count;
    }
    Items fresh(count);
    const char* start = text;
    for (int32_t i = 0; i < count; ++i) {
        const char* end = std::strchr(start, ';');
        const int32_t length = end ? int32_t(end - start) : int32_t(std::strlen(start));
        fresh[i].Clear();
        fresh[i].Append(start, length, false);
        start = end ? end + 1 : start + length;
    }
    m_items = fresh;
    m_firstValue = firstValue;
}

void CEnumToText::SetOutOfBoundsText(const char* text)
{
    m_outOfBoundsText = text;
}

void CEnumToText::ValueToText(double value, char** text) const
{
    if (!text)
        return;
    // Halves round away from zero; done in double so NaN and huge values
    // fall out of range instead of overflowing an int.
    const double rounded = value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    const double index = rounded - double(m_firstValue);
    if (index >= 0.0 && index < double(m_items.GetCount()))
        *text = m_items[int32_t(index)].CreateCopy();
    else
        *text = m_outOfBoundsText.CreateCopy();
}

bool CEnumToText::TextToValue(const char* text, double* value) const
{
    const int kind = m_parseAsReal ? 2 : 1;
    if (!text || !value || m_items.GetCount() == 0)
        return Velk::DataModel::ParseValueText(text, value, kind);
    const int index = FindItem(text);
    if (index >= 0) {
        *value = double(m_firstValue) + double(index);
        return true;
    }
    return Velk::DataModel::ParseValueText(text, value, kind);
}

int CEnumToText::FindItem(const char* text) const
{
    if (!text)
        return -1;
    CCharString wanted(text);
    if (!m_caseSensitive && wanted.GetBuffer())
        Velk::CoreUtilities::MakeUpper(wanted.GetBuffer());
    for (int32_t i = 0; i < m_items.GetCount(); ++i) {
        CCharString item(m_items[i]);
        if (!m_caseSensitive && item.GetBuffer())
            Velk::CoreUtilities::MakeUpper(item.GetBuffer());
        if (item == wanted)
            return int(i);
    }
    return -1;
}

IParamValueToText* CEnumToText::Clone() const
{
    return new CEnumToText(*this);
}

} // namespace Velk::DataModel::Objects
