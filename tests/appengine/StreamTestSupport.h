#pragma once

// Stream helpers of the model state tests: an incremental view of any read
// stream and small readers of the written form.

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"

#include <string>
#include <vector>

namespace AppEngineTest {

using Velk::Serialization::IDeSerialize;
using Velk::Serialization::IReadDataStream;

// Shows a stream, and every object nested in it, as incremental.
class CIncrementalView : public IReadDataStream
{
public:
    explicit CIncrementalView(const IReadDataStream& inner)
        : m_inner(inner)
    {
    }
    bool IsIncremental() const override { return true; }
    bool ReadObject(const char* name, IDeSerialize& object) const override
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
    class CForward : public IDeSerialize
    {
    public:
        explicit CForward(IDeSerialize& object)
            : m_object(object)
        {
        }
        bool DeSerializeFrom(const IReadDataStream& stream) override
        {
            CIncrementalView view(stream);
            return m_object.DeSerializeFrom(view);
        }

    private:
        IDeSerialize& m_object;
    };

    const IReadDataStream& m_inner;
};

// The written form of one list section: its count and entry names.
struct CSectionProbe : public IDeSerialize
{
    explicit CSectionProbe(const char* prefix)
        : prefix(prefix)
    {
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        if (!stream.ReadInt((prefix + "Count").c_str(), count))
            return false;
        for (int i = 0; i < count; ++i) {
            struct CName : IDeSerialize
            {
                std::string name;
                bool DeSerializeFrom(const IReadDataStream& s) override
                {
                    char* text = nullptr;
                    if (!s.ReadString("name", &text))
                        return false;
                    name = text ? text : "";
                    delete[] text;
                    return true;
                }
            } entry;
            if (!stream.ReadObject((prefix + std::to_string(i)).c_str(), entry))
                return false;
            names.push_back(entry.name);
        }
        return true;
    }
    std::string prefix;
    int count = -1;
    std::vector<std::string> names;
};

} // namespace AppEngineTest
