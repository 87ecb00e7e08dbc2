#pragma once

#include "core/containers/CCharString.h"

#include <cstdint>

namespace Velk::CoreUtilities {

// Builds result from toPattern, replacing each wildcard of toPattern by the
// part of text that the corresponding wildcard of fromPattern covers. Callers
// check first that text matches fromPattern (WildcardMatch).
void TranslateWildcardName(Velk::Core::CCharString& result,
                           const char* text,
                           const char* fromPattern,
                           const char* toPattern,
                           char wildcard = '*',
                           bool singleCharacter = false);

// Shortens a label to at most maxLength characters: blanks go first, then
// (from the last word backwards) punctuation, lower-case vowels, doubled
// letters and inner lower-case letters; what is still too long is cut.
Velk::Core::CCharString AbbreviateString(const char* text, int32_t maxLength, bool allowPunctuation = true);

// Four-character code from the last four characters of the decimal text of
// value, the last character in the lowest byte, '0' filling missing bytes.
uint32_t IntToFourCharCode(int value);

} // namespace Velk::CoreUtilities
