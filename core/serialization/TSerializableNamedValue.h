#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Serialization {

template <class T>
class TSerializableNamedValue;

// A name and a text value, both owned (array new).
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable
{
public:
    TSerializableNamedValue() = default;
    TSerializableNamedValue(const char* name, const char* value);
    TSerializableNamedValue(const TSerializableNamedValue& other);
    TSerializableNamedValue(TSerializableNamedValue&& other) noexcept;
    TSerializableNamedValue& operator=(const TSerializableNamedValue& other);
    TSerializableNamedValue& operator=(TSerializableNamedValue&& other) noexcept;
    ~TSerializableNamedValue() override;

    const char* GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }
    void SetName(const char* name);
    void SetValue(const char* value);

    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    char* m_name = nullptr;
    char* m_value = nullptr;
};

} // namespace Velk::Serialization
