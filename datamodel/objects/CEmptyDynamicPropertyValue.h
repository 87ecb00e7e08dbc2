#pragma once

#include "datamodel/objects/IDynamicPropertyValue.h"

namespace Velk::DataModel::Objects {

// The value of a custom property that holds nothing.
class CEmptyDynamicPropertyValue : public IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

    CEmptyDynamicPropertyValue() = default;
    ~CEmptyDynamicPropertyValue() override = default;

    // Answers only its own class id, with itself as IDynamicPropertyValue.
    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;

    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return ClassId; }

    IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(); }
    bool IsEqual(const IDynamicPropertyValue* other) const override;
};

} // namespace Velk::DataModel::Objects
