#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Containers {
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Velk::Containers

namespace Velk::Serialization {

// Writes an attribute set as "namedValues": a list of name/value pairs in name order.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Velk::Containers::IConstNamedAttributes* attributes)
        : m_attributes(attributes) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const Velk::Containers::IConstNamedAttributes* m_attributes;
};

// Reads an attribute set back from "namedValues", replacing its content.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Velk::Containers::INamedAttributes* attributes) : m_attributes(attributes) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    Velk::Containers::INamedAttributes* m_attributes;
};

} // namespace Velk::Serialization
