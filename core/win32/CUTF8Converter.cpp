#include "core/win32/CUTF8Converter.h"

#include "core/win32/Win32UTF8.h"

#include <new>

namespace Velk::System {

namespace {

using Win32UTF8::CP_UTF8;

int WideLength(const WCHAR* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Converts into buffer (capacity in elements), growing it when needed.
template <class To, class From, class Measure, class Convert>
To* ConvertInto(To*& buffer, int& capacity, const From* text, Measure measure, Convert convert)
{
    if (!text)
        return nullptr;
    if (!text[0]) {
        if (capacity == 0) {
            buffer = new (std::nothrow) To[1];
            if (!buffer)
                return nullptr;
            capacity = 1;
        }
        buffer[0] = 0;
        return buffer;
    }
    const int m = measure(text);
    if (m <= 0)
        return nullptr;
    if (capacity < m + 1) {
        delete[] buffer;
        buffer = new (std::nothrow) To[size_t(m) + 1];
        capacity = buffer ? m + 1 : 0;
        if (!buffer)
            return nullptr;
    }
    buffer[m] = 0;
    return convert(text, buffer, m) == m ? buffer : nullptr;
}

WCHAR* ToWideInto(WCHAR*& buffer, int& capacity, UINT codePage, const char* text)
{
    return ConvertInto(
        buffer, capacity, text,
        [&](const char* t) { return Win32UTF8::MultiByteToWideChar(codePage, 0, t, -1, nullptr, 0) - 1; },
        [&](const char* t, WCHAR* out, int m) {
            return Win32UTF8::MultiByteToWideChar(codePage, 0, t, -1, out, m + 1) - 1;
        });
}

char* ToNarrowInto(char*& buffer, int& capacity, UINT codePage, const WCHAR* text)
{
    return ConvertInto(
        buffer, capacity, text,
        [&](const WCHAR* t) {
            return Win32UTF8::WideCharToMultiByte(codePage, 0, t, WideLength(t), nullptr, 0, nullptr, nullptr);
        },
        [&](const WCHAR* t, char* out, int m) {
            return Win32UTF8::WideCharToMultiByte(codePage, 0, t, WideLength(t), out, m, nullptr, nullptr);
        });
}

} // namespace

CUTF8Converter::~CUTF8Converter()
{
    delete[] m_wide;
    delete[] m_narrow;
}

const WCHAR* CUTF8Converter::ToWide(const char* text)
{
    return ToWideInto(m_wide, m_wideCapacity, CP_UTF8, text);
}

const WCHAR* CUTF8Converter::FromMultiByte(UINT codePage, const char* text)
{
    return ToWideInto(m_wide, m_wideCapacity, codePage, text);
}

const char* CUTF8Converter::ToUTF8(const WCHAR* text)
{
    return ToNarrowInto(m_narrow, m_narrowCapacity, CP_UTF8, text);
}

const char* CUTF8Converter::ToMultiByte(UINT codePage, const WCHAR* text)
{
    return ToNarrowInto(m_narrow, m_narrowCapacity, codePage, text);
}

char* CUTF8Converter::DetachUTF8(const WCHAR* text)
{
    if (!ToUTF8(text))
        return nullptr;
    char* result = m_narrow;
    m_narrow = nullptr;
    m_narrowCapacity = 0;
    return result;
}

WCHAR* CUTF8Converter::DetachWide(const char* text)
{
    if (!ToWide(text))
        return nullptr;
    WCHAR* result = m_wide;
    m_wide = nullptr;
    m_wideCapacity = 0;
    return result;
}

} // namespace Velk::System
