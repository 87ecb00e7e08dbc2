#include "audio/plugin/core/MIDICurves.h"

#include <cmath>
#include <cstring>

namespace Velk::Audio::Plugin {

namespace {

const char* const kCurveNames[kMIDICurvesCount] = {"Log3", "Log2", "Log1",  "Log0", "Square Root", "Log", "Linear",
                                                   "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};
const char* const kTypeNames[kMIDIControlTypesCount] = {"CC", "NoteOnOff", "Note"};

// Steepness of the exponential pairs: "Exp"/"Log", then "Exp0"/"Log0" to
// "Exp3"/"Log3".
double Steepness(int curve)
{
    switch (curve) {
    case 5: case 7: return 2.0;
    case 3: case 9: return 4.0;
    case 2: case 10: return 6.0;
    case 1: case 11: return 8.0;
    default: return 10.0;
    }
}

// (e^(a x) - 1) / (e^a - 1) and its inverse ln(1 + x (e^a - 1)) / a.
double Exponential(double a, double x)
{
    return std::expm1(a * x) / std::expm1(a);
}

double Logarithmic(double a, double x)
{
    return std::log1p(x * std::expm1(a)) / a;
}

int FindName(const char* const* names, int count, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

} // namespace

const char* GetMIDICurveName(int curve)
{
    return curve >= 0 && curve < kMIDICurvesCount ? kCurveNames[curve] : nullptr;
}

int FindMIDICurve(const char* name)
{
    return FindName(kCurveNames, kMIDICurvesCount, name);
}

double ApplyMIDICurve(int curve, double x)
{
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    switch (curve) {
    case 4: return std::sqrt(x);
    case 8: return x * x;
    case 0: case 1: case 2: case 3: case 5: return Logarithmic(Steepness(curve), x);
    case 7: case 9: case 10: case 11: case 12: return Exponential(Steepness(curve), x);
    default: return x;
    }
}

const char* GetMIDIControlTypeName(int type)
{
    return type >= 0 && type < kMIDIControlTypesCount ? kTypeNames[type] : nullptr;
}

int FindMIDIControlType(const char* name)
{
    return FindName(kTypeNames, kMIDIControlTypesCount, name);
}

} // namespace Velk::Audio::Plugin
