#pragma once

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"

#include <memory>
#include <string>

namespace Velk::Audio::PluginHost {

// A hosted plug-in that is a class of the program itself (any class the
// runtime registry makes as an IAudioPlugin), named by its class id; most
// often the plug-in's own core.
class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
    static constexpr const char* ClassId = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

    CBuiltInPluginPropertyValue() = default;
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);
    ~CBuiltInPluginPropertyValue() override;

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    Velk::DataModel::Objects::IDynamicPropertyValue* Clone() const override;
    Velk::Core::CCharString GetPluginName() const override;
    void ConnectMetadata(const Velk::Runtime::INamedObjectsFactory* metadata) override;
    void DisconnectMetadata() override;

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // Creates the class through the runtime registry; true when an instance is held.
    bool LoadById(const char* classId);
    // Takes plugin (or none) as the instance of that class.
    void SetPlugin(IAudioPlugin* plugin, const char* classId);

    const std::string& GetPluginID() const { return m_id; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    // The state key: "plugin" and the class id through the key encoder.
    static std::string StateKey(const std::string& classId);

protected:
    void OnChange() override;

private:
    using CLockHolder = Velk::Core::IRefCountItem<const void*>;

    std::string SaveState() const;

    std::string m_id;
    std::string m_name;
    std::unique_ptr<std::string> m_savedState;
    const Velk::Runtime::INamedObjectsFactory* m_lockFactory = nullptr;
    void* m_lock = nullptr;
};

} // namespace Velk::Audio::PluginHost
