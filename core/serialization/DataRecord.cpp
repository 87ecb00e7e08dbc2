#include "core/serialization/DataRecord.h"

#include <cstring>

#include "core/serialization/CDataBuffer.h"

namespace Velk::Serialization {

uint8_t* AllocateRecordBytes(size_t n) { return new uint8_t[n ? n : 1]; }

void FreeRecordBytes(void* p) { delete[] static_cast<uint8_t*>(p); }

bool CopyRecordString(const char* text, void** data, unsigned* size)
{
    *data = nullptr;
    *size = 0;
    if (!text)
        return true;
    const size_t n = std::strlen(text) + 1;
    if (n > std::numeric_limits<unsigned>::max())
        return false;
    *data = AllocateRecordBytes(n);
    std::memcpy(*data, text, n);
    *size = static_cast<unsigned>(n);
    return true;
}

// ---- typed reads ----

bool CDataRecordView::GetNumber(int type, void* value, unsigned size) const
{
    if (m_type != type || m_size != size || !m_data)
        return false;
    std::memcpy(value, m_data, size);
    return true;
}

bool CDataRecordView::GetInt(int& value) const
{
    int32_t v;
    if (!GetNumber(kDataTypeInt32, &v, 4))
        return false;
    value = v;
    return true;
}

bool CDataRecordView::GetFloat(float& value) const { return GetNumber(kDataTypeFloat32, &value, 4); }
bool CDataRecordView::GetDouble(double& value) const { return GetNumber(kDataTypeFloat64, &value, 8); }
bool CDataRecordView::GetInt64(int64_t& value) const { return GetNumber(kDataTypeInt64, &value, 8); }

bool CDataRecordView::GetBool(bool& value) const
{
    uint8_t v;
    if (!GetNumber(kDataTypeBool, &v, 1))
        return false;
    value = v != 0; // a byte from a foreign block may hold any value
    return true;
}

bool CDataRecordView::GetString(char** text) const
{
    if (m_type != kDataTypeString || !text)
        return false;
    if (m_size == 0 || !m_data) {
        *text = nullptr;
        return true;
    }
    char* copy = new char[m_size];
    std::memcpy(copy, m_data, m_size);
    *text = copy;
    return true;
}

bool CDataRecordView::GetBytes(void** data, unsigned* size) const
{
    if (m_type != kDataTypeBytes || !data || !size)
        return false;
    if (m_size == 0 || !m_data) {
        *data = nullptr;
        *size = 0;
        return true;
    }
    uint8_t* copy = AllocateRecordBytes(m_size);
    std::memcpy(copy, m_data, m_size);
    *data = copy;
    *size = m_size;
    return true;
}

bool CDataRecordView::GetBytes(void** data, int* size) const
{
    unsigned n = 0;
    if (!GetBytes(data, &n))
        return false;
    if (size)
        *size = static_cast<int>(n);
    return true;
}

bool CDataRecordView::GetBytesInto(void* buffer, unsigned* size) const
{
    if (m_type != kDataTypeBytes || !size)
        return false;
    if (!buffer) {
        *size = m_size;
        return true;
    }
    if (m_size == 0 || !m_data) {
        *size = 0;
        return true;
    }
    if (*size < m_size) {
        *size = m_size;
        return false;
    }
    std::memcpy(buffer, m_data, m_size);
    *size = m_size;
    return true;
}

// ---- comparisons ----

bool CDataRecordView::IsEqualInt(const int& value) const
{
    int v;
    return GetInt(v) && v == value;
}

bool CDataRecordView::IsEqualInt64(const int64_t& value) const
{
    int64_t v;
    return GetInt64(v) && v == value;
}

bool CDataRecordView::IsEqualBool(const bool& value) const
{
    // The stored byte itself: a foreign block may hold a byte other than 0 or 1.
    uint8_t v;
    return GetNumber(kDataTypeBool, &v, 1) && v == (value ? 1 : 0);
}

bool CDataRecordView::IsEqualFloat(const float& value) const
{
    float v;
    return GetFloat(v) && v == value;
}

bool CDataRecordView::IsEqualDouble(const double& value) const
{
    double v;
    return GetDouble(v) && v == value;
}

bool CDataRecordView::IsEqualString(const char* text) const
{
    if (m_type != kDataTypeString)
        return false;
    if (!text)
        return m_data == nullptr;
    if (m_size == 0 || !m_data)
        return false;
    // Stored strings always end with their NUL (setters and the binary reader ensure it).
    return std::strcmp(static_cast<const char*>(m_data), text) == 0;
}

bool CDataRecordView::IsEqualBytes(const void* data, unsigned size) const
{
    if (m_type != kDataTypeBytes)
        return false;
    if (!data)
        return m_data == nullptr || m_size == 0;
    if (size != m_size)
        return false;
    if (size == 0)
        return true;
    return m_data && std::memcmp(m_data, data, size) == 0;
}

} // namespace Velk::Serialization
