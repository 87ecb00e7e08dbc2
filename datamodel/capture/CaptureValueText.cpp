#include "datamodel/capture/CaptureValueText.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <cstring>
#include <memory>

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

bool SetParamValueFromText(TICaptureObject<double, Objects::IConstParamInfo>& object, const char* text)
{
    const Objects::IConstParamInfo& info = object.GetInfo();
    const Objects::IParamValueToText* converter = info.GetValueToText();
    double value = 0.0;
    if (!converter || !text || !converter->TextToValue(text, &value))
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
