#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"
#include "core/serialization/IWriteDataStream.h"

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

} // namespace Velk::Audio::PluginHost
