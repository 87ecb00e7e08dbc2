#pragma once

#include <cstdint>

#include "core/serialization/ISerialize.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Serialization {

// Reader of one value.
class IReadDataHolder
{
public:
    virtual bool IsIncremental() const = 0;
    virtual bool GetObject(IDeSerialize& object) const = 0;
    virtual bool GetBytes(void** data, unsigned* size) const = 0;
    virtual bool GetBytes(void** data, int* size) const = 0;
    virtual bool GetString(char** text) const = 0;
    virtual bool GetDouble(double& value) const = 0;
    virtual bool GetFloat(float& value) const = 0;
    virtual bool GetInt64(int64_t& value) const = 0;
    virtual bool GetInt(int& value) const = 0;
    virtual bool GetBool(bool& value) const = 0;
    virtual const Velk::Containers::IConstNamedAttributes* GetContext() const = 0;
    virtual ~IReadDataHolder() = default;
};

// Writer of one value.
class IWriteDataHolder
{
public:
    virtual bool SetObject(const ISerialize& object) = 0;
    virtual bool SetBytes(const void* data, unsigned size) = 0;
    virtual bool SetString(const char* text) = 0;
    virtual bool SetDouble(const double& value) = 0;
    virtual bool SetFloat(const float& value) = 0;
    virtual bool SetInt64(const int64_t& value) = 0;
    virtual bool SetInt(const int& value) = 0;
    virtual bool SetBool(const bool& value) = 0;
    virtual ~IWriteDataHolder() = default;
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{
public:
    ~IReadWriteDataHolder() override = default;
};

} // namespace Velk::Serialization
