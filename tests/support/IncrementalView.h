#pragma once

// A read view that reports a stream, and every object nested in it, as
// incremental, as an incremental data object would.

#include "core/serialization/IReadDataStream.h"

namespace VelkTestSupport {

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

} // namespace VelkTestSupport
