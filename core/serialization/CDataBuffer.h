#pragma once

#include <cstddef>
#include <cstdint>

#include "core/serialization/IDataHolder.h"
#include "core/serialization/IWriteDataStream.h"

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

    explicit CDataBuffer(const Velk::Containers::IConstNamedAttributes* context = nullptr);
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
    int GetType() const { return m_type; }
    unsigned GetSize() const { return m_size; }
    // The nested object of an Object value, else null.
    CMemDataObject* GetNestedObject() const;

    // Internal forms of the binary record that carry the nesting depth of a block being read.
    bool ExportBinaryAt(uint8_t* destination, size_t capacity, size_t* written) const;
    bool ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth);

private:
    bool SetNumber(int type, const void* value, unsigned size);
    CDataRecordView View() const;
    bool WriteValue(IWriteDataStream& stream, const char* name, bool asNestedSerializable) const;

    bool m_incremental = false;
    unsigned m_size = 0;
    int m_type = kDataTypeNone;
    void* m_data = nullptr;
    const Velk::Containers::IConstNamedAttributes* m_context = nullptr;
};

} // namespace Velk::Serialization
