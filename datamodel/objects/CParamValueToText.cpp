#include "datamodel/objects/CParamValueToText.h"

#include "core/utilities/CLocale.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Velk::DataModel::Objects {

using Velk::Core::CCharString;

namespace {

constexpr const char* kValueFormatStarts = ".#+- 0123456789";
constexpr int kPrintBufferSize = 512;

bool StartsValueFormat(const char* text)
{
    return text && text[0] != '\0' && std::strchr(kValueFormatStarts, text[0]) != nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Value format: the format without its first and last character, kept only
// when it starts like a value format.
CCharString DeriveValueFormat(const CCharString& format)
{
    CCharString valueFormat;
    const int32_t length = format.GetLength();
    if (length >= 3)
        format.SubString(1, length - 2, valueFormat); // end index inclusive
    if (!valueFormat.IsEmpty() && !StartsValueFormat(valueFormat.GetString()))
        valueFormat.Clear();
    return valueFormat;
}

// Metric prefix of a value and the factor that brings it into range; none
// for zero, negative, infinite and NaN values.
const char* MetricPrefix(double value, double& factor)
{
    factor = 1.0;
    if (!(value > 0.0) || std::isinf(value))
        return nullptr;
    const double exponent = std::trunc(std::log10(value));
    const double group = std::trunc(exponent / 3.0);
    const char* prefix = nullptr;
    if (group == 1.0)
        prefix = "k";
    else if (group == 2.0)
        prefix = "M";
    else if (group == 3.0)
        prefix = "G";
    else if (group == 4.0)
        prefix = "T";
    else if (group == -1.0)
        prefix = "m";
    else if (group == -2.0)
        prefix = "u";
    else if (group == -3.0)
        prefix = "p"; // 1e-9, the factor the parser gives it too
    if (prefix)
        factor = double(std::pow(10.0f, float(-3.0 * group)));
    return prefix;
}

double SuffixFactor(char c)
{
    switch (c) {
    case 'k': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    case 'T': return 1e12;
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'p': return 1e-9;
    default: return 1.0;
    }
}

char* NewText(const CCharString& text)
{
    return text.CreateCopy();
}

} // namespace

bool CParamValueToText::IsValidFormat(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue; // literal text
        ++p;
        if (*p == '%')
            continue; // a literal percent sign
        // Exactly one bounded conversion of a double: no "*", "$", "%n", "%s".
        if (++conversions > 1)
            return false;
        int flags = 0;
        while (*p && std::strchr("-+ #0", *p)) {
            if (++flags > 5)
                return false;
            ++p;
        }
        for (int digits = 0; IsDigit(*p); ++p)
            if (++digits > 2)
                return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; IsDigit(*p); ++p)
                if (++digits > 2)
                    return false;
        }
        if (*p == 'l') // "%lf" is still a double; "L" would not be
            ++p;
        if (*p == '\0' || !std::strchr("fFeEgGaA", *p))
            return false;
    }
    return conversions == 1;
}

bool CParamValueToText::IsValidValueFormat(const char* valueFormat)
{
    return !valueFormat || valueFormat[0] == '\0' || StartsValueFormat(valueFormat);
}

namespace {

// What SetValueFormat prints with must still be one bounded conversion.
bool IsPrintableValueFormat(const char* valueFormat)
{
    if (!StartsValueFormat(valueFormat))
        return false;
    CCharString format("%");
    format.Append(valueFormat);
    format.Append("f");
    return CParamValueToText::IsValidFormat(format.GetString());
}

} // namespace

CParamValueToText::CParamValueToText(const char* format, bool valueSuffix, const char* textTemplate)
    : m_template(textTemplate)
    , m_format(IsValidFormat(format) ? format : kDefaultFormat)
    , m_valueSuffix(valueSuffix)
{
    m_valueFormat = DeriveValueFormat(m_format);
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText()
    , m_template(other.m_template)
    , m_format(other.m_format)
    , m_valueFormat(other.m_valueFormat)
    , m_valueSuffix(other.m_valueSuffix)
    , m_significantDigits(other.m_significantDigits)
    , m_dropTrailingZeros(other.m_dropTrailingZeros)
    , m_addSpaceAfterValue(other.m_addSpaceAfterValue)
{
}

Velk::Core::IEventProvider* CParamValueToText::GetEventProvider() const
{
    return &m_events;
}

void CParamValueToText::Changed()
{
    m_events.Notify();
}

void CParamValueToText::SetFormat(const char* format)
{
    const char* effective = IsValidFormat(format) ? format : kDefaultFormat;
    if (m_format == effective)
        return;
    m_format = effective;
    m_valueFormat = DeriveValueFormat(m_format);
    Changed();
}

void CParamValueToText::SetValueFormat(const char* valueFormat)
{
    const char* effective = IsPrintableValueFormat(valueFormat) ? valueFormat : "";
    if (m_valueFormat == effective)
        return;
    if (effective[0] == '\0') {
        m_valueFormat.Clear();
        m_format = kDefaultFormat;
    } else {
        m_valueFormat = effective;
        CCharString format("%");
        format.Append(effective);
        format.Append("f");
        m_format = format;
    }
    Changed();
}

void CParamValueToText::SetValueSuffix(bool valueSuffix)
{
    if (m_valueSuffix == valueSuffix)
        return;
    m_valueSuffix = valueSuffix;
    Changed();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
    if (m_significantDigits == digits)
        return;
    m_significantDigits = digits;
    Changed();
}

void CParamValueToText::SetDropTrailingZeros(bool drop)
{
    if (m_dropTrailingZeros == drop)
        return;
    m_dropTrailingZeros = drop;
    Changed();
}

void CParamValueToText::SetAddSpaceAfterValue(bool add)
{
    if (m_addSpaceAfterValue == add)
        return;
    m_addSpaceAfterValue = add;
    Changed();
}

void CParamValueToText::FormatValue(double value, CCharString& out) const
{
    double v = value;
    if (m_significantDigits >= 1)
        v = RoundToSignificantDigits(v, m_significantDigits);

    const char* prefix = nullptr;
    if (m_valueSuffix) {
        double factor = 1.0;
        prefix = MetricPrefix(v, factor);
        if (prefix)
            v *= factor;
    }

    char buffer[kPrintBufferSize];
    {
        // The format was checked to be one conversion of a double; snprintf
        // bounds the output to the buffer.
        Velk::CoreUtilities::CScopedCLocale cLocale;
        const int n = std::snprintf(buffer, sizeof(buffer), m_format.GetString(), v);
        if (n < 0)
            buffer[0] = '\0';
    }

    int64_t length = int64_t(std::strlen(buffer));
    // An exponent or a non-number keeps its zeros: only plain decimals lose them.
    if (m_dropTrailingZeros && length > 0 && std::strchr(buffer, '.') && !std::strpbrk(buffer, "eEpPxX")) {
        const int64_t keep = int64_t(m_significantDigits > 0 ? m_significantDigits : 0) + 1;
        while (length > 0 && length - 1 >= keep && buffer[length - 1] == '0')
            --length;
        if (length > 0 && buffer[length - 1] == '.')
            --length;
        buffer[length] = '\0';
    }

    out.Append(buffer);
    if (m_addSpaceAfterValue)
        out.Append(" ");
    if (prefix)
        out.Append(prefix);
}

void CParamValueToText::FormatInto(double value, CCharString& out) const
{
    const char* t = m_template.GetString();
    const char* copyFrom = t;
    const char* p = t;
    while ((p = std::strchr(p, '{')) != nullptr) {
        if (p[1] == '{') {
            // "{{" is an escaped brace
            out.Append(copyFrom, int32_t(p + 1 - copyFrom), false);
            p += 2;
            copyFrom = p;
            continue;
        }
        const char* close = std::strchr(p + 1, '}');
        if (!close)
            break; // a lone "{" and the rest are copied as they are
        out.Append(copyFrom, int32_t(p - copyFrom), false);
        const int32_t fieldLength = int32_t(close + 1 - p);
        if (fieldLength == 7 && std::strncmp(p, "{value}", 7) == 0)
            FormatValue(value, out);
        else
            out.Append(p, fieldLength, false);
        p = close + 1;
        copyFrom = p;
    }
    out.Append(copyFrom);
}

void CParamValueToText::ValueToText(double value, char** text) const
{
    if (!text)
        return;
    CCharString out("");
    FormatInto(value, out);
    *text = NewText(out);
}

bool CParamValueToText::TextToValue(const char* text, double* value) const
{
    const bool ok = Velk::DataModel::ParseValueText(text, value, 2);
    if (!text || text[0] == '\0' || !m_valueSuffix)
        return ok;
    const char* p = text;
    while (*p && std::strchr("0123456789.,+- ", *p))
        ++p;
    if (*p == '\0')
        return ok;
    const double factor = SuffixFactor(*p);
    if (ok && factor != 1.0)
        *value *= factor;
    return ok;
}

IParamValueToText* CParamValueToText::Clone() const
{
    return new CParamValueToText(*this);
}

// --- off text past a limit ---

CParamValueToTextWithOffText::CParamValueToTextWithOffText(double limit, const char* format, const char* offText,
                                                           bool valueSuffix, const char* textTemplate)
    : CParamValueToText(format, valueSuffix, textTemplate)
    , m_limit(limit)
    , m_offText(offText)
{
}

void CParamValueToTextWithOffText::ValueToText(double value, char** text) const
{
    if (!text)
        return;
    if (IsOff(value))
        *text = NewText(m_offText);
    else
        CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOffText::TextToValue(const char* text, double* value) const
{
    if (text && value && m_offText == text) {
        *value = m_limit;
        return true;
    }
    return CParamValueToText::TextToValue(text, value);
}

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double ceiling, const char* format,
                                                                 const char* offText, bool valueSuffix,
                                                                 const char* textTemplate)
    : CParamValueToTextWithOffText(ceiling, format, offText, valueSuffix, textTemplate)
{
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const
{
    return new CParamValueToTextWithOffCeiling(*this);
}

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double threshold, const char* format,
                                                                     const char* offText, bool valueSuffix,
                                                                     const char* textTemplate)
    : CParamValueToTextWithOffText(threshold, format, offText, valueSuffix, textTemplate)
{
}

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const
{
    return new CParamValueToTextWithOffThreshold(*this);
}

} // namespace Velk::DataModel::Objects
