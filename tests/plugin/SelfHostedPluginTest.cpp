#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginCoreWrapper.h"
#include "audio/pluginhost/core/CBuiltInPluginPropertyValue.h"
#include "audio/pluginhost/core/SelfPluginValue.h"
#include "audio/pluginhost/gui/CPluginParamLearningAction.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "tests/datamodel/PersistencyTestSupport.h"
#include "tests/plugin/PluginCoreFixture.h"

using namespace Velk::Audio;
using Velk::DataModel::Objects::CCaptureCustomProperty;
using Velk::DataModel::Objects::CCaptureParam;
using VelkPersistencyTest::CTestMetaData;

namespace {

constexpr const char* kCoreClassId = "{7A2C0D64-3B51-4E8F-9C27-51D0B6A4E913}";

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

class CRegistry : public Velk::AppEngine::IAppModelConnect
{
public:
    Velk::Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return model.GetObjectsDictionary().GetObject(id);
    }
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Velk::AppEngine::CSkinModel model {nullptr, nullptr};
};

class SelfHostedPlugin : public VelkPluginTest::PluginCoreFixture
{
};

} // namespace

TEST_F(SelfHostedPlugin, TheCoreWrapperShowsTheCoresParametersAndDoesNoProcessing)
{
    auto core = MakeCore();
    Plugin::CAudioPluginCoreWrapper wrapper(*core);
    EXPECT_STREQ(wrapper.GetProductInfo().GetName(), core->GetFilter().GetProductInfo().GetName());
    EXPECT_EQ(wrapper.GetEditor(), nullptr);
    EXPECT_EQ(wrapper.GetPresetLoader(), nullptr);
    EXPECT_EQ(wrapper.GetPresetSaver(), nullptr);
    EXPECT_NE(wrapper.GetPresetsManager(), nullptr);
    Plugin::IAudioProcessor& processor = *wrapper.GetProcessor();
    ASSERT_EQ(processor.GetParams()->GetCount(), core->GetInputParamsCount());
    ASSERT_GT(core->GetInputParamsCount(), 1);
    EXPECT_EQ(processor.GetOutputParams()->GetCount(), core->GetOutputParams().GetCount());
    const auto& info = core->GetInputParam(1).GetInfo();
    const double target = info.GetMin() + 0.25 * (info.GetMax() - info.GetMin());
    processor.SetParamValue(1, target);
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), target);
    EXPECT_FALSE(processor.IsBypassed());
    EXPECT_EQ(processor.GetBypassEvents(), nullptr);
}

TEST_F(SelfHostedPlugin, ASelfPluginPropertyHostsTheCoreAndItsMacrosCannotBeLearned)
{
    auto core = MakeCore();
    CTestMetaData propertyMeta, macroMeta;
    propertyMeta.AddParam("self_plugin", 1.0, false);
    macroMeta.AddParam("is_macro", 1.0, false);
    CRegistry registry;
    auto* property = new CCaptureCustomProperty();
    registry.model.AddCustomProperty("dsp.input_property0", property, nullptr, true);
    property->GetWritableInfo().SetMetaDataFactory(&propertyMeta, false);
    auto* plain = new CCaptureCustomProperty();
    registry.model.AddCustomProperty("dsp.input_property1", plain, nullptr, true);

    EXPECT_FALSE(PluginHost::AssignSelfPluginValue(*plain, *core, kCoreClassId));
    ASSERT_TRUE(PluginHost::AssignSelfPluginValue(*property, *core, kCoreClassId));
    const auto* value = dynamic_cast<const PluginHost::CBuiltInPluginPropertyValue*>(&property->GetValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetPluginID(), kCoreClassId);
    ASSERT_NE(value->GetPlugin(), nullptr);
    Plugin::IAudioPlugin* hosted = value->GetPlugin()->GetItem();
    EXPECT_EQ(hosted->GetProcessor()->GetParams()->GetAt(0), &core->GetInputParam(0));

    // A parameter of the core marked as a macro is left out of learning.
    core->GetInputParam(0).GetWritableInfo().SetMetaDataFactory(&macroMeta, false);
    CCounter begins, ends;
    registry.model.AddAction("gui.BeginCapture", new Velk::DataModel::Objects::CAction(&begins), nullptr, true);
    registry.model.AddAction("gui.EndCapture", new Velk::DataModel::Objects::CAction(&ends), nullptr, true);
    auto* index = new CCaptureParam();
    index->GetWritableInfo().SetMin(-1.0);
    index->GetWritableInfo().SetMax(100.0);
    registry.model.AddParam("index", index, nullptr, true);
    auto* pluginIndex = new CCaptureParam();
    pluginIndex->GetWritableInfo().SetMin(-1.0);
    pluginIndex->GetWritableInfo().SetMax(100.0);
    registry.model.AddParam("plugin_index", pluginIndex, nullptr, true);
    {
        PluginHost::CLearnPluginParameterAction learn(-1, "dsp.input_property0", "", "plugin_index", "index");
        ASSERT_TRUE(learn.Connect(registry));
        learn.Execute();
        EXPECT_EQ(learn.CountLearners(), core->GetInputParamsCount() - 1);
        learn.Disconnect();
    }
    core->GetInputParam(0).GetWritableInfo().SetMetaDataFactory(nullptr, false);
    property->GetWritableInfo().SetMetaDataFactory(nullptr, false);
}
