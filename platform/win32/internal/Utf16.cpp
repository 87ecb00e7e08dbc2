#include "platform/win32/internal/Utf16.h"

namespace Velk::Platform::Detail {

size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

std::string ToUtf8(const WCHAR* text, int length)
{
    std::string out;
    if (!text)
        return out;
    const size_t n = length < 0 ? WideLength(text) : size_t(length);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s;
        const int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
        if (c >= 0x80 && extra > 0) {
            uint32_t value = c & (0x3F >> extra);
            int k = 1;
            for (; k <= extra; ++k) {
                if ((s[k] & 0xC0) != 0x80)
                    break;
                value = (value << 6) | (s[k] & 0x3F);
            }
            const bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
            if (k > extra && !overlong && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                if (value >= 0x10000) {
                    value -= 0x10000;
                    out += char16_t(0xD800 + (value >> 10));
                    out += char16_t(0xDC00 + (value & 0x3FF));
                } else {
                    out += char16_t(value);
                }
                s += k;
                continue;
            }
        }
        out += char16_t(c); // ASCII, or a stray byte taken as Latin-1
        ++s;
    }
    return out;
}

} // namespace Velk::Platform::Detail
