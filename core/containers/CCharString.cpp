#include "core/containers/CCharString.h"

#include "core/utilities/CLocale.h"
#include "core/utilities/StringFunctions.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velk::Core {

using CoreUtilities::kEmptyString;

namespace {
int32_t CheckedLength(size_t n)
{
    if (n >= size_t(INT32_MAX) - 4)
        throw std::bad_array_new_length();
    return int32_t(n);
}

bool PointsInto(const char* p, const CCharString::Storage& s)
{
    return p && s.data && p >= s.data && p < s.data + s.capacity;
}
} // namespace

CCharString::CCharString(const char* text)
{
    if (text)
        AssignText(text, CheckedLength(std::strlen(text)), true);
}

CCharString::CCharString(const char* text, bool adopt)
{
    if (adopt)
        Adopt(const_cast<char*>(text));
    else if (text)
        AssignText(text, CheckedLength(std::strlen(text)), true);
}

CCharString::CCharString(const CCharString& other)
{
    AssignText(other.GetString(), other.GetLength(), true);
}

CCharString::CCharString(CCharString&& other) noexcept
{
    std::swap(m_data.data, other.m_data.data);
    std::swap(m_data.count, other.m_data.count);
    std::swap(m_data.capacity, other.m_data.capacity);
}

CCharString& CCharString::operator=(const CCharString& other)
{
    if (this != &other)
        AssignText(other.GetString(), other.GetLength(), true);
    return *this;
}

CCharString& CCharString::operator=(CCharString&& other) noexcept
{
    if (this != &other) {
        std::swap(m_data.data, other.m_data.data);
        std::swap(m_data.count, other.m_data.count);
        std::swap(m_data.capacity, other.m_data.capacity);
    }
    return *this;
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

// Replaces the whole text; the old bytes are not kept when the buffer moves.
void CCharString::AssignText(const char* text, int32_t length, bool allowShrink)
{
    if (PointsInto(text, m_data)) {
        // A pointer into our own text: copy it aside before the buffer moves.
        std::string copy(text, size_t(length));
        AssignText(copy.c_str(), length, allowShrink);
        return;
    }
    m_data.SetSizeNoCopy(length + 1, allowShrink);
    std::memcpy(m_data.data, text, size_t(length));
    m_data.data[length] = '\0';
}

const char* CCharString::GetString() const
{
    return m_data.count <= 1 ? kEmptyString : m_data.data;
}

const char* CCharString::GetStringFrom(int32_t index) const
{
    if (index < 0 || index >= GetLength())
        return kEmptyString;
    return m_data.data + index;
}

char* CCharString::CreateCopy() const
{
    const int32_t n = GetLength();
    char* copy = new char[size_t(n) + 1];
    if (n > 0)
        std::memcpy(copy, m_data.data, size_t(n));
    copy[n] = '\0';
    return copy;
}

char* CCharString::Detach()
{
    char* buffer = m_data.data;
    m_data.data = nullptr;
    m_data.count = 0;
    m_data.capacity = 0;
    return buffer;
}

bool CCharString::operator==(const CCharString& other) const
{
    return GetLength() == other.GetLength() && std::memcmp(GetString(), other.GetString(), size_t(GetLength())) == 0;
}

bool CCharString::operator==(const char* text) const
{
    return std::strcmp(GetString(), CoreUtilities::NonNull(text)) == 0;
}

bool CCharString::operator<(const CCharString& other) const
{
    return std::strcmp(GetString(), other.GetString()) < 0;
}

void CCharString::Assign(const CCharString& source, bool allowShrink)
{
    if (this == &source)
        return;
    AssignText(source.GetString(), source.GetLength(), allowShrink);
}

void CCharString::Assign(const char* source, bool allowShrink)
{
    if (!source) {
        m_data.SetSizeNoCopy(0, true);
        return;
    }
    // A pointer into the string's own text leaves it as it is.
    if (m_data.count > 0 && PointsInto(source, m_data))
        return;
    AssignText(source, CheckedLength(std::strlen(source)), allowShrink);
}

void CCharString::AssignLeft(const CCharString& source, int32_t n, bool allowShrink)
{
    if (n <= 0) {
        m_data.SetSizeNoCopy(0, true);
        return;
    }
    if (n > source.GetLength())
        n = source.GetLength();
    AssignText(source.GetString(), n, allowShrink);
}

void CCharString::Adopt(char* buffer)
{
    delete[] m_data.data;
    m_data.data = buffer;
    if (!buffer) {
        m_data.count = m_data.capacity = 0;
        return;
    }
    m_data.count = m_data.capacity = CheckedLength(std::strlen(buffer)) + 1;
}

void CCharString::Reserve(int32_t n, bool allowShrink)
{
    const int32_t length = GetLength();
    const bool heldNothing = m_data.count == 0;
    if (n < length)
        n = length;
    m_data.SetSize(n + 1, allowShrink);
    m_data.SetSize(length + 1, false);
    if (heldNothing)
        m_data.data[0] = '\0';
}

void CCharString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CCharString::FormatV(const char* format, va_list args)
{
    CoreUtilities::CScopedCLocale cLocale;
    va_list probe;
    va_copy(probe, args);
    const int needed = std::vsnprintf(nullptr, 0, CoreUtilities::NonNull(format), probe);
    va_end(probe);
    if (needed < 0)
        return;
    const int32_t length = CheckedLength(size_t(needed));
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), CoreUtilities::NonNull(format), args);
    // Never shrinks: callers often size the buffer up front.
    AssignText(text.c_str(), length, false);
}

void CCharString::Append(const CCharString& other, bool allowShrink)
{
    if (&other == this) {
        const CCharString copy(other);
        Append(copy.GetString(), copy.GetLength(), allowShrink);
        return;
    }
    if (other.GetLength() == 0)
        return;
    Append(other.GetString(), other.GetLength(), allowShrink);
}

void CCharString::Append(const char* text, bool allowShrink)
{
    if (!text || !*text)
        return;
    Append(text, CheckedLength(std::strlen(text)), allowShrink);
}

void CCharString::Append(const char* bytes, int32_t n, bool allowShrink)
{
    if (n < 0)
        return;
    if (PointsInto(bytes, m_data)) {
        std::string copy(bytes, size_t(n));
        Append(copy.data(), n, allowShrink);
        return;
    }
    const int32_t length = GetLength();
    m_data.SetSize(CheckedLength(size_t(length) + size_t(n)) + 1, allowShrink);
    if (n > 0)
        std::memcpy(m_data.data + length, bytes, size_t(n));
    m_data.data[length + n] = '\0';
}

void CCharString::Insert(const char* text, int32_t position)
{
    const int32_t length = GetLength();
    if (!text || position < 0 || position > length)
        return;
    std::string inserted(text);
    const int32_t n = CheckedLength(inserted.size());
    m_data.SetSize(CheckedLength(size_t(length) + size_t(n)) + 1, false);
    std::memmove(m_data.data + position + n, m_data.data + position, size_t(length - position));
    std::memcpy(m_data.data + position, inserted.data(), size_t(n));
    m_data.data[length + n] = '\0';
}

int32_t CCharString::Replace(const char* pattern, const char* replacement)
{
    if (!pattern || !*pattern)
        return 0;
    const char* text = GetString();
    const size_t patternLength = std::strlen(pattern);
    const std::string with = CoreUtilities::NonNull(replacement);
    std::string result;
    int32_t replaced = 0;
    const char* cursor = text;
    const char* end = text + GetLength();
    while (cursor < end) {
        const char* hit = static_cast<const char*>(memmem(cursor, size_t(end - cursor), pattern, patternLength));
        if (!hit)
            break;
        result.append(cursor, size_t(hit - cursor));
        result.append(with);
        cursor = hit + patternLength;
        ++replaced;
    }
    if (replaced == 0)
        return 0;
    result.append(cursor, size_t(end - cursor));
    if (result.empty()) {
        m_data.SetSizeNoCopy(0, true);
        return replaced;
    }
    const int32_t length = CheckedLength(result.size());
    char* buffer = new char[size_t(length) + 1];
    std::memcpy(buffer, result.data(), size_t(length));
    buffer[length] = '\0';
    delete[] m_data.data;
    m_data.data = buffer;
    m_data.count = m_data.capacity = length + 1;
    return replaced;
}

void CCharString::Truncate(int32_t position, bool allowShrink)
{
    if (position < 0)
        position = 0;
    if (position >= GetLength())
        return;
    m_data.data[position] = '\0';
    m_data.SetSize(position + 1, allowShrink);
}

void CCharString::Clear(bool allowShrink)
{
    m_data.SetSize(0, allowShrink);
}

void CCharString::MakeLower()
{
    const int32_t length = GetLength();
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(m_data.data[i]);
        if (c >= 'A' && c <= 'Z')
            m_data.data[i] = char(c - 'A' + 'a');
    }
}

void CCharString::SubString(int32_t start, int32_t end, CCharString& out) const
{
    const int32_t length = GetLength();
    if (start < 0)
        start = 0;
    if (start >= length) {
        out.m_data.SetSizeNoCopy(0, true);
        return;
    }
    if (end < 0 || end >= length)
        end = length - 1;
    if (end < start) {
        out.m_data.SetSizeNoCopy(0, false);
        return;
    }
    if (&out == this) {
        const std::string part(GetString() + start, size_t(end - start + 1));
        out.AssignText(part.c_str(), int32_t(part.size()), false);
        return;
    }
    out.AssignText(GetString() + start, end - start + 1, false);
}

int32_t CCharString::Find(char character, int32_t from) const
{
    const int32_t length = GetLength();
    const char* text = GetString();
    for (int32_t i = from < 0 ? 0 : from; i <= length; ++i)
        if (text[i] == character)
            return i;
    return -1;
}

int32_t CCharString::Find(const char* pattern, int32_t from) const
{
    const int32_t length = GetLength();
    if (from < 0)
        from = 0;
    if (from >= length)
        return -1;
    if (!pattern || !*pattern)
        return from;
    const char* text = GetString();
    const void* hit = memmem(text + from, size_t(length - from), pattern, std::strlen(pattern));
    return hit ? int32_t(static_cast<const char*>(hit) - text) : -1;
}

int32_t CCharString::FindLast(char character, int32_t from) const
{
    const int32_t length = GetLength();
    const char* text = GetString();
    if (from < 0 || from > length)
        from = length;
    for (int32_t i = from; i >= 0; --i)
        if (text[i] == character)
            return i;
    return -1;
}

int32_t CCharString::CountOccurrences(const char* pattern) const
{
    return CoreUtilities::CountOccurrences(GetString(), pattern);
}

bool CCharString::ToInt(int& value, int base) const
{
    return CoreUtilities::ParseInt(GetString(), value, base) > 0;
}

bool CCharString::ToDouble(double& value) const
{
    if (!m_data.data)
        return false;
    return CoreUtilities::ParseDouble(GetString(), value) > 0;
}

void IntToString(int value, CCharString& out, bool allowShrink, bool /*fixed*/)
{
    // Precision and fixed notation do not touch an int's digits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    out.Assign(digits, allowShrink);
}

} // namespace Velk::Core
