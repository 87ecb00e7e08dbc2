// The small PluginHost skin actions over a custom property holding the test
// VST2 effect ("Gain" in dB and "Drive"), connected to a bare skin model.
#include "appengine/model/CSkinModel.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/gui/CListPluginParametersAction.h"
#include "audio/pluginhost/gui/CLoadPluginPresetAction.h"
#include "audio/pluginhost/gui/CPluginParamLearningAction.h"
#include "audio/pluginhost/gui/CPluginParameterStringToValueAction.h"
#include "audio/pluginhost/gui/HostedPluginAccess.h"
#include "audio/pluginhost/gui/PluginHostActionFactories.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::PluginHost;
using Velk::AppEngine::CSkinModel;
using Velk::AppEngine::ICustomAction;
using Velk::DataModel::Objects::CCaptureCustomProperty;
using Velk::DataModel::Objects::CCaptureParam;
using Velk::DataModel::Objects::CCaptureString;
namespace fs = std::filesystem;

namespace {

class CRecordingLog : public Velk::Core::IMessageLog
{
public:
    void Log(int, const char* text, int) override { messages.emplace_back(text ? text : ""); }
    bool Has(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m == text)
                return true;
        return false;
    }
    std::vector<std::string> messages;
};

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
    CSkinModel model {nullptr, nullptr};
};

Velk::Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> items)
{
    Velk::Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : items)
        attributes.SetValue(name, value);
    return attributes;
}

template <class T>
std::unique_ptr<T> Create(Velk::AppEngine::ICustomActionFactory& factory,
                          const Velk::Containers::IConstNamedAttributes& attributes)
{
    std::unique_ptr<ICustomAction> action(factory.CreateAction(attributes));
    T* typed = dynamic_cast<T*>(action.get());
    if (typed)
        action.release();
    return std::unique_ptr<T>(typed);
}

class PluginHostActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "plugins");
        fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "plugins/VelkTestEffect.so");
        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> value(
            loader.Load((m_folder / "plugins/VelkTestEffect.so").c_str()));
        ASSERT_TRUE(value);
        plugin = new CCaptureCustomProperty();
        plugin->SetValue(*value);
        registry.model.AddCustomProperty("dsp.input_property2", plugin, nullptr, true);
        ASSERT_TRUE(HostedPlugin::ParamsOf(plugin));

        index = AddParam("index", -10.0, 10.0);
        position = AddParam("position", 0.0, 1.0);
        status = AddParam("status", 0.0, 1.0);
        pluginIndex = AddParam("plugin_index", -1.0, 100.0);
        text = new CCaptureString("");
        registry.model.AddString("text", text, nullptr, true);
        list = new CCaptureString("unset");
        registry.model.AddString("list", list, nullptr, true);
        mapping = new CCaptureCustomProperty();
        mapping->SetValue(CParamsMappingTable());
        registry.model.AddCustomProperty("mapping", mapping, nullptr, true);
        registry.model.AddAction("gui.BeginCapture", new Velk::DataModel::Objects::CAction(&begins), nullptr, true);
        registry.model.AddAction("gui.EndCapture", new Velk::DataModel::Objects::CAction(&ends), nullptr, true);
    }

    CCaptureParam* AddParam(const char* id, double min, double max)
    {
        auto* param = new CCaptureParam();
        param->GetWritableInfo().SetMin(min);
        param->GetWritableInfo().SetMax(max);
        param->SetValue(min);
        registry.model.AddParam(id, param, nullptr, true);
        return param;
    }

    Velk::Audio::Plugin::IPluginParam& Hosted(int i) { return *HostedPlugin::ParamsOf(plugin)->GetAt(i); }
    const CParamsMappingTable& Mapping() const
    {
        return dynamic_cast<const CParamsMappingTable&>(mapping->GetValue());
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_env {kVSTPathVariable, m_folder / "plugins"};
    CRegistry registry;
    CRecordingLog log;
    CCounter begins;
    CCounter ends;
    CCaptureCustomProperty* plugin = nullptr;
    CCaptureCustomProperty* mapping = nullptr;
    CCaptureParam* index = nullptr;
    CCaptureParam* position = nullptr;
    CCaptureParam* status = nullptr;
    CCaptureParam* pluginIndex = nullptr;
    CCaptureString* text = nullptr;
    CCaptureString* list = nullptr;
};

} // namespace

TEST(PluginHostActionRules, IndicesRoundHalfAwayFromZero)
{
    const struct
    {
        double value;
        int32_t index;
    } cases[] = {{2.5, 3}, {-0.5, -1}, {2.49, 2}, {0.0, 0}, {-1.5, -2}, {1e12, 2147483647}, {std::nan(""), -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HostedPlugin::RoundIndex(c.value), c.index) << c.value;
}

TEST(PluginHostActionRules, AssignCreationNeedsAControlIndexFrom0To4095)
{
    const struct
    {
        const char* value; // null: missing
        int32_t created;   // -1: refused
    } cases[] = {{"3", 3}, {"true", 1}, {"false", 0}, {"4095", 4095}, {"-1", -1}, {nullptr, -1},
                 {"4096", -1}, {"2x", -1}, {"", -1}, {"99999999999", -1}};
    CAssignPluginParametersActionFactory factory;
    CRecordingLog log;
    factory.SetMessageLog(&log);
    for (const auto& c : cases) {
        log.messages.clear();
        auto attributes = c.value ? Attributes({{"mapped_parameter_index", c.value}}) : Attributes({});
        auto action = Create<CAssignPluginParametersAction>(factory, attributes);
        if (c.created < 0) {
            EXPECT_EQ(action, nullptr) << (c.value ? c.value : "(missing)");
            EXPECT_TRUE(log.Has(CAssignPluginParametersActionFactory::kBadIndexMessage));
        } else {
            ASSERT_NE(action, nullptr) << c.value;
            EXPECT_EQ(action->GetMappedParameterIndex(), c.created);
            EXPECT_TRUE(log.messages.empty());
        }
    }
}

TEST(PluginHostActionRules, FlagsAreTrueOnlyForTrueAndOne)
{
    const struct
    {
        const char* value;
        bool sync;
    } cases[] = {{"true", true}, {"1", true}, {"TRUE", false}, {"yes", false}, {"0", false}, {"", false}};
    CListPluginParametersActionFactory factory;
    for (const auto& c : cases) {
        auto action = Create<CListPluginParametersAction>(factory, Attributes({{"sync", c.value}}));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->IsSync(), c.sync) << c.value;
    }
    // The position/text pair reads the same attributes; note the crossed names.
    CPluginParameterValueToStringActionFactory toText;
    auto positionToString = Create<CPluginParameterValueToStringAction>(
        toText, Attributes({{"plugin_property_id", "p"}, {"param_index_param_id", "i"},
                            {"param_position_param_id", "x"}, {"param_value_string_id", "s"}, {"sync", "1"}}));
    ASSERT_NE(positionToString, nullptr);
    EXPECT_EQ(positionToString->GetIds().positionParamId, "x");
    EXPECT_TRUE(positionToString->GetIds().sync);
    CPluginParameterStringToValueActionFactory toValue;
    EXPECT_NE(Create<CPluginParameterStringToValueAction>(toValue, Attributes({})), nullptr);
    CLoadPluginPresetActionFactory preset;
    auto presetAction = Create<CLoadPluginPresetAction>(preset, Attributes({{"sync_path", "true"}}));
    ASSERT_NE(presetAction, nullptr);
    EXPECT_TRUE(presetAction->IsSyncPath());
    CLearnPluginParameterActionFactory learn;
    auto learnAction = Create<CLearnPluginParameterAction>(learn, Attributes({{"plugin_param_mapping_index", "x"}}));
    ASSERT_NE(learnAction, nullptr);
    EXPECT_EQ(learnAction->GetMappingIndex(), -1);
}

TEST_F(PluginHostActionsTest, LookUpFailuresNameTheIdentifier)
{
    CListPluginParametersAction missing("nothing", "list", false);
    missing.SetMessageLog(&log);
    EXPECT_FALSE(missing.Connect(registry));
    EXPECT_TRUE(log.Has("nothing: Unknown identifier (object does not exist)."));
    CListPluginParametersAction wrong("text", "list", false);
    wrong.SetMessageLog(&log);
    EXPECT_FALSE(wrong.Connect(registry));
    EXPECT_TRUE(log.Has("text: Unknown object identifier (wrong object type)."));
}

TEST_F(PluginHostActionsTest, ParameterNamesAreListedWithSemicolons)
{
    CListPluginParametersAction action("dsp.input_property2", "list", true);
    ASSERT_TRUE(action.Connect(registry));
    EXPECT_STREQ(list->GetValue(), "Gain;Drive") << "sync lists at connection";
    // A property that holds no plug-in lists nothing.
    plugin->SetValue(CParamsMappingTable());
    EXPECT_STREQ(list->GetValue(), "");
    action.Disconnect();
}

TEST_F(PluginHostActionsTest, PositionToStringUsesTheHostedParametersText)
{
    CPluginParameterValueToStringAction action({"dsp.input_property2", "index", "position", "text", true});
    ASSERT_TRUE(action.Connect(registry));
    index->SetValue(0.0);
    position->SetValue(0.5);
    EXPECT_STREQ(text->GetValue(), "50 %");
    position->SetValue(1.0);
    EXPECT_STREQ(text->GetValue(), "100 %");
    const struct
    {
        double index;
        const char* text;
    } cases[] = {{0.4, "100 %"}, {2.5, ""}, {-0.5, ""}, {1.49, nullptr}};
    for (const auto& c : cases) {
        index->SetValue(c.index);
        if (c.text)
            EXPECT_STREQ(text->GetValue(), c.text) << c.index;
    }
    EXPECT_STRNE(text->GetValue(), "") << "index 1.49 is the second parameter";
    EXPECT_EQ(Hosted(0).GetValue(), 0.5) << "reading never writes the plug-in";
}

TEST_F(PluginHostActionsTest, StringToPositionParsesAndRewritesInTheParametersForm)
{
    index->SetValue(0.0);
    CPluginParameterStringToValueAction action({"dsp.input_property2", "index", "position", "text", true});
    ASSERT_TRUE(action.Connect(registry));
    text->BeginCapture();
    EXPECT_TRUE(position->IsCaptured()) << "a text edit is one gesture on the position";
    text->SetValue("25");
    text->EndCapture();
    EXPECT_FALSE(position->IsCaptured());
    EXPECT_DOUBLE_EQ(position->GetValue(), 0.25);
    const std::string written = text->GetValue();
    EXPECT_EQ(written, "25 %") << "a bare number gets the parameter's own form and unit";
    const double before = position->GetValue();
    text->SetValue("not a number");
    EXPECT_EQ(position->GetValue(), before) << "an unparsable text leaves the position";
    EXPECT_EQ(std::string(text->GetValue()), written) << "and the text comes back in the parameter's form";
}

TEST_F(PluginHostActionsTest, LearningReportsTheLastMovedParameterUntilToggledOff)
{
    CLearnPluginParameterAction action(-1, "dsp.input_property2", "status", "plugin_index", "index");
    ASSERT_TRUE(action.Connect(registry));
    EXPECT_EQ(action.GetMappingIndex(), 2) << "from the property's identifier";
    action.Execute();
    EXPECT_EQ(status->GetValue(), 1.0);
    EXPECT_EQ(action.CountLearners(), 2);
    Hosted(1).SetValue(0.3);
    EXPECT_EQ(index->GetValue(), 1.0);
    EXPECT_EQ(pluginIndex->GetValue(), 2.0);
    EXPECT_GE(begins.runs, 1);
    EXPECT_EQ(begins.runs, ends.runs);
    Hosted(0).SetValue(0.7);
    EXPECT_EQ(index->GetValue(), 0.0) << "learning stays on";

    // A new plug-in in the property re-arms the learners.
    Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> other(
        loader.Load((m_folder / "plugins/VelkTestEffect.so").c_str()));
    plugin->SetValue(*other);
    EXPECT_EQ(action.CountLearners(), 2);
    Hosted(1).SetValue(0.9);
    EXPECT_EQ(index->GetValue(), 1.0);

    action.Execute();
    EXPECT_EQ(status->GetValue(), 0.0);
    EXPECT_EQ(action.CountLearners(), 0);
    index->SetValue(5.0);
    Hosted(0).SetValue(0.1);
    EXPECT_EQ(index->GetValue(), 5.0);
}

TEST_F(PluginHostActionsTest, LearningNeedsAMappingIndexAndTheCaptureActions)
{
    auto* hosted = new CCaptureCustomProperty();
    hosted->SetValue(plugin->GetValue());
    registry.model.AddCustomProperty("hosted", hosted, nullptr, true);
    CLearnPluginParameterAction noDigits(-1, "hosted", "status", "", "index");
    ASSERT_TRUE(noDigits.Connect(registry));
    EXPECT_EQ(noDigits.GetMappingIndex(), -1);
    noDigits.Execute();
    EXPECT_EQ(status->GetValue(), 1.0) << "the mode toggles";
    EXPECT_EQ(noDigits.CountLearners(), 0) << "but nothing is learned";
    noDigits.Execute();

    registry.model.RemoveObject("gui.EndCapture");
    CLearnPluginParameterAction action(0, "dsp.input_property2", "", "", "index");
    action.SetMessageLog(&log);
    EXPECT_FALSE(action.Connect(registry));
    EXPECT_TRUE(log.Has("gui.EndCapture: Unknown identifier (object does not exist)."));
}

TEST_F(PluginHostActionsTest, AssigningAddsEachMovedParameterOnceAndGrowsTheTable)
{
    CAssignPluginParametersAction action(-1, "dsp.input_property2", "status", "mapping", 3);
    ASSERT_TRUE(action.Connect(registry));
    action.Execute();
    Hosted(1).SetValue(0.2);
    Hosted(1).SetValue(0.4);
    ASSERT_EQ(Mapping().GetMap().size(), 4u);
    ASSERT_EQ(Mapping().GetMap()[3].entries.size(), 1u);
    const CParamsMappingTable::PluginParamIndex expected {2, 1, 0.0, 1.0};
    EXPECT_EQ(Mapping().GetMap()[3].entries[0], expected);
    Hosted(0).SetValue(0.9);
    ASSERT_EQ(Mapping().GetMap()[3].entries.size(), 2u);
    EXPECT_EQ(Mapping().GetMap()[3].entries[1].paramIndex, 0);
    EXPECT_TRUE(Mapping().GetMap()[0].entries.empty());
    action.Execute();
    EXPECT_EQ(action.CountLearners(), 0);
    EXPECT_EQ(status->GetValue(), 0.0) << "twice toggled: minimum, no learner alive";
    Hosted(1).SetValue(0.1);
    EXPECT_EQ(Mapping().GetMap()[3].entries.size(), 2u);
}

TEST_F(PluginHostActionsTest, PresetActionDoesNothingForAHostedVSTOrAnEmptyPath)
{
    CLoadPluginPresetAction action("dsp.input_property2", "text", true);
    ASSERT_TRUE(action.Connect(registry));
    EXPECT_STREQ(text->GetValue(), "") << "a VST plug-in has no presets manager to follow";
    action.Execute();
    text->SetValue((m_folder / "missing.preset").c_str());
    action.Execute();
    EXPECT_EQ(Hosted(0).GetValue(), 0.5);
}
