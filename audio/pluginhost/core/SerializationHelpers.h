#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"
#include "core/serialization/IWriteDataStream.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velk::Audio::PluginHost {

// A nested object written or read by a function.
class CFunctionSerializer : public virtual Velk::Serialization::ISerialize
{
public:
    using Function = std::function<bool(Velk::Serialization::IWriteDataStream&)>;
    explicit CFunctionSerializer(Function f) : m_f(std::move(f)) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override { return m_f(stream); }

private:
    Function m_f;
};

class CFunctionDeSerializer : public virtual Velk::Serialization::IDeSerialize
{
public:
    using Function = std::function<bool(const Velk::Serialization::IReadDataStream&)>;
    explicit CFunctionDeSerializer(Function f) : m_f(std::move(f)) {}
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override { return m_f(stream); }

private:
    Function m_f;
};

// Reads a string value into text; false (text unchanged) when missing.
inline bool ReadText(const Velk::Serialization::IReadDataStream& stream, const char* name, std::string& text)
{
    char* value = nullptr;
    const bool read = stream.ReadString(name, &value);
    if (read)
        text = value ? value : "";
    delete[] value;
    return read;
}

// Copies one named value of a stream into a holder; a value missing from a
// full stream is removed from the holder. True when the stream had it.
template <class T, class THolder>
bool CopyValue(const Velk::Serialization::IReadDataStream& stream, THolder& holder, const char* name,
               bool (Velk::Serialization::IReadDataStream::*read)(const char*, T&) const,
               bool (THolder::*write)(const char*, const T&))
{
    T value {};
    if ((stream.*read)(name, value)) {
        (holder.*write)(name, value);
        return true;
    }
    if (!stream.IsIncremental())
        holder.Remove(name);
    return false;
}

// The same for a byte value and a string value.
template <class THolder>
bool CopyBytes(const Velk::Serialization::IReadDataStream& stream, THolder& holder, const char* name)
{
    void* bytes = nullptr;
    unsigned size = 0;
    const bool read = stream.ReadBytes(name, &bytes, &size);
    if (read)
        holder.WriteBytes(name, bytes ? bytes : "", bytes ? size : 0);
    else if (!stream.IsIncremental())
        holder.Remove(name);
    delete[] static_cast<uint8_t*>(bytes);
    return read;
}

template <class THolder>
bool CopyString(const Velk::Serialization::IReadDataStream& stream, THolder& holder, const char* name)
{
    std::string text;
    if (ReadText(stream, name, text)) {
        holder.WriteString(name, text.c_str());
        return true;
    }
    if (!stream.IsIncremental())
        holder.Remove(name);
    return false;
}

} // namespace Velk::Audio::PluginHost
