#include "core/serialization/Base64.h"

#include <cstring>
#include <limits>

namespace Velk::Serialization {

namespace {

const char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kKeyAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

char* Encode(const void* bytes, unsigned count, const char* alphabet, bool pad)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (!in)
        count = 0;
    const size_t groups = (static_cast<size_t>(count) + 2) / 3;
    char* out = new char[groups * 4 + 1];
    size_t o = 0;
    for (size_t i = 0; i < count; i += 3) {
        const size_t left = count - i;
        const uint32_t v = (uint32_t(in[i]) << 16) | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0u)
                           | (left > 2 ? uint32_t(in[i + 2]) : 0u);
        out[o++] = alphabet[(v >> 18) & 63];
        out[o++] = alphabet[(v >> 12) & 63];
        if (left > 1)
            out[o++] = alphabet[(v >> 6) & 63];
        else if (pad)
            out[o++] = '=';
        if (left > 2)
            out[o++] = alphabet[v & 63];
        else if (pad)
            out[o++] = '=';
    }
    out[o] = '\0';
    return out;
}

int DecodeChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

size_t PaddingOf(const char* text, size_t length)
{
    size_t pad = 0;
    while (pad < 2 && pad < length && text[length - 1 - pad] == '=')
        ++pad;
    return pad;
}

// True when every character is in the alphabet and "=" appears only as final padding.
bool IsValid(const char* text, size_t length)
{
    const size_t pad = PaddingOf(text, length);
    for (size_t i = 0; i < length - pad; ++i) {
        if (DecodeChar(text[i]) < 0)
            return false;
    }
    return true;
}

size_t DecodeValid(uint8_t* out, const char* text, size_t length)
{
    const size_t pad = PaddingOf(text, length);
    size_t o = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int d = (i + k < length - pad) ? DecodeChar(text[i + k]) : 0;
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        const size_t groupBytes = (i + 4 == length) ? 3 - pad : 3;
        out[o++] = static_cast<uint8_t>(v >> 16);
        if (groupBytes > 1)
            out[o++] = static_cast<uint8_t>(v >> 8);
        if (groupBytes > 2)
            out[o++] = static_cast<uint8_t>(v);
    }
    return o;
}

} // namespace

char* EncodeBytesAsText(const void* bytes, unsigned count)
{
    return Encode(bytes, count, kStandardAlphabet, true);
}

char* EncodeBytesAsKey(const void* bytes, unsigned count)
{
    return Encode(bytes, count, kKeyAlphabet, false);
}

unsigned DecodedTextSize(const char* text, size_t length)
{
    if (!text || length == 0 || length % 4 != 0)
        return 0;
    const size_t size = length / 4 * 3 - PaddingOf(text, length);
    if (size > std::numeric_limits<unsigned>::max())
        return 0;
    return static_cast<unsigned>(size);
}

uint8_t* DecodeTextAsBytes(const char* text, unsigned& size)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    if (length % 4 != 0 || !IsValid(text, length))
        return nullptr;
    const size_t n = length / 4 * 3 - PaddingOf(text, length);
    if (n > std::numeric_limits<unsigned>::max())
        return nullptr;
    uint8_t* out = new uint8_t[n ? n : 1];
    size = static_cast<unsigned>(DecodeValid(out, text, length));
    return out;
}

uint8_t* DecodeTextAsBytes(const char* text)
{
    unsigned size = 0;
    return DecodeTextAsBytes(text, size);
}

unsigned DecodeTextAsBytesInto(void* destination, const char* text)
{
    if (!text || !destination)
        return 0;
    const size_t length = std::strlen(text);
    if (length % 4 != 0 || !IsValid(text, length))
        return 0;
    return static_cast<unsigned>(DecodeValid(static_cast<uint8_t*>(destination), text, length));
}

} // namespace Velk::Serialization
