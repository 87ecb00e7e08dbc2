#pragma once

#include "appengine/state/CModelState.h"
#include "core/containers/CCharString.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

namespace Velk::AppEngine {

// The saved content of a sub-skin: where it came from (a file path or skin
// text) and the state of its model. Created by type name when a saved state
// is read back.
class CSubSkinPersistentData : public Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{C01F507E-1AD7-494C-819F-CD269B04257B}";

    CSubSkinPersistentData() = default;
    CSubSkinPersistentData(const CSubSkinPersistentData& other);
    CSubSkinPersistentData& operator=(const CSubSkinPersistentData& other);
    ~CSubSkinPersistentData() override = default;

    // 0 a file, 1 skin text.
    int GetSourceType() const { return m_sourceType; }
    void SetSourceType(int type) { m_sourceType = type; }
    const char* GetSource() const { return m_source.GetString(); }
    void SetSource(const char* source) { m_source = source ? source : ""; }
    CModelState& GetState() { return m_state; }
    const CModelState& GetState() const { return m_state; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CSubSkinPersistentData(*this); }
    bool IsEqual(const IDynamicPropertyValue* other) const override;

private:
    int m_sourceType = 0;
    Velk::Core::CCharString m_source;
    CModelState m_state;
};

} // namespace Velk::AppEngine
