#include "datamodel/links/MuxFunctions.h"

#include <cstring>

namespace Velk::DataModel::Objects {

namespace {

template <class TBetter>
double Extreme(ValueIterator& values, TBetter better)
{
    values.Start();
    if (values.IsDone())
        return 0.0;
    double result = values.GetValue()->GetValue();
    for (values.Next(); !values.IsDone(); values.Next()) {
        const double value = values.GetValue()->GetValue();
        if (better(value, result))
            result = value;
    }
    return result;
}

// 1.0 when holds(previous, value) for every consecutive pair.
template <class THolds>
double Ordered(ValueIterator& values, THolds holds)
{
    values.Start();
    if (values.IsDone())
        return 1.0;
    double previous = values.GetValue()->GetValue();
    for (values.Next(); !values.IsDone(); values.Next()) {
        const double value = values.GetValue()->GetValue();
        if (!holds(previous, value))
            return 0.0;
        previous = value;
    }
    return 1.0;
}

} // namespace

double MaxOf(ValueIterator& values)
{
    return Extreme(values, [](double value, double best) { return value > best; });
}

double MinOf(ValueIterator& values)
{
    return Extreme(values, [](double value, double best) { return value < best; });
}

double MeanOf(ValueIterator& values)
{
    double sum = 0.0;
    int count = 0;
    for (values.Start(); !values.IsDone(); values.Next()) {
        sum += values.GetValue()->GetValue();
        ++count;
    }
    return count ? sum / count : 0.0;
}

double NegMaxOf(ValueIterator& values)
{
    return -MaxOf(values);
}

double NegMinOf(ValueIterator& values)
{
    return -MinOf(values);
}

double NegMeanOf(ValueIterator& values)
{
    return -MeanOf(values);
}

double AllEqual(ValueIterator& values)
{
    return Ordered(values, [](double a, double b) { return b == a; });
}

double IsIncreasing(ValueIterator& values)
{
    return Ordered(values, [](double a, double b) { return b > a; });
}

double IsNonDecreasing(ValueIterator& values)
{
    return Ordered(values, [](double a, double b) { return !(b < a); });
}

double IsDecreasing(ValueIterator& values)
{
    return Ordered(values, [](double a, double b) { return b < a; });
}

double IsNonIncreasing(ValueIterator& values)
{
    return Ordered(values, [](double a, double b) { return !(b > a); });
}

MuxFunction GetMuxFunction(const char* name)
{
    static const struct
    {
        const char* name;
        MuxFunction function;
    } kFunctions[] = {
        {"max", &MaxOf},           {"min", &MinOf},          {"mean", &MeanOf},      {"-max", &NegMaxOf},
        {"-min", &NegMinOf},       {"-mean", &NegMeanOf},    {"=", &AllEqual},       {"<", &IsIncreasing},
        {"<=", &IsNonDecreasing},  {">", &IsDecreasing},     {">=", &IsNonIncreasing},
    };
    if (name) {
        for (const auto& entry : kFunctions) {
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
        }
    }
    return &MeanOf;
}

} // namespace Velk::DataModel::Objects
