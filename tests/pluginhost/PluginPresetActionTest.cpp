// "PluginHost::LoadPluginPreset" over a plug-in that has a presets manager
// (as the framework's own plug-ins do): a property value, plug-in and
// manager made for the test.
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/pluginhost/gui/CLoadPluginPresetAction.h"
#include "appengine/model/CSkinModel.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/events/CEventProvider.h"
#include "core/ownership/IRefCountItem.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureString.h"
#include "gui/core/ThreadInvokers.h"
#include "platform/win32/StandInTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Velk::Audio;
using namespace Velk::Audio::PluginHost;

namespace {

class CFakePresets : public Plugin::IPresetsManager
{
public:
    const Velk::Containers::IConstVector<Plugin::IPreset>& GetFactoryPresets() const override { std::abort(); }
    const Plugin::IPresetFolder& GetFactoryRoot() const override { std::abort(); }
    const Velk::Containers::IConstVector<Plugin::IPreset>& GetUserPresets() const override { std::abort(); }
    const Plugin::IPresetFolder& GetUserRoot() const override { std::abort(); }
    void Refresh() override {}
    const char* GetCurrentPresetName() const override { return ""; }
    const char* GetCurrentPresetFile() const override { return current.c_str(); }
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

class CFakePlugin : public Plugin::IAudioPlugin
{
public:
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { std::abort(); }
    Plugin::IAudioProcessor* GetProcessor() override { return nullptr; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Plugin::IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return &presets; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return false; }

    CFakePresets presets;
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

class CRegistry : public Velk::AppEngine::IAppModelConnect
{
public:
    Velk::Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return model.GetObjectsDictionary().GetObject(id);
    }
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Velk::AppEngine::CSkinModel model {nullptr, nullptr};
    Velk::GUI::CMainThreadInvoker invoker;
};

} // namespace

TEST(PluginPresetAction, LoadsTheNamedFileAndKeepsThePathInStep)
{
    CFakePlugin first;
    CFakePlugin second;
    CHolder firstHolder(&first);
    CHolder secondHolder(&second);
    CRegistry registry;
    registry.invoker.ResetOnCurrentThread();
    auto* property = new Velk::DataModel::Objects::CCaptureCustomProperty();
    property->SetValue(CFakeValue(&firstHolder));
    registry.model.AddCustomProperty("dsp.input_property0", property, nullptr, true);
    auto* path = new Velk::DataModel::Objects::CCaptureString("");
    registry.model.AddString("path", path, nullptr, true);
    first.presets.current = "/presets/start.preset";
    {
        CLoadPluginPresetAction action("dsp.input_property0", "path", true);
        ASSERT_TRUE(action.Connect(registry));
        EXPECT_STREQ(path->GetValue(), "/presets/start.preset") << "synced at connection";
        EXPECT_EQ(firstHolder.count, 2) << "one reference held";

        action.Execute();
        ASSERT_EQ(first.presets.loads.size(), 1u);
        EXPECT_EQ(first.presets.loads[0], "/presets/start.preset");
        EXPECT_EQ(first.presets.contexts[0], "(none)") << "the manager picks its own context";

        // The plug-in changes its preset: the path follows on the GUI thread.
        first.presets.LoadPresetFile("/presets/other.preset", "Preset");
        EXPECT_STREQ(path->GetValue(), "/presets/start.preset");
        Velk::Platform::Test::PumpMessages();
        EXPECT_STREQ(path->GetValue(), "/presets/other.preset");

        // Another plug-in in the property: the reference moves to it.
        property->SetValue(CFakeValue(&secondHolder));
        EXPECT_EQ(firstHolder.count, 1);
        EXPECT_EQ(secondHolder.count, 2);
        first.presets.LoadPresetFile("/presets/stale.preset", "Preset");
        Velk::Platform::Test::PumpMessages();
        EXPECT_STREQ(path->GetValue(), "/presets/other.preset") << "the old plug-in is no longer followed";

        path->SetValue("");
        action.Execute();
        EXPECT_TRUE(second.presets.loads.empty()) << "an empty path loads nothing";
        // A change posted just before the action goes is dropped with it.
        second.presets.LoadPresetFile("/presets/late.preset", "Preset");
    }
    Velk::Platform::Test::PumpMessages();
    EXPECT_STREQ(path->GetValue(), "");
    EXPECT_EQ(secondHolder.count, 1);
}
