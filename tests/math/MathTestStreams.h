#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/IReadDataStream.h"

namespace VelkMathTest {

// A read view over a memory data object that reports itself (and every nested
// object) as incremental, as an incremental data object would.
class CIncrementalView : public Velk::Serialization::IReadDataStream
{
public:
    explicit CIncrementalView(const Velk::Serialization::IReadDataStream& inner) : m_inner(inner) {}

    bool IsIncremental() const override { return true; }
    bool ReadObject(const char* name, Velk::Serialization::IDeSerialize& object) const override
    {
        CForward forward(object);
        return m_inner.ReadObject(name, forward);
    }
    bool ReadBytes(const char* n, void** d, unsigned* s) const override { return m_inner.ReadBytes(n, d, s); }
    bool ReadBytes(const char* n, void** d, int* s) const override { return m_inner.ReadBytes(n, d, s); }
    bool ReadString(const char* n, char** t) const override { return m_inner.ReadString(n, t); }
    bool ReadDouble(const char* n, double& v) const override { return m_inner.ReadDouble(n, v); }
    bool ReadFloat(const char* n, float& v) const override { return m_inner.ReadFloat(n, v); }
    bool ReadInt64(const char* n, int64_t& v) const override { return m_inner.ReadInt64(n, v); }
    bool ReadInt(const char* n, int& v) const override { return m_inner.ReadInt(n, v); }
    bool ReadBool(const char* n, bool& v) const override { return m_inner.ReadBool(n, v); }
    bool ReadBytesInto(const char* n, void* b, unsigned* s) const override { return m_inner.ReadBytesInto(n, b, s); }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return m_inner.GetContext(); }

private:
    class CForward : public Velk::Serialization::IDeSerialize
    {
    public:
        explicit CForward(Velk::Serialization::IDeSerialize& object) : m_object(object) {}
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& nested) override
        {
            CIncrementalView view(nested);
            return m_object.DeSerializeFrom(view);
        }

    private:
        Velk::Serialization::IDeSerialize& m_object;
    };

    const Velk::Serialization::IReadDataStream& m_inner;
};

// A nested object of integer fields, for hand-made stored records.
class CIntFields : public Velk::Serialization::ISerialize
{
public:
    CIntFields(std::initializer_list<std::pair<const char*, int>> fields) : m_fields(fields) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = true;
        for (const auto& [name, value] : m_fields)
            ok = stream.WriteInt(name, value) && ok;
        return ok;
    }

private:
    std::vector<std::pair<const char*, int>> m_fields;
};

} // namespace VelkMathTest
