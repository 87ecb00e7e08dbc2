#pragma once

#include <cstdint>

#include "core/serialization/ISerialize.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Serialization {

// Writer of named typed values; writing a name that is present replaces its value.
class IWriteDataStream
{
public:
    virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
    virtual bool WriteBytes(const char* name, const void* data, unsigned size) = 0;
    virtual bool WriteString(const char* name, const char* text) = 0;
    virtual bool WriteDouble(const char* name, const double& value) = 0;
    virtual bool WriteFloat(const char* name, const float& value) = 0;
    virtual bool WriteInt64(const char* name, const int64_t& value) = 0;
    virtual bool WriteInt(const char* name, const int& value) = 0;
    virtual bool WriteBool(const char* name, const bool& value) = 0;
    virtual const Velk::Containers::IConstNamedAttributes* GetContext() const = 0;
    virtual ~IWriteDataStream() = default;
};

} // namespace Velk::Serialization
