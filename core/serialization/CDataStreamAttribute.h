#pragma once

#include "core/containers/CCharString.h"
#include "core/serialization/IDataHolder.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Serialization {

// One named value of a stream seen as a single-value reader. An empty name stands for
// the whole stream when reading an object.
class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
    CReadDataStreamAttribute(const IReadDataStream& stream, const char* name) : m_name(name), m_stream(&stream) {}

    bool IsIncremental() const override { return m_stream->IsIncremental(); }
    bool GetObject(IDeSerialize& object) const override
    {
        return m_name.IsEmpty() ? object.DeSerializeFrom(*m_stream) : m_stream->ReadObject(m_name, object);
    }
    bool GetBytes(void** data, unsigned* size) const override { return m_stream->ReadBytes(m_name, data, size); }
    bool GetBytes(void** data, int* size) const override { return m_stream->ReadBytes(m_name, data, size); }
    bool GetString(char** text) const override { return m_stream->ReadString(m_name, text); }
    bool GetDouble(double& value) const override { return m_stream->ReadDouble(m_name, value); }
    bool GetFloat(float& value) const override { return m_stream->ReadFloat(m_name, value); }
    bool GetInt64(int64_t& value) const override { return m_stream->ReadInt64(m_name, value); }
    bool GetInt(int& value) const override { return m_stream->ReadInt(m_name, value); }
    bool GetBool(bool& value) const override { return m_stream->ReadBool(m_name, value); }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return m_stream->GetContext(); }

private:
    Velk::Core::CCharString m_name;
    const IReadDataStream* m_stream;
};

// One named value of a stream seen as a single-value writer. An empty name lets an object
// write its values directly into the stream.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
    CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name) : m_name(name), m_stream(&stream) {}

    bool SetObject(const ISerialize& object) override
    {
        return m_name.IsEmpty() ? object.SerializeTo(*m_stream) : m_stream->WriteObject(m_name, object);
    }
    bool SetBytes(const void* data, unsigned size) override { return m_stream->WriteBytes(m_name, data, size); }
    bool SetString(const char* text) override { return m_stream->WriteString(m_name, text); }
    bool SetDouble(const double& value) override { return m_stream->WriteDouble(m_name, value); }
    bool SetFloat(const float& value) override { return m_stream->WriteFloat(m_name, value); }
    bool SetInt64(const int64_t& value) override { return m_stream->WriteInt64(m_name, value); }
    bool SetInt(const int& value) override { return m_stream->WriteInt(m_name, value); }
    bool SetBool(const bool& value) override { return m_stream->WriteBool(m_name, value); }

private:
    Velk::Core::CCharString m_name;
    IWriteDataStream* m_stream;
};

} // namespace Velk::Serialization
