// Letter case of UTF-16 text for CharLowerW and CharUpperW.
#include "platform/win32/WinUser.h"

namespace {

char16_t ToLower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Pairs: even upper, odd lower, except 0x139-0x148 and 0x179-0x17E (odd upper).
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper ? (c & 1) : !(c & 1))
            return char16_t(c + 1);
    }
    return c;
}

char16_t ToUpper(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x101 && c <= 0x17E && c != 0x131 && c != 0x138 && c != 0x149) {
        const bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenLower ? !(c & 1) : (c & 1))
            return char16_t(c - 1);
    }
    return c;
}

template <class F>
WCHAR* Map(WCHAR* text, F f)
{
    if (!text)
        return nullptr;
    // A pointer value below 0x10000 is a single character.
    if (IS_INTRESOURCE(text))
        return reinterpret_cast<WCHAR*>(uintptr_t(f(char16_t(reinterpret_cast<uintptr_t>(text)))));
    for (WCHAR* p = text; *p; ++p)
        *p = f(*p);
    return text;
}

} // namespace

WCHAR* CharLowerW(WCHAR* text)
{
    return Map(text, ToLower);
}

WCHAR* CharUpperW(WCHAR* text)
{
    return Map(text, ToUpper);
}
