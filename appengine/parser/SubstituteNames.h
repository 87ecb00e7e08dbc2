#pragma once

#include "core/containers/CCharString.h"

#include <cstddef>
#include <cstdint>

namespace Velk::Containers {
class IConstNamedAttributes;
class CNamedAttributes;
} // namespace Velk::Containers

namespace Velk::AppEngine {

// Longest text a substitution may produce: a skin that doubles a value in a
// loop stops here instead of exhausting memory.
constexpr int32_t kMaxSubstitutedLength = 1 << 20;

// Replaces every name written between two separators that lookup knows by its
// value, in one pass from left to right (a replaced value is not scanned
// again; an unknown name keeps its separators). True when anything was
// replaced. A result longer than maxLength leaves text unchanged, sets
// tooLong (when given) and returns false.
bool SubstituteNames(const Velk::Containers::IConstNamedAttributes& lookup, Velk::Core::CCharString& text,
                     char separator = '$', int32_t maxLength = kMaxSubstitutedLength, bool* tooLong = nullptr);

// SubstituteNames on every value; changed values are written back. True when
// any value changed. written (when given) receives the bytes of the changed
// values.
bool SubstituteAttributeValues(const Velk::Containers::IConstNamedAttributes& lookup,
                               Velk::Containers::CNamedAttributes& attributes, char separator = '$',
                               int32_t maxLength = kMaxSubstitutedLength, bool* tooLong = nullptr,
                               size_t* written = nullptr);

} // namespace Velk::AppEngine
