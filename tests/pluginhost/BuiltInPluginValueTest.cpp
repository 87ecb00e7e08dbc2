#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/pluginhost/core/CBuiltInPluginPropertyValue.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Velk::Audio;
using PluginHost::CBuiltInPluginPropertyValue;

namespace {

// A framework plug-in with one value as its state; it notes what its reader saw.
class CBuiltInProbe : public Plugin::IAudioPlugin
{
public:
    static constexpr const char* ClassId = "{9A7E5C2B-1D3F-4E60-8B21-7C4D5E6F7081}";
    static inline std::string lastLockAttribute;

    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
    Plugin::IAudioProcessor* GetProcessor() override { return nullptr; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Plugin::IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& s) const override { return s.WriteDouble("value", value); }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& s) override
    {
        const auto* context = s.GetContext();
        const char* lock = context ? context->GetValue("host_controller_locked") : nullptr;
        lastLockAttribute = lock ? lock : "";
        return s.ReadDouble("value", value);
    }

    double value = 0.0;
    DSP::CFilterProductInfo m_info {"Velk", "Built-in Probe", "1", "", "", 0, ""};
};

VELK_REGISTER_CLASS(CBuiltInProbe, Plugin::IAudioPlugin);

// Host metadata serving a locked-controller flag.
class CLockMetadata : public Velk::Runtime::INamedObjectsFactory
{
public:
    void* CreateObject(const char* name, const char*, Velk::System::IThreadInvoker*) const override
    {
        if (std::strcmp(name, "host_controller_locked") != 0)
            return nullptr;
        auto* param = new Velk::DataModel::Objects::CCaptureParam;
        param->m_clip = false;
        param->SetValue(locked);
        using CConst = Velk::DataModel::TIConstCaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
        return static_cast<CConst*>(param);
    }
    bool DestroyObject(void* object, const char*) const override
    {
        using CConst = Velk::DataModel::TIConstCaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
        delete static_cast<CConst*>(object);
        return true;
    }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    double locked = 1.0;
};

} // namespace

TEST(BuiltInPluginValue, HostsARegisteredClassAndPersistsItsState)
{
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.LoadById(CBuiltInProbe::ClassId));
    EXPECT_STREQ(value.GetPluginName(), "Built-in Probe");
    auto* probe = dynamic_cast<CBuiltInProbe*>(value.GetPlugin()->GetItem());
    ASSERT_NE(probe, nullptr);
    probe->value = 0.625;
    Velk::Serialization::CMemDataObject stored;
    ASSERT_TRUE(value.SerializeTo(stored));
    char* text = nullptr;
    ASSERT_TRUE(stored.ReadString("type", &text));
    EXPECT_STREQ(text, "Builtin");
    delete[] text;
    const std::string key = CBuiltInPluginPropertyValue::StateKey(CBuiltInProbe::ClassId);
    EXPECT_TRUE(stored.Has(key.c_str()));
    EXPECT_EQ(key.find('{'), std::string::npos) << "the key is encoded";

    CBuiltInPluginPropertyValue restored;
    ASSERT_TRUE(restored.DeSerializeFrom(stored));
    auto* again = dynamic_cast<CBuiltInProbe*>(restored.GetPlugin()->GetItem());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->value, 0.625);
    EXPECT_FALSE(restored.IsEqual(&value));

    // A "savedState" of false leaves the state alone.
    Velk::Serialization::CMemDataObject noState(stored);
    noState.Remove("savedState");
    noState.WriteBool("savedState", false);
    again->value = 0.25;
    restored.DeSerializeFrom(noState);
    EXPECT_EQ(again->value, 0.25);
}

TEST(BuiltInPluginValue, UnknownClassesKeepTheirStateAndPresetsSeeTheLock)
{
    const char* unknown = "{00000000-0000-0000-0000-00000000BEEF}";
    Velk::Serialization::CMemDataObject stored;
    stored.WriteString("pluginID", unknown);
    stored.WriteBool("savedState", true);
    stored.WriteString(CBuiltInPluginPropertyValue::StateKey(unknown).c_str(), "<Root value=\"3\"/>");
    stored.WriteString("pluginName", "Gone");
    CBuiltInPluginPropertyValue missing;
    missing.DeSerializeFrom(stored);
    EXPECT_EQ(missing.GetPlugin(), nullptr);
    EXPECT_STREQ(missing.GetPluginName(), "Gone");
    Velk::Serialization::CMemDataObject written;
    ASSERT_TRUE(missing.SerializeTo(written));
    char* text = nullptr;
    ASSERT_TRUE(written.ReadString(CBuiltInPluginPropertyValue::StateKey(unknown).c_str(), &text));
    EXPECT_STREQ(text, "<Root value=\"3\"/>") << "written back unchanged";
    delete[] text;

    CLockMetadata metadata;
    CBuiltInPluginPropertyValue value;
    value.ConnectMetadata(&metadata);
    ASSERT_TRUE(value.LoadById(CBuiltInProbe::ClassId));
    Velk::Serialization::CMemDataObject state;
    ASSERT_TRUE(value.SerializeTo(state));
    Velk::Containers::CNamedAttributes presetContext;
    presetContext.SetValue("ApplicativeContext", "Preset");
    Velk::Serialization::CMemDataObject preset(&presetContext);
    Velk::Serialization::CMemDataObjectWriter(&state).SerializeTo(preset);
    ASSERT_TRUE(value.DeSerializeFrom(preset));
    EXPECT_EQ(CBuiltInProbe::lastLockAttribute, "true");
    ASSERT_TRUE(value.DeSerializeFrom(state));
    EXPECT_EQ(CBuiltInProbe::lastLockAttribute, "") << "only presets";
    value.DisconnectMetadata();
}
