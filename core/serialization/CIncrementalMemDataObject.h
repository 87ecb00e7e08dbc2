#pragma once

#include <cstddef>
#include <cstdint>

#include "core/events/CEventProvider.h"
#include "core/serialization/IReadWriteDataStream.h"
#include "core/serialization/TCellDataReader.h"
#include "core/utilities/TCharKeyMap.h"

namespace Velk::Serialization {

class CIncrementalMemDataObject;
class CDataRecordView;

// The value cell of an incremental snapshot (type codes as CDataBuffer).
class CIncrementalDataBuffer
{
public:
    explicit CIncrementalDataBuffer(const Velk::Containers::IConstNamedAttributes* context = nullptr);
    virtual ~CIncrementalDataBuffer();
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;

    virtual bool GetObject(IDeSerialize& object) const;
    virtual bool GetBytes(void** data, int* size) const;
    virtual bool GetBytes(void** data, unsigned* size) const;
    virtual bool GetString(char** text) const;
    virtual bool GetDouble(double& value) const;
    virtual bool GetFloat(float& value) const;
    virtual bool GetInt64(int64_t& value) const;
    virtual bool GetInt(int& value) const;
    virtual bool GetBool(bool& value) const;
    virtual bool GetBytesInto(void* buffer, unsigned* size) const;
    // Writes object into a new nested snapshot based on the previous value's nested object;
    // *unchanged receives whether every value written was shared with that base.
    virtual bool SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool* unchanged);
    virtual bool SetBytes(const void* data, int size);
    virtual bool SetString(const char* text);
    virtual bool SetDouble(const double& value);
    virtual bool SetFloat(const float& value);
    virtual bool SetInt64(const int64_t& value);
    virtual bool SetInt(const int& value);
    virtual bool SetBool(const bool& value);
    virtual bool IsEqual(const CIncrementalDataBuffer& other) const;
    virtual bool IsEqualBytes(const void* data, unsigned size) const;
    virtual bool IsEqualString(const char* text) const;
    virtual bool IsEqualDouble(const double& value) const;
    virtual bool IsEqualFloat(const float& value) const;
    virtual bool IsEqualInt64(const int64_t& value) const;
    virtual bool IsEqualInt(const int& value) const;
    virtual bool IsEqualBool(const bool& value) const;

    int GetType() const { return m_type; }
    unsigned GetSize() const { return m_size; }
    CIncrementalMemDataObject* GetNestedObject() const;
    const Velk::Containers::IConstNamedAttributes* GetContext() const { return m_context; }
    // Takes ownership of a nested object as this buffer's Object value.
    void AdoptObject(CIncrementalMemDataObject* nested);
    void Clear();

private:
    bool SetNumber(int type, const void* value, unsigned size);
    CDataRecordView View() const;

    unsigned m_size = 0;
    int m_type = 0;
    void* m_data = nullptr;
    const Velk::Containers::IConstNamedAttributes* m_context;
};

// A reference-counted value shared by successive snapshots. Taking and releasing a
// reference notify the entry's listeners; the last release destroys the entry.
class CIncrementalDataEntry
{
public:
    explicit CIncrementalDataEntry(CIncrementalDataBuffer* buffer) : m_buffer(buffer) {}
    CIncrementalDataEntry(const CIncrementalDataEntry&) = delete;
    CIncrementalDataEntry& operator=(const CIncrementalDataEntry&) = delete;

    void AddRef();
    void Release();
    int GetRefCount() const { return m_refCount; }
    CIncrementalDataBuffer& GetBuffer() const { return *m_buffer; }
    Velk::Core::IEventProvider& GetEventProvider() { return m_events; }

private:
    ~CIncrementalDataEntry();

    Velk::Core::CEventProvider m_events;
    CIncrementalDataBuffer* m_buffer;
    int m_refCount = 1;
};

// An in-memory snapshot that shares every value equal to its base's.
class CIncrementalMemDataObject : public virtual IReadWriteDataStream, public TCellDataReader<CIncrementalDataBuffer>
{
public:
    using Map = Velk::CoreUtilities::TCharKeyMap<CIncrementalDataEntry*>;

    CIncrementalMemDataObject(const CIncrementalMemDataObject* base, bool incremental,
                              const Velk::Containers::IConstNamedAttributes* context);
    explicit CIncrementalMemDataObject(const Velk::Containers::IConstNamedAttributes* context = nullptr);
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
    ~CIncrementalMemDataObject() override;

    virtual bool Has(const char* name) const;
    virtual void Clear();
    virtual bool Remove(const char* name);

    // True while every value written was shared with the base (and the snapshot holds as
    // many values as the base, so that a value dropped since counts as a change).
    bool IsUnchanged() const;
    void ResetUnchanged() { m_unchanged = m_base != nullptr; }
    void SetBase(const CIncrementalMemDataObject* base)
    {
        m_base = base;
        m_unchanged = false;
    }
    const CIncrementalMemDataObject* GetBase() const { return m_base; }

    // The values of b that differ from a, where one is the base of the other. The result
    // becomes incremental when it leaves values out.
    static bool MakeDifference(const CIncrementalMemDataObject& a, const CIncrementalMemDataObject& b,
                               CIncrementalMemDataObject& result);

    // IReadDataStream (the typed reads come from TCellDataReader)
    bool IsIncremental() const override { return m_incremental; }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return m_context; }

    // IWriteDataStream
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteBytes(const char* name, const void* data, unsigned size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

    size_t GetCount() const { return m_map.size(); }
    const CIncrementalDataEntry* FindEntry(const char* name) const;

protected:
    const CIncrementalDataBuffer* FindCell(const char* name) const override { return Find(name); }

private:
    const CIncrementalDataBuffer* Find(const char* name) const;
    void Store(const char* name, CIncrementalDataEntry* entry);
    template <class Equal, class Setter>
    bool WriteValue(const char* name, Equal&& equal, Setter&& setter);

    const CIncrementalMemDataObject* m_base;
    Map m_map;
    bool m_unchanged;
    bool m_incremental;
    const Velk::Containers::IConstNamedAttributes* m_context;
};

} // namespace Velk::Serialization
