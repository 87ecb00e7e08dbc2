#pragma once

namespace Velk::Serialization {

class IReadDataStream;
class IWriteDataStream;

// Writes itself into a data stream.
class ISerialize
{
public:
    virtual bool SerializeTo(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() = default;
};

// Reads itself back from a data stream.
class IDeSerialize
{
public:
    virtual bool DeSerializeFrom(const IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
public:
    ~ISerializable() override = default;
};

// A serializable object that can be re-created by class id through the runtime registry.
class ITypeSerializable : public virtual ISerializable
{
public:
    // Static text; the caller never frees it.
    virtual const char* GetTypeId() const = 0;
    ~ITypeSerializable() override = default;
};

} // namespace Velk::Serialization
