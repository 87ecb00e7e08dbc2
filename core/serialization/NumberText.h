#pragma once

namespace Velk::Serialization {

// Writes value as std::to_chars(first, last, value, std::chars_format::general, precision)
// does ("%.*g" in the "C" conventions), the same text to the byte. Values whose exact
// decimal digits 128-bit integers reach (most of those a preset holds) are converted
// directly, which costs a fraction of the general conversion; the others go to to_chars.
// Returns the end of the text, or null (nothing promised in the range) when it does not fit.
char* WriteGeneralNumber(char* first, char* last, double value, int precision);

} // namespace Velk::Serialization
