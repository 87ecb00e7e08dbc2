#pragma once

#include <cstddef>
#include <cstdint>

namespace Velk::Serialization {

// Standard Base64 ("A-Za-z0-9+/", "=" padding, no line breaks). The text is new[]-allocated;
// the caller deletes it. A count of 0 gives "".
char* EncodeBytesAsText(const void* bytes, unsigned count);

// Decodes standard Base64. Null (size untouched) for a null text, a length that is not a
// multiple of 4 or a character outside the alphabet; otherwise a new[] block the caller deletes.
uint8_t* DecodeTextAsBytes(const char* text, unsigned& size);
uint8_t* DecodeTextAsBytes(const char* text);

// Bytes the text decodes to; 0 for null, empty or a length that is not a multiple of 4.
unsigned DecodedTextSize(const char* text, size_t length);

// Decodes into a destination sized with DecodedTextSize; returns the bytes written,
// 0 (writing nothing) for an invalid text.
unsigned DecodeTextAsBytesInto(void* destination, const char* text);

// Base64 over "A-Za-z0-9._" without padding: the key alphabet of typed-object content.
char* EncodeBytesAsKey(const void* bytes, unsigned count);

} // namespace Velk::Serialization
