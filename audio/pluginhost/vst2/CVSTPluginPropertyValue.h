#pragma once

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "core/serialization/CMemDataObject.h"
#include "core/system/CCriticalSection.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::VSTHost {

class CVSTPluginAdapter;
class CVSTShellIterator;

// The state of a VST 2.x plug-in that is not loaded, in the plug-in's own keys.
class CVSTStateData : public virtual Velk::Serialization::ISerializable
{
public:
    CVSTStateData() = default;
    CVSTStateData(const CVSTStateData& other) : ISerialize(), IDeSerialize(), ISerializable(), m_data(other.m_data) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    Velk::Serialization::CMemDataObject& GetData() { return m_data; }

private:
    Velk::Serialization::CMemDataObject m_data;
};

// A hosted VST 2.x plug-in as a custom property value: which module and
// plug-in it holds, the instance, its state while the module cannot be
// loaded, and the search that finds a moved module again.
class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                public virtual PluginHost::IPluginEditorScaling
{
public:
    static constexpr const char* ClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";
    static constexpr const char* kModuleExtension = "so";

    CVSTPluginPropertyValue() = default;
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
    ~CVSTPluginPropertyValue() override;

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    Velk::DataModel::Objects::IDynamicPropertyValue* Clone() const override;
    Velk::Core::CCharString GetPluginName() const override;
    void ConnectPreferences(Velk::Audio::Plugin::IPreferences* preferences, const char* section) override;
    void DisconnectPreferences() override;
    bool SetAutoScaleEditor(bool autoScale) override;
    bool GetAutoScaleEditor() const override { return m_autoScaleEditor; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // Loads the plug-in with that identifier from the module at path (a user's
    // choice: the path is taken as it is, made absolute). True when a plug-in
    // is held.
    bool Load(const char* path, int32_t id);
    // Loads from a new path the user gave; only a module holding the same
    // plug-in is taken.
    bool Relocate(const char* path);
    // Loads the held module again, keeping the state. A stored path (one not
    // chosen by the user in this process) loads only from the plug-in folders.
    void Reload();
    // Whether the held path was chosen by the user in this process (copies
    // share the choice).
    bool IsUserChoice() const { return m_userChoice; }

    const std::string& GetPath() const { return m_path; }
    int32_t GetPluginID() const { return m_id; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    CVSTPluginAdapter* GetAdapter() const;
    // The folders searched for modules: the preference, else the defaults.
    std::vector<std::string> GetSearchFolders() const;

    static PluginHost::CRelocationCache& GetRelocationCache();

protected:
    void OnChange() override { Reload(); }

private:
    void Attach(CVSTPluginAdapter* adapter, const std::string& path, int32_t id);
    bool LoadModule(const std::string& path, int32_t id);
    // A path that loads by itself: the user's choice, or an absolute path
    // inside the plug-in folders.
    bool MayLoad(const std::string& path) const;

    std::string m_path;
    std::string m_name;
    int32_t m_id = 0;
    Velk::Core::IRefCountItem<const char*>* m_folderPreference = nullptr;
    mutable Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::PluginHosting};
    std::unique_ptr<CVSTStateData> m_savedState;
    bool m_autoScaleEditor = false;
    bool m_userChoice = false;
};

// One plug-in of a module file.
class CVSTPluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVSTPluginPropertyValueFactory(const char* name = "", const char* path = "", int32_t id = 0)
        : m_name(name ? name : ""), m_path(path ? path : ""), m_id(id)
    {
    }
    const char* GetName() const override { return m_name.c_str(); }
    PluginHost::IAudioPluginPropertyValue* CreatePropertyValue() const override;
    IAudioPluginPropertyValueFactory* Clone() const override { return new CVSTPluginPropertyValueFactory(*this); }
    void Set(const char* name, int32_t id)
    {
        m_name = name ? name : "";
        m_id = id;
    }
    int32_t GetID() const { return m_id; }

private:
    std::string m_name;
    std::string m_path;
    int32_t m_id;
};

// The plug-ins of one module file, as factories.
class CVSTPluginIterator : public PluginHost::IPluginFactoryIterator
{
public:
    explicit CVSTPluginIterator(const char* path);
    ~CVSTPluginIterator() override;
    bool IsDone() const override;
    void Stop() override;
    void Start() override;
    void Next() override;
    const PluginHost::IAudioPluginPropertyValueFactory* GetValue() const override;

private:
    std::unique_ptr<CVSTShellIterator> m_shell;
    mutable CVSTPluginPropertyValueFactory m_factory;
};

// Turns a chosen module file into a property value.
class CVSTPluginPropertyLoader : public Velk::DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
    Velk::DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
    // A module runs code as it loads: content may name one only inside the
    // plug-in folders (the rule stored states follow); anything else must be
    // the user's own choice in a file dialog.
    bool MayLoadForContent(const char* path) const override;
};

} // namespace Velk::Audio::VSTHost
