#include "core/utilities/StringFunctions.h"

#include "core/utilities/CLocale.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Velk::CoreUtilities {

const char* const kEmptyString = "";

int32_t StringLength(const char* s)
{
    if (!s)
        return 0;
    const size_t n = std::strlen(s);
    return n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n);
}

bool IsNullOrEmpty(const char* s)
{
    return !s || !*s;
}

const char* NonNull(const char* s)
{
    return s ? s : kEmptyString;
}

char* DuplicateString(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = std::strlen(s);
    char* copy = new char[n + 1];
    std::memcpy(copy, s, n + 1);
    return copy;
}

void SetString(char*& slot, const char* s)
{
    if (slot == s)
        return;
    char* copy = DuplicateString(s);
    delete[] slot;
    slot = copy;
}

bool StringEquals(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

int32_t CommonPrefixLength(const char* a, const char* b)
{
    if (!a || !b)
        return 0;
    int32_t n = 0;
    while (a[n] && a[n] == b[n])
        ++n;
    return n;
}

int32_t CountOccurrences(const char* s, const char* pattern)
{
    if (!s || IsNullOrEmpty(pattern))
        return 0;
    const size_t patternLength = std::strlen(pattern);
    int32_t count = 0;
    for (const char* hit = std::strstr(s, pattern); hit; hit = std::strstr(hit + patternLength, pattern))
        ++count;
    return count;
}

int32_t FindString(const char* s, const char* pattern, int32_t from)
{
    if (from < 0 || from >= StringLength(s))
        return -1;
    const char* hit = std::strstr(s + from, NonNull(pattern));
    return hit ? int32_t(hit - s) : -1;
}

int32_t FindChar(const char* s, char character, int32_t from)
{
    if (!s)
        return -1;
    const int32_t length = StringLength(s);
    for (int32_t i = from < 0 ? 0 : from; i <= length; ++i)
        if (s[i] == character)
            return i;
    return -1;
}

int32_t FindLastChar(const char* s, char character, int32_t from)
{
    if (!s)
        return -1;
    const int32_t length = StringLength(s);
    const int32_t start = (from > 0 && from <= length) ? from : length;
    for (int32_t i = start; i >= 0; --i)
        if (s[i] == character)
            return i;
    return -1;
}

int32_t FindFirstOf(const char* s, const char* characters, int32_t from)
{
    if (from < 0 || from >= StringLength(s))
        return -1;
    return from + int32_t(std::strcspn(s + from, NonNull(characters)));
}

bool ContainsToken(const char* token, const char* list, char separator)
{
    if (!token || !list || !*token)
        return false;
    const size_t tokenLength = std::strlen(token);
    const size_t listLength = std::strlen(list);
    if (listLength < tokenLength)
        return false;
    size_t position = 0;
    while (position <= listLength) {
        const char* hit = std::strstr(list + position, token);
        if (!hit)
            return false;
        const size_t at = size_t(hit - list);
        const size_t end = at + tokenLength;
        const bool startOk = at == 0 || list[at - 1] == separator;
        const bool endOk = end == listLength || list[end] == separator;
        if (startOk && endOk)
            return true;
        position = end;
    }
    return false;
}

bool HasWildcards(const char* s)
{
    return s && (std::strchr(s, '*') || std::strchr(s, '?'));
}

namespace {
inline char Fold(char c, bool caseSensitive)
{
    if (!caseSensitive && c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}
} // namespace

bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive, char terminator)
{
    text = NonNull(text);
    pattern = NonNull(pattern);
    auto atEnd = [terminator](const char* s, size_t i) { return s[i] == '\0' || (terminator && s[i] == terminator); };

    size_t t = 0, p = 0;
    bool starSeen = false;
    size_t starPos = 0, retryPos = 0;
    for (;;) {
        if (atEnd(text, t)) {
            if (atEnd(pattern, p))
                return true;
            const char b = pattern[p];
            if (b == '?')
                return false;
            if (b == '*') {
                ++p;
                continue;
            }
            if (!starSeen || atEnd(text, retryPos))
                return false;
            t = retryPos;
            ++retryPos;
            p = starPos;
            continue;
        }
        const char a = Fold(text[t], caseSensitive);
        const char b = atEnd(pattern, p) ? '\0' : Fold(pattern[p], caseSensitive);
        if (b != '\0' && (a == b || b == '?')) {
            ++t;
            ++p;
            continue;
        }
        if (b == '*') {
            ++p;
            starSeen = true;
            starPos = p;
            retryPos = t;
            if (atEnd(pattern, p))
                return true;
            continue;
        }
        if (!starSeen)
            return false;
        if (p != starPos) {
            p = starPos;
            if (!atEnd(pattern, p) && a == Fold(pattern[p], caseSensitive))
                ++p;
        }
        ++t;
    }
}

void CapitalizeFirst(char* s)
{
    if (s && *s)
        *s = char(std::toupper(static_cast<unsigned char>(*s)));
}

void MakeUpper(char* s)
{
    if (!s)
        return;
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z')
            *s = char(*s - 'a' + 'A');
}

int32_t ParseDouble(const char* s, double& value)
{
    if (!s)
        return 0;
    CScopedCLocale cLocale;
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    const int32_t consumed = int32_t(end - s);
    if (consumed > 0)
        value = v;
    return consumed;
}

int32_t ParseInt(const char* s, int& value, int base)
{
    if (!s)
        return 0;
    CScopedCLocale cLocale;
    char* end = nullptr;
    const long v = std::strtol(s, &end, base);
    const int32_t consumed = int32_t(end - s);
    if (consumed > 0)
        value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
    return consumed;
}

} // namespace Velk::CoreUtilities
