#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>

#include "core/serialization/CDataBuffer.h"
#include "core/serialization/CMemDataEntries.h"
#include "core/serialization/IReadWriteDataStream.h"
#include "core/serialization/TCellDataReader.h"

namespace Velk::Serialization {

// In-memory data stream: a map from names to typed values, with the "VkMm" binary form.
class CMemDataObject : public virtual IReadWriteDataStream,
                       public TCellDataReader<CDataBuffer>,
                       public virtual ISerializable
{
public:
    // Nesting depth of objects accepted from a binary block; deeper blocks are refused
    // so that a block from a peer cannot exhaust the stack. Stored formula trees take
    // two or three levels per operator, so the limit leaves room for long formulas.
    static constexpr int kMaxBinaryDepth = 1024;

    class CMemDataSerializer;
    class CMemDataDeSerializer;
    // Names to value cells; iterating gives {name, cell} pairs in the order the names
    // were first written (or read from a block), which is the order of the block.
    using Map = CMemDataEntries;

    explicit CMemDataObject(const Velk::Containers::IConstNamedAttributes* context = nullptr);
    CMemDataObject(const CMemDataObject& other);
    CMemDataObject& operator=(const CMemDataObject&) = delete;
    ~CMemDataObject() override;

    virtual bool Has(const char* name) const;
    virtual bool Remove(const char* name);
    virtual void Clear();

    // IReadDataStream (the typed reads come from TCellDataReader)
    bool IsIncremental() const override;
    const Velk::Containers::IConstNamedAttributes* GetContext() const override;

    // IWriteDataStream
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteBytes(const char* name, const void* data, unsigned size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

    // Named form: "ids" (sorted names) and "data" (one "type"/"value" object per name).
    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

    // "VkMm" block. The size is exact; ExportBinary needs a destination of at least that
    // size. ImportBinary takes the bytes available in *size and returns the bytes consumed
    // (0 on failure).
    uint64_t GetBinarySize() const;
    bool ExportBinary(void* destination, unsigned* size) const;
    bool ImportBinary(const void* source, unsigned* size);

    // Internal forms carrying the nesting depth of the block being read.
    bool ExportBinaryAt(uint8_t* destination, size_t capacity, size_t* written) const;
    bool ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth);

    size_t GetCount() const { return m_map.size(); }
    const CDataBuffer* Find(const char* name) const;
    const Map& GetMap() const { return m_map; }

protected:
    const CDataBuffer* FindCell(const char* name) const override { return Find(name); }

private:
    friend class CDataBuffer;

    // Reads a value under a name with read (a function of a CDataBuffer&) and stores it
    // unless the name is null, empty or already present.
    template <class Read>
    bool AddRead(const char* name, Read&& read);
    template <class Setter>
    bool WriteWith(const char* name, Setter&& setter);

    // Every change of the map or of a cell forgets the size of the block.
    void Changed() { m_sizeKnown.store(false, std::memory_order_relaxed); }

    bool m_incremental = false;
    // From the last walk of GetBinarySize while nothing changed: the size of the block
    // without the contents of nested objects (low half) and the first position holding
    // one (high half; their contents can change on their own), when both fit. Atomic:
    // readers of a shared object may walk at once and store the same values.
    mutable std::atomic<bool> m_sizeKnown {false};
    mutable std::atomic<uint64_t> m_ownSize {0};
    Map m_map;
    const Velk::Containers::IConstNamedAttributes* m_context = nullptr;
};

// Writes every entry of a memory data object flat into another stream.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
    explicit CMemDataObjectWriter(const CMemDataObject* object) : m_object(object) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const CMemDataObject* m_object;
};

class CMemDataObject::CMemDataSerializer : public virtual ISerialize
{
public:
    explicit CMemDataSerializer(const CMemDataObject& object) : m_object(object) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const CMemDataObject& m_object;
};

class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize
{
public:
    CMemDataDeSerializer(CMemDataObject& object, const std::list<const char*>& names)
        : m_object(object), m_names(names) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    CMemDataObject& m_object;
    const std::list<const char*>& m_names;
};

} // namespace Velk::Serialization
