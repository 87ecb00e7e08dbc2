#pragma once

#include "appengine/actions/CPCAMap.h"
#include "appengine/actions/CPCAModel.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

namespace Velk::AppEngine::ModelActions {

// A custom property value holding an analysis and its map. Only the data is
// stored; the decomposition and the map are rebuilt when read.
class CPCADataPropertyValue : public Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}";

    // An empty analysis.
    CPCADataPropertyValue();
    ~CPCADataPropertyValue() override = default;
    CPCADataPropertyValue(const CPCADataPropertyValue&) = delete;
    CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;

    // The value itself for ClassId only.
    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    // Counts or data that do not agree, data that is not finite, or more
    // than the model's bounds give an empty analysis and false.
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // A whole copy of the model with its own map built.
    IDynamicPropertyValue* Clone() const override;
    // Compares the data only, exactly.
    bool IsEqual(const IDynamicPropertyValue* other) const override;

    CPCAModel& GetModel() { return m_model; }
    const CPCAModel& GetModel() const { return m_model; }
    const CPCAMap& GetMap() const { return m_map; }
    void BuildMap() { m_map.Build(); }

    // The analysis a dynamic object holds, or null.
    static const CPCADataPropertyValue* FromObject(const Velk::Runtime::IDynamicObject& object);

private:
    bool ReadData(const Velk::Serialization::IReadDataStream& stream);

    CPCAModel m_model;
    CPCAMap m_map;
};

} // namespace Velk::AppEngine::ModelActions
