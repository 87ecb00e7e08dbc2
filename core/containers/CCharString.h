#pragma once

#include "core/containers/TDynamicVector.h"

#include <cstdarg>
#include <cstdint>

namespace Velk::Core {

// The framework's string: UTF-8 bytes in a char vector whose count includes
// the terminating NUL. Count 0 (nothing stored) and count 1 (the empty text)
// both read as "".
class CCharString
{
public:
    using Storage = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier<char>>;

    CCharString(const char* text = nullptr);
    CCharString(const char* text, bool adopt);
    CCharString(const CCharString& other);
    CCharString(CCharString&& other) noexcept;
    ~CCharString() = default;

    CCharString& operator=(const CCharString& other);
    CCharString& operator=(CCharString&& other) noexcept;
    CCharString& operator=(const char* text);

    // Reading
    const char* GetString() const;
    operator const char*() const { return GetString(); }
    char* GetBuffer() { return m_data.data; }
    const char* GetBuffer() const { return m_data.data; }
    int32_t GetLength() const { return m_data.count > 0 ? m_data.count - 1 : 0; }
    int32_t GetCount() const { return m_data.count; }
    int32_t GetCapacity() const { return m_data.capacity; }
    bool IsEmpty() const { return m_data.count == 0 || m_data.data[0] == '\0'; }
    const char* GetStringFrom(int32_t index) const;
    char* CreateCopy() const;
    char* Detach();

    // Comparison (on GetString, so both empty forms are equal)
    bool operator==(const CCharString& other) const;
    bool operator!=(const CCharString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const CCharString& other) const;

    // Whole assignment
    void Assign(const CCharString& source, bool allowShrink);
    void Assign(const char* source, bool allowShrink);
    void AssignLeft(const CCharString& source, int32_t n, bool allowShrink);
    void Adopt(char* buffer);
    void Reserve(int32_t n, bool allowShrink);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    // In-place changes
    void Append(const CCharString& other, bool allowShrink = false);
    void Append(const char* text, bool allowShrink = false);
    void Append(const char* bytes, int32_t n, bool allowShrink);
    void Insert(const char* text, int32_t position);
    int32_t Replace(const char* pattern, const char* replacement);
    void Truncate(int32_t position, bool allowShrink = false);
    void Clear(bool allowShrink = false);
    void MakeLower();

    void SubString(int32_t start, int32_t end, CCharString& out) const;

    // Searching
    int32_t Find(char character, int32_t from = 0) const;
    int32_t Find(const char* pattern, int32_t from = 0) const;
    int32_t FindLast(char character, int32_t from = -1) const;
    int32_t CountOccurrences(const char* pattern) const;

    // Conversion (always in the "C" conventions)
    bool ToInt(int& value, int base = 10) const;
    bool ToDouble(double& value) const;

    const Storage& GetStorage() const { return m_data; }

private:
    void AssignText(const char* text, int32_t length, bool allowShrink);

    Storage m_data;
};

inline bool operator==(const char* text, const CCharString& s) { return s == text; }
inline bool operator!=(const char* text, const CCharString& s) { return !(s == text); }

// Writes an int as plain decimal text in the "C" conventions; out keeps its
// text when the conversion fails.
void IntToString(int value, CCharString& out, bool allowShrink = false, bool fixed = false);

} // namespace Velk::Core
