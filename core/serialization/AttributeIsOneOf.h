#pragma once

namespace Velk::Serialization {
class IReadDataStream;
}

namespace Velk::Containers {

// Reads the text under key and finds it (exact, case-sensitive) among n names; stores the
// index of the first equal name. False when the read fails or no name is equal (index untouched).
bool AttributeIsOneOf(const Velk::Serialization::IReadDataStream& stream, const char* key, int& index,
                      int n, const char* const* names);

} // namespace Velk::Containers
