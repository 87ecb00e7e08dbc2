#pragma once

#include <cstddef>
#include <cstdint>

#include "core/serialization/DataRecord.h"
#include "core/serialization/IDataHolder.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/LittleEndian.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Serialization {

class CMemDataObject;
class CDataRecordView;

// Type codes of a value: one byte in the binary form, a name in the named form.
enum EDataType : int
{
    kDataTypeNone = 0,
    kDataTypeObject = 1,
    kDataTypeBool = 2,
    kDataTypeInt32 = 3,
    kDataTypeFloat32 = 4,
    kDataTypeFloat64 = 5,
    kDataTypeString = 6,
    kDataTypeBytes = 7,
    kDataTypeInt64 = 8,
};

// The nine type names ("None" ... "Int64"), indexed by type code.
const char* const* GetDataTypeNames();
constexpr int kDataTypeCount = 9;

// One typed value: the cell of a memory data object.
class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ISerializable
{
public:
    static constexpr const char* kClassId = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";

    explicit CDataBuffer(const Velk::Containers::IConstNamedAttributes* context = nullptr) : m_context(context) {}
    ~CDataBuffer() override;
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    virtual bool GetBytesInto(void* buffer, unsigned* size) const;
    virtual bool IsEqualBytes(const void* data, unsigned size) const;
    virtual bool IsEqualString(const char* text) const;
    virtual bool IsEqualDouble(const double& value) const;
    virtual bool IsEqualFloat(const float& value) const;
    virtual bool IsEqualInt64(const int64_t& value) const;
    virtual bool IsEqualInt(const int& value) const;
    virtual bool IsEqualBool(const bool& value) const;
    virtual const char* GetClassId() const;
    virtual bool WriteTo(IWriteDataStream& stream, const char* name) const;

    // IReadDataHolder
    bool IsIncremental() const override;
    bool GetObject(IDeSerialize& object) const override;
    bool GetBytes(void** data, unsigned* size) const override;
    bool GetBytes(void** data, int* size) const override;
    bool GetString(char** text) const override;
    bool GetDouble(double& value) const override;
    bool GetFloat(float& value) const override;
    bool GetInt64(int64_t& value) const override;
    bool GetInt(int& value) const override;
    bool GetBool(bool& value) const override;
    const Velk::Containers::IConstNamedAttributes* GetContext() const override;

    // IWriteDataHolder
    bool SetObject(const ISerialize& object) override;
    bool SetBytes(const void* data, unsigned size) override;
    bool SetString(const char* text) override;
    bool SetDouble(const double& value) override;
    bool SetFloat(const float& value) override;
    bool SetInt64(const int64_t& value) override;
    bool SetInt(const int& value) override;
    bool SetBool(const bool& value) override;

    // Named form: "type" + "value".
    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

    // Binary value record.
    uint64_t GetBinarySize() const;
    bool ExportBinary(void* destination, unsigned* size) const;
    bool ImportBinary(const void* source, unsigned* size);

    void Clear();
    // Whether the value holds memory of its own (a block or a nested object) that only
    // its destructor or Clear gives back.
    bool OwnsMemory() const { return m_type == kDataTypeObject || m_storage == kStorageHeap; }
    int GetType() const { return m_type; }
    unsigned GetSize() const { return m_size; }
    // The nested object of an Object value, else null.
    CMemDataObject* GetNestedObject() const;

    // Internal forms of the binary record that carry the nesting depth of a block being read.
    bool ExportBinaryAt(uint8_t* destination, size_t capacity, size_t* written) const;
    bool ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth);

private:
    friend class CMemDataObject;

    // Where the value bytes live: values of up to 8 bytes in the buffer itself, larger
    // ones in a block of their own, or in room that the owning memory object lent.
    enum EStorage : uint8_t
    {
        kStorageNone = 0,
        kStorageInline,
        kStorageHeap,
        kStorageLent,
    };
    static constexpr unsigned kInlineSize = 8;
    static constexpr size_t kScalarRecordHeader = 9; // type, size, reserved

    bool SetNumber(int type, const void* value, unsigned size);
    CDataRecordView View() const;
    bool WriteValue(IWriteDataStream& stream, const char* name, bool asNestedSerializable) const;
    // Room for size value bytes: inline when they fit, else a new block.
    void* Reserve(unsigned size);
    // Bytes of the binary record of a value that is not an Object.
    size_t GetScalarRecordSize() const { return kScalarRecordHeader + (m_data ? m_size : 0); }
    // Writes that record; the destination holds GetScalarRecordSize bytes.
    void WriteScalarRecord(uint8_t* destination) const
    {
        const unsigned size = m_data ? m_size : 0;
        destination[0] = static_cast<uint8_t>(m_type);
        PutLE32(destination + 1, size);
        PutLE32(destination + 5, 0);
        if (size)
            CopyBytes(destination + kScalarRecordHeader, m_data, size);
    }
    // Takes the bytes of a scalar value of a fresh buffer: inline, in the lent room when
    // they fit it (the lender keeps it alive as long as the buffer holds them), else in a
    // block of their own.
    void TakeScalar(int type, const uint8_t* bytes, unsigned size, uint8_t* room, size_t roomSize)
    {
        m_type = static_cast<uint8_t>(type);
        m_size = size;
        if (size == 0)
            return;
        if (size <= kInlineSize) {
            m_storage = kStorageInline;
            m_data = &m_inline;
        } else if (room && size <= roomSize) {
            m_storage = kStorageLent;
            m_data = room;
        } else {
            m_storage = kStorageHeap;
            m_data = AllocateRecordBytes(size);
        }
        CopyBytes(m_data, bytes, size);
    }
    // Takes the bytes of a scalar value over the value the buffer holds: a block of its own
    // of the same size takes them again, any other memory it owns goes first.
    void ReplaceScalar(int type, const uint8_t* bytes, unsigned size, uint8_t* room, size_t roomSize)
    {
        if (m_storage == kStorageHeap && m_size == size) {
            m_type = static_cast<uint8_t>(type);
            CopyBytes(m_data, bytes, size);
            return;
        }
        if (OwnsMemory())
            Clear();
        m_storage = kStorageNone;
        m_data = nullptr;
        TakeScalar(type, bytes, size, room, roomSize);
    }
    // The binary record read with optional room for its bytes (as TakeScalar); a nested
    // object takes its entries from the arena of arenaOwner when one is given.
    bool ImportRecord(const uint8_t* source, size_t available, size_t* consumed, int depth, uint8_t* room,
                      size_t roomSize, CMemDataObject* arenaOwner);

    // A type code below kDataTypeCount; as a byte it keeps the cell at 64 bytes, and each
    // value of a memory object a size class smaller.
    bool m_incremental = false;
    uint8_t m_storage = kStorageNone;
    uint8_t m_type = kDataTypeNone;
    unsigned m_size = 0;
    void* m_data = nullptr;
    const Velk::Containers::IConstNamedAttributes* m_context = nullptr;
    uint64_t m_inline = 0;
};

} // namespace Velk::Serialization
