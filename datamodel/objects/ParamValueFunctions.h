#pragma once

namespace Velk::DataModel {

// Snaps a value to what a parameter of that type can hold (not clamped).
double QuantizeParamValue(double value, double min, double max, int type);

// Parses value text by parameter kind (0/3 boolean words or integers,
// 1 integer, other kinds real); *value is left unchanged on failure.
bool ParseValueText(const char* text, double* value, int kind);

// Prints the value in the default format of its type: a new text (array new).
void FormatValueByType(double value, char** text, int type);

} // namespace Velk::DataModel

namespace Velk::DataModel::Objects {

double RoundToSignificantDigits(double value, int digits);

} // namespace Velk::DataModel::Objects
