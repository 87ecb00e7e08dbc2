#include "core/serialization/CDataBuffer.h"

#include <cstring>
#include <limits>

#include "core/serialization/AttributeIsOneOf.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/DataRecord.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/LittleEndian.h"

namespace Velk::Serialization {

namespace {

constexpr size_t kRecordHeader = 9; // type, size, reserved

} // namespace

const char* const* GetDataTypeNames()
{
    // Built once, on first use; the initialisation of a function-local static is thread-safe.
    static const char* const names[kDataTypeCount] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                                      "Float64", "String", "Bytes", "Int64"};
    return names;
}

CDataBuffer::~CDataBuffer() { Clear(); }

void CDataBuffer::Clear()
{
    if (m_type == kDataTypeObject)
        delete static_cast<CMemDataObject*>(m_data);
    else if (m_storage == kStorageHeap)
        FreeRecordBytes(m_data);
    m_data = nullptr;
    m_storage = kStorageNone;
    m_size = 0;
    m_type = kDataTypeNone;
}

void* CDataBuffer::Reserve(unsigned size)
{
    if (size <= kInlineSize) {
        m_storage = kStorageInline;
        return &m_inline;
    }
    m_storage = kStorageHeap;
    return AllocateRecordBytes(size);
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
        m_data = Reserve(size);
    std::memcpy(m_data, value, size);
    m_type = static_cast<uint8_t>(type);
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
        m_data = Reserve(unsigned(n));
        std::memcpy(m_data, text, n);
        m_size = unsigned(n);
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
            m_data = Reserve(size);
        std::memmove(m_data, data, size);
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
    // A failed write is reported; what the object did write stays.
    return object.SerializeTo(*nested);
}

// ---- getters ----

CDataRecordView CDataBuffer::View() const { return CDataRecordView(m_type, m_data, m_size); }

bool CDataBuffer::GetInt(int& value) const { return View().GetInt(value); }
bool CDataBuffer::GetFloat(float& value) const { return View().GetFloat(value); }
bool CDataBuffer::GetDouble(double& value) const { return View().GetDouble(value); }
bool CDataBuffer::GetInt64(int64_t& value) const { return View().GetInt64(value); }
bool CDataBuffer::GetBool(bool& value) const { return View().GetBool(value); }
bool CDataBuffer::GetString(char** text) const { return View().GetString(text); }
bool CDataBuffer::GetBytes(void** data, unsigned* size) const { return View().GetBytes(data, size); }
bool CDataBuffer::GetBytes(void** data, int* size) const { return View().GetBytes(data, size); }
bool CDataBuffer::GetBytesInto(void* buffer, unsigned* size) const { return View().GetBytesInto(buffer, size); }

bool CDataBuffer::GetObject(IDeSerialize& object) const
{
    CMemDataObject* nested = GetNestedObject();
    return nested ? object.DeSerializeFrom(*nested) : false;
}

bool CDataBuffer::IsIncremental() const { return m_incremental; }

const Velk::Containers::IConstNamedAttributes* CDataBuffer::GetContext() const { return m_context; }

// ---- comparisons ----

bool CDataBuffer::IsEqualInt(const int& value) const { return View().IsEqualInt(value); }
bool CDataBuffer::IsEqualInt64(const int64_t& value) const { return View().IsEqualInt64(value); }
bool CDataBuffer::IsEqualBool(const bool& value) const { return View().IsEqualBool(value); }
bool CDataBuffer::IsEqualFloat(const float& value) const { return View().IsEqualFloat(value); }
bool CDataBuffer::IsEqualDouble(const double& value) const { return View().IsEqualDouble(value); }
bool CDataBuffer::IsEqualString(const char* text) const { return View().IsEqualString(text); }
bool CDataBuffer::IsEqualBytes(const void* data, unsigned size) const { return View().IsEqualBytes(data, size); }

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
        // A value holder writes a null string as null; a plain entry without text is refused, so a
        // copy of a memory object leaves it out rather than turning it into "".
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
    if (m_type >= kDataTypeCount)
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
                m_storage = kStorageHeap;
                m_size = size;
            } else {
                FreeRecordBytes(data);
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
        return 1 + (nested ? nested->GetBinarySize() : CMemDataObject().GetBinarySize());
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
        // An Object always carries its nested block, an empty one when it has no
        // content: a type byte alone would swallow the next entry on import.
        const CMemDataObject* nested = GetNestedObject();
        size_t nestedWritten = 0;
        const bool ok = nested ? nested->ExportBinaryAt(destination + 1, capacity - 1, &nestedWritten)
                               : CMemDataObject().ExportBinaryAt(destination + 1, capacity - 1, &nestedWritten);
        *written = 1 + nestedWritten;
        return ok;
    }
    const unsigned size = m_data ? m_size : 0;
    if (capacity - 1 < kRecordHeader - 1 || capacity - kRecordHeader < size)
        return false;
    WriteScalarRecord(destination);
    *written = kRecordHeader + size;
    return true;
}


bool CDataBuffer::ExportBinary(void* destination, unsigned* size) const
{
    return ExportWholeBinary(*this, destination, size);
}

bool CDataBuffer::ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth)
{
    return ImportRecord(source, available, consumed, depth, nullptr, 0, nullptr);
}

bool CDataBuffer::ImportRecord(const uint8_t* source, size_t available, size_t* consumed, int depth, uint8_t* room,
                               size_t roomSize, CMemDataObject* arenaOwner)
{
    // An Object read over an Object reads into the nested object it has: its entries,
    // tables and blocks serve again (ImportBinaryAt leaves it as a new one would be).
    CMemDataObject* nested = source && available > 1 && source[0] == kDataTypeObject &&
                                     depth < CMemDataObject::kMaxBinaryDepth
                                 ? GetNestedObject()
                                 : nullptr;
    if (!nested)
        Clear();
    *consumed = 0;
    if (!source || available < 1 || source[0] >= kDataTypeCount)
        return false;
    const int type = source[0];
    m_type = static_cast<uint8_t>(type);
    if (available == 1) {
        // A value cut after its type byte has no content; an Object cut there
        // has lost its nested block, which every writer stores.
        if (type == kDataTypeObject)
            return false;
        *consumed = 1;
        return true;
    }
    if (type == kDataTypeObject) {
        if (depth >= CMemDataObject::kMaxBinaryDepth)
            return false; // nested too deep for a block we accept
        if (nested) {
            nested->m_context = nullptr;
        } else {
            nested = new CMemDataObject(nullptr);
            if (arenaOwner)
                nested->m_map.ShareArena(arenaOwner->m_map);
            m_data = nested;
        }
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
    TakeScalar(type, bytes, size, room, roomSize);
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
