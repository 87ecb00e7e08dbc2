#pragma once

#include <cstdint>

#include "core/serialization/ISerialize.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Serialization {

// Reader of named typed values. Texts and blocks handed out come from array new.
class IReadDataStream
{
public:
    virtual bool IsIncremental() const = 0;
    virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;
    virtual bool ReadBytes(const char* name, void** data, unsigned* size) const = 0;
    virtual bool ReadBytes(const char* name, void** data, int* size) const = 0;
    virtual bool ReadString(const char* name, char** text) const = 0;
    virtual bool ReadDouble(const char* name, double& value) const = 0;
    virtual bool ReadFloat(const char* name, float& value) const = 0;
    virtual bool ReadInt64(const char* name, int64_t& value) const = 0;
    virtual bool ReadInt(const char* name, int& value) const = 0;
    virtual bool ReadBool(const char* name, bool& value) const = 0;
    virtual bool ReadBytesInto(const char* name, void* buffer, unsigned* size) const = 0;
    virtual const Velk::Containers::IConstNamedAttributes* GetContext() const = 0;
    virtual ~IReadDataStream() = default;
};

} // namespace Velk::Serialization
