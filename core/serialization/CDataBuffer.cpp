#include "core/serialization/CDataBuffer.h"

#include <cstring>
#include <limits>

#include "core/serialization/AttributeIsOneOf.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/LittleEndian.h"

namespace Velk::Serialization {

namespace {

uint8_t* AllocateBytes(size_t n) { return new uint8_t[n ? n : 1]; }
void FreeBytes(void* p) { delete[] static_cast<uint8_t*>(p); }

constexpr size_t kRecordHeader = 9; // type, size, reserved

} // namespace

const char* const* GetDataTypeNames()
{
    // Built once, on first use; the initialisation of a function-local static is thread-safe.
    static const char* const names[kDataTypeCount] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                                      "Float64", "String", "Bytes", "Int64"};
    return names;
}

CDataBuffer::CDataBuffer(const Velk::Containers::IConstNamedAttributes* context) : m_context(context) {}

CDataBuffer::~CDataBuffer() { Clear(); }

void CDataBuffer::Clear()
{
    if (m_type == kDataTypeObject)
        delete static_cast<CMemDataObject*>(m_data);
    else
        FreeBytes(m_data);
    m_data = nullptr;
    m_size = 0;
    m_type = kDataTypeNone;
}

CMemDataObject* CDataBuffer::GetNestedObject() const
{
    return m_type == kDataTypeObject ? static_cast<CMemDataObject*>(m_data) : nullptr;
}

// ---- setters ----

bool CDataBuffer::SetNumber(int type, const void* value, unsigned size)
{
    if (!(m_type == type && m_size == size && m_data))
        Clear();
    m_size = size;
    if (!m_data)
        m_data = AllocateBytes(size);
    std::memcpy(m_data, value, size);
    m_type = type;
    return true;
}

bool CDataBuffer::SetInt(const int& value)
{
    const int32_t v = value;
    return SetNumber(kDataTypeInt32, &v, 4);
}

bool CDataBuffer::SetFloat(const float& value) { return SetNumber(kDataTypeFloat32, &value, 4); }
bool CDataBuffer::SetDouble(const double& value) { return SetNumber(kDataTypeFloat64, &value, 8); }

bool CDataBuffer::SetInt64(const int64_t& value) { return SetNumber(kDataTypeInt64, &value, 8); }

bool CDataBuffer::SetBool(const bool& value)
{
    const uint8_t v = value ? 1 : 0;
    return SetNumber(kDataTypeBool, &v, 1);
}

bool CDataBuffer::SetString(const char* text)
{
    Clear();
    if (text) {
        const size_t n = std::strlen(text) + 1;
        if (n > std::numeric_limits<unsigned>::max())
            return false;
        m_data = AllocateBytes(n);
        std::memcpy(m_data, text, n);
        m_size = static_cast<unsigned>(n);
    }
    m_type = kDataTypeString;
    return true;
}

bool CDataBuffer::SetBytes(const void* data, unsigned size)
{
    if (!data)
        size = 0; // nothing to copy from
    if (!(m_type == kDataTypeBytes && m_size == size))
        Clear();
    if (size > 0) {
        if (!m_data)
            m_data = AllocateBytes(size);
        std::memcpy(m_data, data, size);
    }
    m_size = size;
    m_type = kDataTypeBytes;
    return true;
}

bool CDataBuffer::SetObject(const ISerialize& object)
{
    CMemDataObject* nested = GetNestedObject();
    if (!nested) {
        Clear();
        nested = new CMemDataObject(m_context);
        m_data = nested;
        m_type = kDataTypeObject;
    }
    object.SerializeTo(*nested);
    return true;
}

// ---- getters ----

bool CDataBuffer::GetNumber(int type, void* value, unsigned size) const
{
    if (m_type != type || m_size != size || !m_data)
        return false;
    std::memcpy(value, m_data, size);
    return true;
}

bool CDataBuffer::GetInt(int& value) const
{
    int32_t v;
    if (!GetNumber(kDataTypeInt32, &v, 4))
        return false;
    value = v;
    return true;
}

bool CDataBuffer::GetFloat(float& value) const { return GetNumber(kDataTypeFloat32, &value, 4); }
bool CDataBuffer::GetDouble(double& value) const { return GetNumber(kDataTypeFloat64, &value, 8); }
bool CDataBuffer::GetInt64(int64_t& value) const { return GetNumber(kDataTypeInt64, &value, 8); }

bool CDataBuffer::GetBool(bool& value) const
{
    uint8_t v;
    if (!GetNumber(kDataTypeBool, &v, 1))
        return false;
    value = v != 0; // a byte from a foreign block may hold any value
    return true;
}

bool CDataBuffer::GetString(char** text) const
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

bool CDataBuffer::GetBytes(void** data, unsigned* size) const
{
    if (m_type != kDataTypeBytes || !data || !size)
        return false;
    if (m_size == 0 || !m_data) {
        *data = nullptr;
        *size = 0;
        return true;
    }
    uint8_t* copy = AllocateBytes(m_size);
    std::memcpy(copy, m_data, m_size);
    *data = copy;
    *size = m_size;
    return true;
}

bool CDataBuffer::GetBytes(void** data, int* size) const
{
    unsigned n = 0;
    if (!GetBytes(data, &n))
        return false;
    if (size)
        *size = static_cast<int>(n);
    return true;
}

bool CDataBuffer::GetBytesInto(void* buffer, unsigned* size) const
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

bool CDataBuffer::GetObject(IDeSerialize& object) const
{
    CMemDataObject* nested = GetNestedObject();
    return nested ? object.DeSerializeFrom(*nested) : false;
}

bool CDataBuffer::IsIncremental() const { return m_incremental; }

const Velk::Containers::IConstNamedAttributes* CDataBuffer::GetContext() const { return m_context; }

// ---- comparisons ----

bool CDataBuffer::IsEqualNumber(int type, const void* value, unsigned size) const
{
    return m_type == type && m_size == size && m_data && std::memcmp(m_data, value, size) == 0;
}

bool CDataBuffer::IsEqualInt(const int& value) const
{
    const int32_t v = value;
    return IsEqualNumber(kDataTypeInt32, &v, 4);
}

bool CDataBuffer::IsEqualInt64(const int64_t& value) const { return IsEqualNumber(kDataTypeInt64, &value, 8); }

bool CDataBuffer::IsEqualBool(const bool& value) const
{
    const uint8_t v = value ? 1 : 0;
    return IsEqualNumber(kDataTypeBool, &v, 1);
}

bool CDataBuffer::IsEqualFloat(const float& value) const
{
    float v;
    return GetNumber(kDataTypeFloat32, &v, 4) && v == value;
}

bool CDataBuffer::IsEqualDouble(const double& value) const
{
    double v;
    return GetNumber(kDataTypeFloat64, &v, 8) && v == value;
}

bool CDataBuffer::IsEqualString(const char* text) const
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

bool CDataBuffer::IsEqualBytes(const void* data, unsigned size) const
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

const char* CDataBuffer::GetClassId() const { return kClassId; }

// ---- writing into streams ----

bool CDataBuffer::WriteValue(IWriteDataStream& stream, const char* name, bool named) const
{
    switch (m_type) {
    case kDataTypeBool: {
        bool v;
        return GetBool(v) && stream.WriteBool(name, v);
    }
    case kDataTypeInt32: {
        int v;
        return GetInt(v) && stream.WriteInt(name, v);
    }
    case kDataTypeFloat32: {
        float v;
        return GetFloat(v) && stream.WriteFloat(name, v);
    }
    case kDataTypeFloat64: {
        double v;
        return GetDouble(v) && stream.WriteDouble(name, v);
    }
    case kDataTypeInt64: {
        int64_t v;
        return GetInt64(v) && stream.WriteInt64(name, v);
    }
    case kDataTypeString:
        if (!named && !m_data)
            return false;
        return stream.WriteString(name, static_cast<const char*>(m_data));
    case kDataTypeBytes:
        return stream.WriteBytes(name, m_data, m_data ? m_size : 0);
    case kDataTypeObject: {
        const CMemDataObject* nested = GetNestedObject();
        if (!nested)
            return false;
        if (named)
            return stream.WriteObject(name, static_cast<const ISerialize&>(*nested));
        const CMemDataObjectWriter writer(nested);
        return stream.WriteObject(name, writer);
    }
    default:
        return false;
    }
}

bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
    return WriteValue(stream, name, false);
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const
{
    if (m_type < 0 || m_type >= kDataTypeCount)
        return false;
    const bool typeOk = stream.WriteString("type", GetDataTypeNames()[m_type]);
    if (m_type == kDataTypeNone)
        return false; // no "value" to write
    const bool valueOk = WriteValue(stream, "value", true);
    return typeOk && valueOk;
}

bool CDataBuffer::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    int type = kDataTypeNone;
    const bool typeRead = Velk::Containers::AttributeIsOneOf(stream, "type", type, kDataTypeCount, GetDataTypeNames());
    if (!typeRead) {
        if (!incremental)
            return false;
        type = m_type;
    }

    switch (type) {
    case kDataTypeNone:
        Clear();
        return true;
    case kDataTypeObject: {
        CMemDataObject* nested = GetNestedObject();
        const bool existed = nested != nullptr;
        if (!existed) {
            Clear();
            nested = new CMemDataObject(m_context);
            m_data = nested;
            m_type = kDataTypeObject;
        }
        if (stream.ReadObject("value", *nested))
            return typeRead;
        if (incremental && existed)
            return typeRead;
        Clear();
        return false;
    }
    case kDataTypeString: {
        char* text = nullptr;
        if (stream.ReadString("value", &text)) {
            SetString(text);
            delete[] text;
            return typeRead;
        }
        break;
    }
    case kDataTypeBytes: {
        void* data = nullptr;
        unsigned size = 0;
        if (stream.ReadBytes("value", &data, &size)) {
            Clear();
            if (data && size > 0) {
                m_data = data;
                m_size = size;
            } else {
                FreeBytes(data);
            }
            m_type = kDataTypeBytes;
            return typeRead;
        }
        break;
    }
    case kDataTypeBool: {
        bool v;
        if (stream.ReadBool("value", v))
            return SetBool(v);
        break;
    }
    case kDataTypeInt32: {
        int v;
        if (stream.ReadInt("value", v))
            return SetInt(v);
        break;
    }
    case kDataTypeFloat32: {
        float v;
        if (stream.ReadFloat("value", v))
            return SetFloat(v);
        break;
    }
    case kDataTypeFloat64: {
        double v;
        if (stream.ReadDouble("value", v))
            return SetDouble(v);
        break;
    }
    case kDataTypeInt64: {
        int64_t v;
        if (stream.ReadInt64("value", v))
            return SetInt64(v);
        break;
    }
    default:
        return false;
    }

    // The value could not be read.
    if (incremental && m_type == type)
        return (type == kDataTypeString || type == kDataTypeBytes) ? typeRead : false;
    Clear();
    return false;
}

// ---- binary record ----

uint64_t CDataBuffer::GetBinarySize() const
{
    if (m_type == kDataTypeObject) {
        const CMemDataObject* nested = GetNestedObject();
        return 1 + (nested ? nested->GetBinarySize() : 0);
    }
    return kRecordHeader + m_size;
}

bool CDataBuffer::ExportBinaryAt(uint8_t* destination, size_t capacity, size_t* written) const
{
    *written = 0;
    if (capacity < 1)
        return false;
    destination[0] = static_cast<uint8_t>(m_type);
    if (m_type == kDataTypeObject) {
        const CMemDataObject* nested = GetNestedObject();
        *written = 1;
        if (!nested)
            return true; // an Object without content is its type byte alone
        size_t nestedWritten = 0;
        const bool ok = nested->ExportBinaryAt(destination + 1, capacity - 1, &nestedWritten);
        *written = 1 + nestedWritten;
        return ok;
    }
    const unsigned size = m_data ? m_size : 0;
    if (capacity - 1 < kRecordHeader - 1 || capacity - kRecordHeader < size)
        return false;
    PutLE32(destination + 1, size);
    PutLE32(destination + 5, 0);
    if (size)
        std::memcpy(destination + kRecordHeader, m_data, size);
    *written = kRecordHeader + size;
    return true;
}

bool CDataBuffer::ExportBinary(void* destination, unsigned* size) const
{
    if (!destination || !size)
        return false;
    const uint64_t total = GetBinarySize();
    if (total > std::numeric_limits<unsigned>::max()) {
        *size = 0;
        return false;
    }
    size_t written = 0;
    const bool ok = ExportBinaryAt(static_cast<uint8_t*>(destination), static_cast<size_t>(total), &written);
    *size = static_cast<unsigned>(written);
    return ok;
}

bool CDataBuffer::ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth)
{
    Clear();
    *consumed = 0;
    if (!source || available < 1 || source[0] >= kDataTypeCount)
        return false;
    const int type = source[0];
    m_type = type;
    if (available == 1) {
        *consumed = 1;
        return true;
    }
    if (type == kDataTypeObject) {
        if (depth >= CMemDataObject::kMaxBinaryDepth)
            return false; // nested too deep for a block we accept
        CMemDataObject* nested = new CMemDataObject(nullptr);
        m_data = nested;
        size_t nestedConsumed = 0;
        const bool ok = nested->ImportBinaryAt(source + 1, available - 1, &nestedConsumed, depth + 1);
        *consumed = 1 + nestedConsumed;
        return ok;
    }
    if (available < kRecordHeader)
        return false;
    const uint32_t size = GetLE32(source + 1);
    if (size > available - kRecordHeader)
        return false;
    const uint8_t* bytes = source + kRecordHeader;
    // A string's bytes must end with its NUL, or readers would run past them.
    if (type == kDataTypeString && size > 0 && bytes[size - 1] != 0)
        return false;
    if (size > 0) {
        m_data = AllocateBytes(size);
        std::memcpy(m_data, bytes, size);
    }
    m_size = size;
    *consumed = kRecordHeader + size;
    return true;
}

bool CDataBuffer::ImportBinary(const void* source, unsigned* size)
{
    if (!size)
        return false;
    size_t consumed = 0;
    const bool ok = ImportBinaryAt(static_cast<const uint8_t*>(source), *size, &consumed, 0);
    *size = static_cast<unsigned>(consumed);
    return ok;
}

} // namespace Velk::Serialization

#include "core/runtime/TStaticFactory.h"

// Creatable through the registry under its class id, used as interface id too.
VELK_REGISTER_CLASS(Velk::Serialization::CDataBuffer, Velk::Serialization::CDataBuffer);
