#include "core/serialization/XmlNames.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Velk::Serialization {

namespace {

bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c)
{
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Calls accept for each code point of a valid UTF-8 text; false at invalid UTF-8 or at
// the first code point that accept refuses.
template <class Accept>
bool EveryCodePoint(const char* text, Accept&& accept)
{
    const char* end = text + std::strlen(text);
    if (utf8::find_invalid(text, end) != end)
        return false;
    for (const char* p = text; p != end;) {
        if (!accept(utf8::unchecked::next(p)))
            return false;
    }
    return true;
}

bool IsAsciiNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.';
}

} // namespace

bool IsXmlText(const char* text)
{
    if (!text)
        return true;
    // Printable ASCII with TAB, LF and CR needs no decoding.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p) {
        if (*p >= 0x80 || (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r'))
            break;
    }
    if (!*p)
        return true;
    return EveryCodePoint(text, [](uint32_t c) { return IsXmlChar(c); });
}

bool IsXmlName(const char* name)
{
    if (!name || !*name)
        return false;
    // The common case: ASCII letters, digits and the four marks.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    if (IsAsciiNameChar(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.') {
        while (*++p && IsAsciiNameChar(*p)) {
        }
        if (!*p)
            return true;
    }
    bool first = true;
    return EveryCodePoint(name, [&first](uint32_t c) {
        const bool ok = first ? IsNameStartChar(c) : IsNameChar(c);
        first = false;
        return ok;
    });
}

} // namespace Velk::Serialization
