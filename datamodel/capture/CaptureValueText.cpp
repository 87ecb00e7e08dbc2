#include "datamodel/capture/CaptureValueText.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <cstring>
#include <memory>
#include <string>

namespace Velk::DataModel {

using Velk::CoreUtilities::DuplicateString;

char* ParamValueAsText(const Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    if (const Objects::IParamValueToText* converter = info.GetValueToText())
        converter->ValueToText(value, &text);
    else
        FormatValueByType(value, &text, info.GetType());
    std::unique_ptr<char[]> number(text);

    const char* unit = info.GetUnit();
    if (!unit || !*unit)
        return number ? number.release() : DuplicateString("");

    const char* numberText = number ? number.get() : "";
    const size_t numberLength = std::strlen(numberText);
    const size_t unitLength = std::strlen(unit);
    char* result = new char[numberLength + 1 + unitLength + 1];
    std::memcpy(result, numberText, numberLength);
    result[numberLength] = ' ';
    std::memcpy(result + numberLength + 1, unit, unitLength + 1);
    return result;
}

char* StringValueAsText(const char* value)
{
    return DuplicateString(value);
}

char* ObjectNameAsText(const IConstObjectInfo& info)
{
    const char* name = info.GetName();
    return DuplicateString(name ? name : "");
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of a thousands mark at `c` that the number reader does not take
// for one (0: none): a blank, an apostrophe (straight or typographic), an
// underscore, or a no-break, narrow no-break, figure, thin or hair space in
// UTF-8.
size_t ThousandsMarkLength(const char* c)
{
    switch (*c) {
    case ' ':
    case '\t':
    case '\'':
    case '_':
        return 1;
    default: break;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(c);
    if (u[0] == 0xC2 && u[1] == 0xA0) // U+00A0
        return 2;
    if (u[0] == 0xE2 && u[1] == 0x80) {
        switch (u[2]) {
        case 0x87: // U+2007 figure space
        case 0x88: // U+2008 punctuation space
        case 0x89: // U+2009 thin space
        case 0x8A: // U+200A hair space
        case 0x99: // U+2019 right single quotation mark
        case 0xAF: // U+202F narrow no-break space
            return 3;
        default: break;
        }
    }
    return 0;
}

bool IsEnumItem(const Objects::IParamValueToText& converter, const char* text)
{
    const auto* items = dynamic_cast<const Objects::CEnumToText*>(&converter);
    return items && items->FindItem(text) >= 0;
}

// A number typed with a decimal comma ("-2,5", ",5", "0,25 dB"), as a user of
// a comma locale writes it, reads as the number it shows: the comma becomes
// the point in `dotted`. A number with more than one separator ("1,000.5",
// "1.000,5", "-1.5,5", "1,2,3", "1 000,5", "1'000") is refused: one of them
// would have to be a thousands mark, and read up to it the number would
// silently be another one.
enum class ECommaNumber { None, Decimal, Refused };

ECommaNumber ReadCommaNumber(const char* text, std::string& dotted)
{
    const char* c = text;
    while (*c == ' ' || *c == '\t')
        ++c;
    if (*c == '+' || *c == '-')
        ++c;
    // The number's digits and the separators between or before them; a
    // separator not followed by a digit ends it ("7," is 7).
    const char* comma = nullptr;
    int separators = 0;
    for (;; ++c) {
        if (IsDigit(*c))
            continue;
        if ((*c != ',' && *c != '.') || !IsDigit(c[1]))
            break;
        ++separators;
        if (*c == ',')
            comma = c;
    }
    if (separators > 1)
        return ECommaNumber::Refused;
    // Digits again after a blank or another thousands mark ("1 000,5",
    // "1'000", "1_000", "1\u202F000"), which would cut the number short just
    // the same.
    const bool digits = c > text && IsDigit(c[-1]);
    const char* after = c;
    while (const size_t mark = ThousandsMarkLength(after))
        after += mark;
    if (digits && after > c && (IsDigit(*after) || ((*after == ',' || *after == '.') && IsDigit(after[1]))))
        return ECommaNumber::Refused;
    if (!comma)
        return ECommaNumber::None;
    dotted = text;
    dotted[size_t(comma - text)] = '.';
    return ECommaNumber::Decimal;
}

} // namespace

bool SetParamValueFromText(TICaptureObject<double, Objects::IConstParamInfo>& object, const char* text)
{
    const Objects::IConstParamInfo& info = object.GetInfo();
    const Objects::IParamValueToText* converter = info.GetValueToText();
    double value = 0.0;
    if (!converter || !text)
        return false;
    std::string dotted;
    const ECommaNumber comma = IsEnumItem(*converter, text) ? ECommaNumber::None : ReadCommaNumber(text, dotted);
    if (comma == ECommaNumber::Refused ||
        !converter->TextToValue(comma == ECommaNumber::Decimal ? dotted.c_str() : text, &value))
        return false;
    // Written so that a NaN passes both comparisons unchanged.
    const double min = info.GetMin();
    const double max = info.GetMax();
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    // What the parameter's type can hold, as a knob would set it: a typed
    // "-0.4" or "-0" sets an integer parameter to 0, and no text sets -0.
    object.SetValue(QuantizeParamValue(value, min, max, info.GetType()) + 0.0);
    return true;
}

void SetStringValueFromText(TICaptureObject<const char*, Objects::IConstStringInfo>& object, const char* text)
{
    object.SetValue(text);
}

} // namespace Velk::DataModel
