#include "core/serialization/TSerializableNamedValue.h"

#include <utility>

#include "core/utilities/StringFunctions.h"

namespace Velk::Serialization {

using Velk::CoreUtilities::DuplicateString;

TSerializableNamedValue<char*>::TSerializableNamedValue(const char* name, const char* value)
    : m_name(name ? DuplicateString(name) : nullptr), m_value(value ? DuplicateString(value) : nullptr)
{
}

TSerializableNamedValue<char*>::TSerializableNamedValue(const TSerializableNamedValue& other)
    : TSerializableNamedValue(other.m_name, other.m_value)
{
}

TSerializableNamedValue<char*>::TSerializableNamedValue(TSerializableNamedValue&& other) noexcept
    : m_name(std::exchange(other.m_name, nullptr)), m_value(std::exchange(other.m_value, nullptr))
{
}

TSerializableNamedValue<char*>& TSerializableNamedValue<char*>::operator=(const TSerializableNamedValue& other)
{
    if (this != &other) {
        SetName(other.m_name);
        SetValue(other.m_value);
    }
    return *this;
}

TSerializableNamedValue<char*>& TSerializableNamedValue<char*>::operator=(TSerializableNamedValue&& other) noexcept
{
    if (this != &other) {
        delete[] m_name;
        delete[] m_value;
        m_name = std::exchange(other.m_name, nullptr);
        m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
}

TSerializableNamedValue<char*>::~TSerializableNamedValue()
{
    delete[] m_name;
    delete[] m_value;
}

void TSerializableNamedValue<char*>::SetName(const char* name)
{
    char* copy = name ? DuplicateString(name) : nullptr;
    delete[] m_name;
    m_name = copy;
}

void TSerializableNamedValue<char*>::SetValue(const char* value)
{
    char* copy = value ? DuplicateString(value) : nullptr;
    delete[] m_value;
    m_value = copy;
}

bool TSerializableNamedValue<char*>::SerializeTo(IWriteDataStream& stream) const
{
    const bool nameOk = stream.WriteString("name", m_name);
    const bool valueOk = stream.WriteString("value", m_value);
    return nameOk && valueOk;
}

bool TSerializableNamedValue<char*>::DeSerializeFrom(const IReadDataStream& stream)
{
    char* text = nullptr;
    const bool nameOk = stream.ReadString("name", &text);
    if (nameOk) {
        delete[] m_name;
        m_name = text;
    }
    text = nullptr;
    const bool valueOk = stream.ReadString("value", &text);
    if (valueOk) {
        delete[] m_value;
        m_value = text;
    }
    return (nameOk && valueOk) || stream.IsIncremental();
}

} // namespace Velk::Serialization
