#pragma once

// A hosted plug-in made for tests: a property value naming one shared
// holder, a plug-in with a presets manager (as the framework's own plug-ins
// have) and, when given, a parameter list and an editor.
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/events/CEventProvider.h"
#include "core/ownership/IRefCountItem.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace VelkTest {

using namespace Velk::Audio;
using namespace Velk::Audio::PluginHost;

class CFakePresets : public Plugin::IPresetsManager
{
public:
    std::shared_ptr<const Plugin::IPresetLists> GetLists() const override { std::abort(); }
    const Velk::Containers::IConstVector<Plugin::IPreset>& GetFactoryPresets() const override { std::abort(); }
    const Plugin::IPresetFolder& GetFactoryRoot() const override { std::abort(); }
    const Velk::Containers::IConstVector<Plugin::IPreset>& GetUserPresets() const override { std::abort(); }
    const Plugin::IPresetFolder& GetUserRoot() const override { std::abort(); }
    void Refresh() override {}
    Plugin::SCurrentPreset GetCurrent() const override { return {"", current, current}; }
    int GetCurrentPresetIndex() const override { return -1; }
    bool LoadPreviousPreset() override { return false; }
    bool LoadNextPreset() override { return false; }
    Velk::Core::IEventProvider& GetPresetsChangedEvent() override { return changed; }
    bool SavePresetFile(const char*, const char*) override { return false; }
    bool LoadPresetFile(const char* path, const char* context) override
    {
        loads.emplace_back(path ? path : "");
        contexts.emplace_back(context ? context : "(none)");
        current = path ? path : "";
        changed.Notify();
        return true;
    }
    void SetCurrentFile(const char* path) override { current = path ? path : ""; }
    bool SaveUserDefaultPreset() override { return false; }
    bool ClearUserDefaultPreset() override { return false; }

    std::string current;
    std::vector<std::string> loads;
    std::vector<std::string> contexts;
    Velk::Core::CEventProvider changed;
};

// Only its parameters are of use.
class CFakeProcessor : public Plugin::IAudioProcessor
{
public:
    const DSP::IProcessInfo& GetProcessInfo() const override { std::abort(); }
    const DSP::IIOConfiguration& GetIOConfiguration() const override { std::abort(); }
    int32_t GetTailSize() const override { return 0; }
    int32_t GetLatency() const override { return 0; }
    void Initialize(double, const Plugin::CProcessorSetup&) override {}
    void Start() override {}
    void Process(const Plugin::CProcessBlock&) override {}
    void Reset() override {}
    void Stop() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
    const Plugin::IPluginParams* GetParams() const override { return params; }
    Plugin::IPluginParams* GetParams() override { return params; }
    const Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t, double) override {}

    Plugin::IPluginParams* params = nullptr;
};

// Counts its calls; Open answers openResult.
class CFakeEditor : public Plugin::IPluginEditor
{
public:
    void GetSize(Velk::Core::C2DSize& size) const override { size = Velk::Core::C2DSize(200, 100); }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return nullptr; }
    bool Open(HWND) override
    {
        ++opens;
        return openResult;
    }
    void Close() override { ++closes; }
    bool SetScale(double) override { return false; }
    void Idle() override {}

    bool openResult = true;
    int opens = 0;
    int closes = 0;
};

class CFakePlugin : public Plugin::IAudioPlugin
{
public:
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return info; }
    Plugin::IAudioProcessor* GetProcessor() override { return processor.params ? &processor : nullptr; }
    Plugin::IPluginEditor* GetEditor() override { return editor; }
    const Plugin::IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return &presets; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return false; }

    CFakePresets presets;
    CFakeProcessor processor;
    Plugin::IPluginEditor* editor = nullptr;
    DSP::CFilterProductInfo info {"Velk Tests", "Fake Synth", "1.0", "", "", 0, "Fake"};
};

class CHolder : public CPluginHolder
{
public:
    explicit CHolder(IAudioPlugin* plugin) : m_plugin(plugin) {}
    int32_t AddRef() override { return ++count; }
    int32_t Release() override { return --count; }
    int32_t GetRefCount() const override { return count; }
    IAudioPlugin* GetItem() const override { return m_plugin; }
    int32_t count = 1;

private:
    IAudioPlugin* m_plugin;
};

// A value naming one shared holder; clones share it.
class CFakeValue : public IAudioPluginPropertyValue
{
public:
    explicit CFakeValue(CHolder* holder) : m_holder(holder) {}
    void* GetInterface(const char* id) override
    {
        if (std::string(id) == IAudioPluginPropertyValue::InterfaceId)
            return static_cast<IAudioPluginPropertyValue*>(this);
        return nullptr;
    }
    const void* GetConstInterface(const char* id) const override { return const_cast<CFakeValue*>(this)->GetInterface(id); }
    const char* GetTypeId() const override { return "{FAKE}"; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return false; }
    IDynamicPropertyValue* Clone() const override { return new CFakeValue(m_holder); }
    bool IsEqual(const IDynamicPropertyValue* other) const override
    {
        const auto* fake = dynamic_cast<const CFakeValue*>(other);
        return fake && fake->m_holder == m_holder;
    }
    void InitAudio(const DSP::CAudioInitSettings&) override {}
    void ConnectPreferences(Plugin::IPreferences*, const char*) override {}
    void DisconnectPreferences() override {}
    void ConnectMetadata(const Velk::Runtime::INamedObjectsFactory*) override {}
    void DisconnectMetadata() override {}
    Velk::Core::CCharString GetPluginName() const override { return "Fake"; }
    CPluginHolder* GetPlugin() const override { return m_holder; }
    const DSP::CProcessorIOMap& GetIOMap() const override { return m_map; }
    void SetIOMap(const DSP::CProcessorIOMap& map) override { m_map = map; }
    void SetOversampling(double, int32_t) override {}
    double GetOversamplingRatio() const override { return 1.0; }
    int32_t GetOversamplingQuality() const override { return 0; }

private:
    CHolder* m_holder;
    DSP::CProcessorIOMap m_map;
};

} // namespace VelkTest
