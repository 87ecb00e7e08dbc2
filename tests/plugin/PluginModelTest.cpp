#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/runtime/IDynamicObject.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <fstream>
#include <string>
#include <utility>

using namespace Velk::Audio::Plugin;
using namespace Velk::DataModel::ModelFaces;
using VelkPluginTest::PluginCoreFixture;
namespace Ids = Velk::Runtime::ModelInterfaceIds;

namespace {

IParam* FindParam(Velk::AppEngine::ISkinModel& model, const char* id)
{
    auto* object = model.GetObjectsDictionary().GetObject(id);
    return object ? static_cast<IParam*>(object->GetInterface(Ids::kCaptureParam)) : nullptr;
}

} // namespace

TEST_F(PluginCoreFixture, TheCoreModelComesFromTheProductModelFile)
{
    auto core = MakeCore();
    VelkPluginTest::CDrivenTimers timers;
    Velk::System::CMutexThreadInvoker invoker;
    {
        CAudioPluginModel pluginModel(core->GetConnections(), &timers, &invoker);
        EXPECT_EQ(pluginModel.GetModel(), nullptr);
        const std::string path = std::string(core->GetDataPath().GetDataFolder()) + "Models/Vantrel.xml";
        ASSERT_TRUE(pluginModel.Load(path.c_str()));
        Velk::AppEngine::ISkinModel* model = pluginModel.GetModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(pluginModel.GetLoadLog().CountMessages(0), 0);
        EXPECT_STREQ(model->GetName(), "vantrel");

        // Only what the file uses is published from the DSP model.
        IParam* link = FindParam(*model, "link_gains");
        IParam* switchParam = FindParam(*model, "gain_link.enabled");
        ASSERT_TRUE(link && switchParam);
        EXPECT_EQ(link->GetValue(), 0.0);
        EXPECT_EQ(switchParam->GetValue(), 0.0);
        EXPECT_NE(FindParam(*model, "dsp.input1"), nullptr);
        EXPECT_NE(FindParam(*model, "dsp.input2"), nullptr);
        EXPECT_EQ(FindParam(*model, "dsp.input0"), nullptr);
        EXPECT_EQ(model->GetObjectsDictionary().GetObject("dsp.sample_rate"), nullptr);

        // Off: Rcv Gain stays; on: it follows Send Gain.
        const double rcv = core->GetInputParam(2).GetValue();
        FindParam(*model, "dsp.input1")->SetValue(-12.0);
        timers.Advance(50);
        EXPECT_EQ(core->GetInputParam(2).GetValue(), rcv);
        link->SetValue(1.0);
        EXPECT_EQ(switchParam->GetValue(), 1.0);
        FindParam(*model, "dsp.input1")->SetValue(-18.0);
        timers.Advance(50);
        EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -18.0);
        EXPECT_DOUBLE_EQ(core->GetInputParam(2).GetValue(), -18.0);

        // The meter positions follow the private outputs at the model's tick.
        for (int block = 0; block < 4; ++block)
            RunBlock(*core);
        core->Idle();
        timers.Advance(50);
        for (const auto& [id, output] : {std::pair("send_meter1", 0), std::pair("send_meter2", 4),
                                         std::pair("rcv_meter1", 9), std::pair("rcv_meter2", 13)}) {
            const IParam* meter = FindParam(*model, id);
            ASSERT_NE(meter, nullptr) << id;
            const double peak = core->GetPrivateOutputParams().Item(output).GetValue();
            EXPECT_GT(peak, -60.0) << id;
            EXPECT_NEAR(meter->GetValue(), (peak + 60.0) / 60.0, 1e-9) << id;
        }
    }
}

TEST_F(PluginCoreFixture, AFailedPreParsePublishesNothingAndKeepsNoModel)
{
    auto core = MakeCore();
    VelkPluginTest::CDrivenTimers timers;
    Velk::System::CMutexThreadInvoker invoker;
    const std::string path = temp / "broken.xml";
    std::ofstream(path) << "<MODEL id=\"vantrel\"><PARAM id=\"link_gains\"/><PARAM_LINK from=\"dsp.input1\"";

    Velk::CoreUtilities::CMemMessageLog log;
    Velk::AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
    EXPECT_FALSE(LoadPluginModelFile(path.c_str(), model, core->GetConnections(), &log, nullptr, nullptr, nullptr,
                                     nullptr, nullptr));
    EXPECT_GT(log.CountMessages(0), 0);
    for (const char* id : {"dsp.input0", "dsp.input1", "dsp.input2", "dsp.sample_rate", "link_gains"})
        EXPECT_EQ(model.GetObjectsDictionary().GetObject(id), nullptr) << id;
    model.Clear();

    // The core's model object drops a load that logged an error.
    CAudioPluginModel pluginModel(core->GetConnections(), &timers, &invoker);
    ASSERT_TRUE(pluginModel.Load(path.c_str()));
    EXPECT_EQ(pluginModel.GetModel(), nullptr);
    EXPECT_GT(pluginModel.GetLoadLog().CountMessages(0), 0);
}

TEST_F(PluginCoreFixture, TheCoreOwnsItsModelAndSavesItUnderModel)
{
    VelkPluginTest::CDrivenTimers timers;
    Velk::System::CMutexThreadInvoker invoker;
    std::string saved;
    {
        auto core = MakeCore();
        ASSERT_TRUE(core->LoadPluginModel(&timers, &invoker));
        IAudioPluginModel* pluginModel = core->GetConnections().GetPluginModel();
        ASSERT_EQ(pluginModel, core->GetPluginModel());
        ASSERT_NE(pluginModel->GetModel(), nullptr);
        EXPECT_EQ(pluginModel->GetExportModelA(), nullptr);
        EXPECT_EQ(pluginModel->GetExportModelB(), nullptr);
        FindParam(*pluginModel->GetModel(), "link_gains")->SetValue(1.0);
        saved = core->SaveStateText(nullptr);
        const size_t model = saved.find("<model");
        ASSERT_NE(model, std::string::npos) << saved;
        EXPECT_NE(saved.find("link_gains", model), std::string::npos) << saved;
    }

    // Read before the model is loaded, the state is applied by the load;
    // read after, at once; either way it writes back the same.
    auto core = MakeCore();
    ASSERT_TRUE(core->LoadStateText(saved.data(), saved.size(), nullptr));
    ASSERT_TRUE(core->LoadPluginModel(&timers, &invoker));
    Velk::AppEngine::ISkinModel& model = *core->GetPluginModel()->GetModel();
    EXPECT_EQ(FindParam(model, "link_gains")->GetValue(), 1.0);
    EXPECT_EQ(FindParam(model, "gain_link.enabled")->GetValue(), 1.0);
    EXPECT_EQ(core->SaveStateText(nullptr), saved);
    FindParam(model, "link_gains")->SetValue(0.0);
    ASSERT_TRUE(core->LoadStateText(saved.data(), saved.size(), nullptr));
    EXPECT_EQ(FindParam(model, "link_gains")->GetValue(), 1.0);

    // Skins see it through the record, as "vantrel".
    Velk::CoreUtilities::CMemMessageLog log;
    Velk::AppEngine::CSkinModel skin(&timers, &invoker, nullptr, &log);
    IAudioPluginModel& published = *core->GetConnections().GetPluginModel();
    SetUpSkinModel(skin, core->GetConnections(), nullptr,
                   {published.GetModel(), published.GetExportModelA(), published.GetExportModelB()}, nullptr, {},
                   nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_NE(skin.GetObjectsDictionary().GetObject("vantrel.link_gains"), nullptr);
    skin.Clear();
}
