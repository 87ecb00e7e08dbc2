#include "datamodel/objects/ParamValueFunctions.h"

#include "core/utilities/CLocale.h"
#include "core/utilities/StringFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Velk::DataModel {

namespace {

bool IsTwoStateType(int type)
{
    return type == 0 || type == 3;
}

bool ParseInteger(const char* text, double* value)
{
    Velk::CoreUtilities::CScopedCLocale cLocale;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    *value = double(parsed);
    return true;
}

bool ParseReal(const char* text, double* value)
{
    Velk::CoreUtilities::CScopedCLocale cLocale;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text)
        return false;
    *value = parsed;
    return true;
}

} // namespace

double QuantizeParamValue(double value, double min, double max, int type)
{
    if (IsTwoStateType(type))
        return (value - min) > (max - min) * 0.5 ? max : min;
    if (type == 1) {
        if (value == 0.0)
            return value;
        if (value > 0.0)
            return std::floor(value + 0.5);
        if (value < 0.0)
            return -std::floor(-value + 0.5);
        return value; // NaN stays NaN
    }
    return value;
}

bool ParseValueText(const char* text, double* value, int kind)
{
    if (!text || !value)
        return false;
    if (kind == 1)
        return ParseInteger(text, value);
    if (IsTwoStateType(kind)) {
        if (ParseInteger(text, value))
            return true;
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0) {
            *value = 1.0;
            return true;
        }
        if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0) {
            *value = 0.0;
            return true;
        }
        return false;
    }
    return ParseReal(text, value);
}

void FormatValueByType(double value, char** text, int type)
{
    if (!text)
        return;
    char buffer[512];
    {
        Velk::CoreUtilities::CScopedCLocale cLocale;
        std::snprintf(buffer, sizeof(buffer), (type == 0 || type == 1 || type == 3) ? "%.0f" : "%.2f", value);
    }
    *text = Velk::CoreUtilities::DuplicateString(buffer);
}

} // namespace Velk::DataModel

namespace Velk::DataModel::Objects {

double RoundToSignificantDigits(double value, int digits)
{
    if (value == 0.0 || std::isnan(value))
        return value;
    if (value < 0.0)
        return -RoundToSignificantDigits(-value, digits);
    if (digits <= 0)
        return std::floor(value + 0.5);
    if (std::isinf(value))
        return value;
    // Below 1 every value counts as having no integer digit.
    const double decimals = double(digits) - std::trunc(std::log10(value) + 1.0);
    const double scale = std::pow(10.0, decimals);
    if (!std::isfinite(scale) || scale == 0.0)
        return value; // finer or coarser than a double can express
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    return std::floor(scaled + 0.5) / scale;
}

} // namespace Velk::DataModel::Objects
