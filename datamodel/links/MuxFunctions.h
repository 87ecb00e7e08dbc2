#pragma once

#include "core/runtime/IIterator.h"
#include "datamodel/capture/TIValue.h"

namespace Velk::DataModel::Objects {

using ValueIterator = Velk::Containers::IConstIterator<Velk::Core::TIConstValue<double>>;
// Combines the values of a multiple parameter link's sources.
using MuxFunction = double (*)(ValueIterator& values);

// Largest, smallest, mean (0.0 for no values) and their negations.
double MaxOf(ValueIterator& values);
double MinOf(ValueIterator& values);
double MeanOf(ValueIterator& values);
double NegMaxOf(ValueIterator& values);
double NegMinOf(ValueIterator& values);
double NegMeanOf(ValueIterator& values);
// 1.0 when the order holds between every value and the one before it.
double AllEqual(ValueIterator& values);
double IsIncreasing(ValueIterator& values);
double IsNonDecreasing(ValueIterator& values);
double IsDecreasing(ValueIterator& values);
double IsNonIncreasing(ValueIterator& values);

// The function of a skin "mux_function" text: "max", "min", "mean", "-max",
// "-min", "-mean", "=", "<", "<=", ">", ">="; MeanOf for null or other texts.
MuxFunction GetMuxFunction(const char* name);

} // namespace Velk::DataModel::Objects
