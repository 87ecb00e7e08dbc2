#include "audio/plugin/gui/dialogs/CStrictValueToText.h"

#include "datamodel/objects/CParamValueToText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velk::Audio::Plugin {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

CStrictValueToText::CStrictValueToText(const Velk::DataModel::Objects::IParamValueToText* inner, const char* unit)
    : m_inner(inner ? inner->Clone() : new Velk::DataModel::Objects::CParamValueToText())
    , m_unit(unit ? unit : "")
{
}

CStrictValueToText::CStrictValueToText(const CStrictValueToText& other)
    : IParamValueToText()
    , m_inner(other.m_inner->Clone())
    , m_unit(other.m_unit)
{
}

CStrictValueToText::~CStrictValueToText()
{
    delete m_inner;
}

void CStrictValueToText::ValueToText(double value, char** text) const
{
    m_inner->ValueToText(value, text);
}

bool CStrictValueToText::TextToValue(const char* text, double* value) const
{
    if (!IsWholeValueText(text, m_unit.GetString()))
        return false;
    double parsed = 0.0;
    if (!m_inner->TextToValue(text, &parsed) || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

bool CStrictValueToText::IsWholeValueText(const char* text, const char* unit)
{
    if (!text)
        return false;
    std::string rest(text);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.pop_back();
    size_t start = 0;
    while (start < rest.size() && IsBlank(rest[start]))
        ++start;
    rest = rest.substr(start);
    if (rest.empty())
        return false;
    // The number: sign, digits, one point, an exponent; no "inf" or "nan".
    size_t i = 0;
    if (rest[i] == '+' || rest[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9')
        ++i, ++digits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i + 1 < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        size_t j = i + 1;
        if (rest[j] == '+' || rest[j] == '-')
            ++j;
        const size_t first = j;
        while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9')
            ++j;
        if (j > first)
            i = j;
    }
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    std::string tail = rest.substr(i);
    if (tail.empty())
        return true;
    const std::string unitText = unit ? unit : "";
    if (!unitText.empty() && tail == unitText)
        return true;
    // A metric prefix, then nothing or the unit.
    if (std::strchr("pnumkMG", tail[0])) {
        tail = tail.substr(1);
        while (!tail.empty() && IsBlank(tail[0]))
            tail.erase(0, 1);
        return tail.empty() || (!unitText.empty() && tail == unitText);
    }
    return false;
}

} // namespace Velk::Audio::Plugin
