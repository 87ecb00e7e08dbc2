#pragma once

#include <cstdint>

// Null-safe functions on plain NUL-terminated strings: a null pointer counts
// as the empty text unless an operation says otherwise.
namespace Velk::CoreUtilities {

extern const char* const kEmptyString;

int32_t StringLength(const char* s);
bool IsNullOrEmpty(const char* s);
const char* NonNull(const char* s);
char* DuplicateString(const char* s);
void SetString(char*& slot, const char* s);
bool StringEquals(const char* a, const char* b);
int32_t CommonPrefixLength(const char* a, const char* b);
int32_t CountOccurrences(const char* s, const char* pattern);
int32_t FindString(const char* s, const char* pattern, int32_t from = 0);
int32_t FindChar(const char* s, char character, int32_t from = 0);
int32_t FindLastChar(const char* s, char character, int32_t from = 0);
int32_t FindFirstOf(const char* s, const char* characters, int32_t from = 0);
bool ContainsToken(const char* token, const char* list, char separator);
bool HasWildcards(const char* s);
bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive = true, char terminator = 0);
void CapitalizeFirst(char* s);
void MakeUpper(char* s);
int32_t ParseDouble(const char* s, double& value);
int32_t ParseInt(const char* s, int& value, int base = 10);

} // namespace Velk::CoreUtilities
