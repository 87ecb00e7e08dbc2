#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Velk::Serialization {

// Copies n bytes; short copies (names, numbers) without a call, reading and writing only
// within the n bytes.
inline void CopyBytes(void* destination, const void* source, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
    } else {
        std::memcpy(d, s, n);
    }
}

// Whether n bytes are equal; short runs (names) without a call, reading only within the
// n bytes.
inline bool SameBytes(const void* a, const void* b, size_t n)
{
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    if (n >= 8 && n <= 16) {
        uint64_t x0, x1, y0, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&x1, x + n - 8, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&y1, y + n - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (n >= 4 && n < 8) {
        uint32_t x0, x1, y0, y1;
        std::memcpy(&x0, x, 4);
        std::memcpy(&x1, x + n - 4, 4);
        std::memcpy(&y0, y, 4);
        std::memcpy(&y1, y + n - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    return std::memcmp(x, y, n) == 0;
}

// Storage shared by the value cells of the memory data objects: byte arrays of at least
// one byte, so that an empty value still owns a distinct block.
uint8_t* AllocateRecordBytes(size_t n);
void FreeRecordBytes(void* p);

// Copies text with its NUL into a new block; false, with nothing allocated, when the text
// is too long for a record. A null text gives a null block of size 0.
bool CopyRecordString(const char* text, void** data, unsigned* size);

// Read-only view of one typed value (type code, bytes, size): the typed reads and
// comparisons of a value cell, whatever owns the bytes.
class CDataRecordView
{
public:
    CDataRecordView(int type, const void* data, unsigned size) : m_type(type), m_data(data), m_size(size) {}

    // Copies the value when it has the given type and size.
    bool GetNumber(int type, void* value, unsigned size) const;
    bool GetInt(int& value) const;
    bool GetFloat(float& value) const;
    bool GetDouble(double& value) const;
    bool GetInt64(int64_t& value) const;
    bool GetBool(bool& value) const;
    // New copies (array new; the caller deletes them); null for an empty value.
    bool GetString(char** text) const;
    bool GetBytes(void** data, unsigned* size) const;
    bool GetBytes(void** data, int* size) const;
    // Copies into the caller's buffer; a null buffer asks for the size.
    bool GetBytesInto(void* buffer, unsigned* size) const;

    bool IsEqualInt(const int& value) const;
    bool IsEqualInt64(const int64_t& value) const;
    bool IsEqualBool(const bool& value) const;
    bool IsEqualFloat(const float& value) const;
    bool IsEqualDouble(const double& value) const;
    bool IsEqualString(const char* text) const;
    bool IsEqualBytes(const void* data, unsigned size) const;

private:
    int m_type;
    const void* m_data;
    unsigned m_size;
};

// The whole-block form of a binary export into a destination of at least the item's
// GetBinarySize: one pass, refusing a block too large for an unsigned size.
template <class T>
bool ExportWholeBinary(const T& item, void* destination, unsigned* size)
{
    if (!destination || !size)
        return false;
    size_t written = 0;
    // The block is written while it fits an unsigned size; a larger one stops there,
    // within the destination, and is refused.
    const bool ok = item.ExportBinaryAt(static_cast<uint8_t*>(destination), std::numeric_limits<unsigned>::max(),
                                        &written);
    *size = static_cast<unsigned>(written);
    return ok;
}

} // namespace Velk::Serialization
