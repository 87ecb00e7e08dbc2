#pragma once

namespace Velk::Serialization {

class IWriteDataHolder;
class IReadDataHolder;

// Writes the value of a model object into one value slot.
class IValueSerialize
{
public:
    static constexpr const char* InterfaceId = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
    static constexpr const char* InterfaceName = "IValueSerialize";

    virtual bool Serialize(IWriteDataHolder& holder) const = 0;
    virtual ~IValueSerialize() = default;
};

// Reads the value of a model object back from one value slot.
class IValueDeSerialize
{
public:
    static constexpr const char* InterfaceId = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
    static constexpr const char* InterfaceName = "IValueDeSerialize";

    virtual bool DeSerialize(const IReadDataHolder& holder) = 0;
    virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize
{
public:
    static constexpr const char* InterfaceId = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
    static constexpr const char* InterfaceName = "IValueSerializable";

    ~IValueSerializable() override = default;
};

} // namespace Velk::Serialization
