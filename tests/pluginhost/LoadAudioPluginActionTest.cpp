#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "audio/pluginhost/core/CHostParamBase.h"

#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "audio/pluginhost/gui/CGenericPluginEditor.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "gui/core/CWidget.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/FakeHostedPlugin.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/pluginhost/LoadAudioPluginActionFixture.h"
#include "tests/support/QueuedInvoker.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::PluginHost;
using Velk::Audio::VSTHost::CVSTPluginPropertyValue;
using Velk::DataModel::Objects::CCaptureCustomProperty;
using Velk::DataModel::Objects::CCaptureParam;
using Velk::DataModel::Objects::CCaptureString;
namespace Ids = Velk::Runtime::ModelInterfaceIds;
namespace fs = std::filesystem;
namespace StandIn = Velk::Platform::Test;
using namespace VelkTest::LoadAction;

namespace {

class CLog : public Velk::Core::IMessageLog
{
public:
    void Log(int type, const char* text, int level) override
    {
        lines.push_back(text ? text : "");
        kinds.emplace_back(type, level);
    }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> kinds; // (type, level) of each line
};

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class CCountingLock : public Velk::Core::ILock
{
public:
    void Lock() override { ++locks; }
    void Unlock() override {}
    int locks = 0;
};

class LoadAudioPluginAction : public CLoadActionTest
{
protected:
    void SetUp() override
    {
        CLoadActionTest::SetUp();
        skin.Param("dsp.input_busses_count", 1.0, 0.0, 64.0);
        skin.Param("dsp.output_busses_count", 1.0, 0.0, 64.0);
        skin.Param("alive", 1.0);
        skin.Custom("dsp.input_property2");
        skin.Custom("map");
        skin.String("name");
        skin.String("custom");
        skin.String("message");
        skin.String("slot0.name", "Knob 1");
        skin.String("slot1.name", "Knob 2");
        skin.Param("loaded");
        skin.Param("error");
        skin.Param("show", 0.0);
        skin.Param("x", CLoadAudioPluginAction::kNoPosition, -1e8, 1e8);
        skin.Param("y", CLoadAudioPluginAction::kNoPosition, -1e8, 1e8);
        skin.Param("undo", 1.0);
        skin.Param("slot0", 0.0);
        skin.Param("slot1", 0.0);
        skin.Param("slot0.on", 0.0);
        skin.Param("slot1.on", 0.0);
    }
    void TearDown() override
    {
        for (auto& action : m_actions)
            action->Disconnect();
        m_actions.clear();
        skin.invoker.RunAll();
        GuiTest::TearDown();
    }

    CLoadAudioPluginAction& Make(const Attributes& attributes, bool* connected = nullptr)
    {
        CLoadAudioPluginActionFactory factory(&m_guiLock, &m_stateChanges);
        Velk::Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value);
        auto* action = dynamic_cast<CLoadAudioPluginAction*>(factory.CreateAction(named));
        EXPECT_NE(action, nullptr);
        m_actions.emplace_back(action);
        action->SetMessageLog(&log);
        const bool ok = action->Connect(skin);
        if (connected)
            *connected = ok;
        return *action;
    }
    // The slot action of these tests: one plug-in, two mapping slots.
    CLoadAudioPluginAction& MakeSlot()
    {
        return Make({{"plugin_property_id", "dsp.input_property2"},
                     {"plugin_name_string_id", "name"},
                     {"plugin_custom_name_string_id", "custom"},
                     {"plugin_loaded_param_id", "loaded"},
                     {"plugin_error_param_id", "error"},
                     {"plugin_show_editor_param_id", "show"},
                     {"plugin_editor_h_position_param_id", "x"},
                     {"plugin_editor_v_position_param_id", "y"},
                     {"track_plugin_undo_param_id", "undo"},
                     {"message_string_id", "message"},
                     {"param_mapping_property_id", "map"},
                     {"mapping_parameters_ids", "slot0;slot1"},
                     {"mapping_parameters_names_strings_ids", "slot0.name;slot1.name"},
                     {"mapping_enabled_param_ids", "slot0.on;slot1.on"}});
    }
    // A hosted parameter whose gestures the test plays as the plug-in would.
    struct CPluginParam
    {
        Velk::Audio::Plugin::IPluginParam& param;
        void BeginCapture() { dynamic_cast<CHostParamBase&>(param).NotifyBeginCapture(); }
        void EndCapture() { dynamic_cast<CHostParamBase&>(param).NotifyEndCapture(); }
        void SetValue(double value) { param.SetValue(value); }
    };
    static CPluginParam PluginParam(CLoadAudioPluginAction& action, int index)
    {
        return {*action.GetProcessor()->GetParams()->GetAt(index)};
    }

    CCountingLock m_guiLock;
    CCounter m_stateChanges;
    CLog log;
};

} // namespace

TEST_F(LoadAudioPluginAction, AttributesTakeTheirDefaultsAndTheMappingIndexComesFromTheProperty)
{
    skin.Custom("dsp.input_property12");
    skin.Custom("dsp.input_propertyX");
    struct Case
    {
        Attributes attributes;
        std::string sampleRateId;
        std::string noPlugin;
        bool copyPaste;
        int32_t mappingIndex;
    };
    const Case cases[] = {
        {{{"plugin_property_id", "dsp.input_property12"}}, "dsp.sample_rate", "No Plug-in", true, 12},
        {{{"plugin_property_id", "dsp.input_property12"}, {"sample_rate_param_id", ""}, {"no_plugin_string", ""}},
         "dsp.sample_rate", "", true, 12},
        {{{"plugin_property_id", "dsp.input_propertyX"}, {"enable_copy_paste", "no"}}, "dsp.sample_rate",
         "No Plug-in", true, -1},
        {{{"plugin_property_id", "dsp.input_property12"}, {"enable_copy_paste", "0"},
          {"plugin_param_mapping_index", "true"}},
         "dsp.sample_rate", "No Plug-in", false, 1},
        {{{"sample_rate_param_id", "rate"}, {"enable_copy_paste", "false"}, {"plugin_param_mapping_index", "3x"},
          {"no_plugin_string", "Empty"}},
         "rate", "Empty", false, 3},
    };
    for (const Case& c : cases) {
        CLoadAudioPluginAction& action = Make(c.attributes);
        EXPECT_EQ(action.GetSampleRateParamId().GetString(), c.sampleRateId);
        EXPECT_EQ(action.GetNoPluginString().GetString(), c.noPlugin);
        EXPECT_EQ(action.IsCopyPasteEnabled(), c.copyPaste);
        EXPECT_EQ(action.GetMappingIndex(), c.mappingIndex);
    }
    // Lists keep their empty entries; an empty value gives none.
    CLoadAudioPluginAction& lists = Make({{"mapping_parameters_ids", ";a;;b;"}, {"midi_input_ports", ""}});
    ASSERT_EQ(lists.GetMappingParamIds().size(), 5u);
    EXPECT_STREQ(lists.GetMappingParamIds()[1].GetString(), "a");
    EXPECT_STREQ(lists.GetMappingParamIds()[3].GetString(), "b");
    EXPECT_TRUE(lists.GetMidiInputPorts().empty());
}

TEST_F(LoadAudioPluginAction, ConnectReportsMissingAndWronglyTypedObjects)
{
    bool connected = true;
    Make({{"plugin_property_id", "nothing"}, {"plugin_name_string_id", "loaded"}}, &connected);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(log.Has("nothing: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(log.Has("loaded: Unknown object identifier (wrong object type)."));
    EXPECT_TRUE(log.Has("velkUI.widget: Unknown identifier (object does not exist)."));

    log.lines.clear();
    Make({{"plugin_property_id", "dsp.input_property2"}}, &connected);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(log.Has("dsp.input_property2: Unknown identifier (object does not exist)."));
}

TEST_F(LoadAudioPluginAction, MissingOptionalObjectsAreReportedButOnlyTheEssentialOnesFailTheConnection)
{
    // Every object beside the plug-in property, the sample rate and "alive"
    // may be missing: each is reported as the skin's error, the rest binds.
    for (const char* id : {"dsp.max_block_size", "dsp.connected_inputs_count", "dsp.input_busses_count", "name"})
        skin.objects.erase(id);
    bool connected = false;
    CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"plugin_name_string_id", "name"},
                                           {"plugin_loaded_param_id", "loaded"},
                                           {"plugin_bypass_param_id", "custom"},
                                           {"mapping_parameters_ids", "slot0;gone"}},
                                          &connected);
    EXPECT_TRUE(connected);
    for (const char* line : {"dsp.max_block_size: Unknown identifier (object does not exist).",
                             "dsp.connected_inputs_count: Unknown identifier (object does not exist).",
                             "dsp.input_busses_count: Unknown identifier (object does not exist).",
                             "name: Unknown identifier (object does not exist).",
                             "custom: Unknown object identifier (wrong object type).",
                             "gone: Unknown identifier (object does not exist)."})
        EXPECT_TRUE(log.Has(line)) << line;
    for (const auto& kind : log.kinds)
        EXPECT_EQ(kind, std::make_pair(0, 0));
    // What was found stays bound.
    auto effect = LoadEffect();
    ASSERT_TRUE(effect && effect->GetPlugin());
    Host(*effect);
    EXPECT_EQ(skin.Value("loaded"), 1.0);
    EXPECT_NE(action.GetPluginInstance(), nullptr);

    // The essential ones: a plug-in property that is a custom property, the
    // sample rate and "alive".
    skin.Param("map2");
    Make({{"plugin_property_id", "map2"}}, &connected);
    EXPECT_FALSE(connected);
    Make({{"plugin_property_id", "dsp.input_property2"}, {"sample_rate_param_id", "rate"}}, &connected);
    EXPECT_FALSE(connected);
    skin.objects.erase("alive");
    Make({{"plugin_property_id", "dsp.input_property2"}}, &connected);
    EXPECT_FALSE(connected);
}

TEST_F(LoadAudioPluginAction, BindsTheHostedPluginOnceAndClearingForgetsTheEditorPosition)
{
    CLoadAudioPluginAction& action = MakeSlot();
    EXPECT_EQ(skin.Text("name"), "No Plug-in");
    EXPECT_EQ(skin.Value("loaded"), 0.0);

    auto effect = LoadEffect();
    ASSERT_TRUE(effect && effect->GetPlugin());
    Host(*effect);
    ASSERT_NE(action.GetPluginInstance(), nullptr);
    EXPECT_EQ(action.GetBoundHolder(), effect->GetPlugin());
    EXPECT_EQ(skin.Value("loaded"), 1.0);
    EXPECT_EQ(skin.Value("error"), 0.0);
    EXPECT_FALSE(skin.Text("name").empty());
    EXPECT_NE(skin.Text("name"), "No Plug-in");
    skin.strings["custom"]->SetValue("Lead Fx");
    EXPECT_EQ(skin.Text("name"), "Lead Fx");

    // The same holder again: nothing is re-bound (the learners stay).
    action.SetLearningOn(true);
    action.StartLearning();
    ASSERT_EQ(action.GetLearnerCount(), 2u);
    Host(*effect);
    EXPECT_EQ(action.GetLearnerCount(), 2u);

    skin.params["x"]->SetValue(120.0);
    skin.params["y"]->SetValue(80.0);
    Host(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(action.GetBoundHolder(), nullptr);
    EXPECT_EQ(action.GetLearnerCount(), 0u);
    EXPECT_EQ(skin.Value("x"), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(skin.Value("y"), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(skin.Value("show"), 0.0);
    EXPECT_EQ(skin.Value("loaded"), 0.0);
    EXPECT_EQ(skin.Text("name"), "No Plug-in");
}

TEST_F(LoadAudioPluginAction, MappedControlsFollowTheirParameterOnlyDuringAGesture)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    ASSERT_NE(action.GetProcessor(), nullptr);
    Map({{{2, 0, 0.25, 0.75}}, {{2, 1, 0.3, 0.3}}});
    ASSERT_EQ(action.GetMappedParameterCount(), 2u);
    EXPECT_EQ(skin.Value("slot0.on"), 1.0);
    EXPECT_EQ(skin.Text("slot0.name"), "Gain");

    auto gain = PluginParam(action, 0);
    auto drive = PluginParam(action, 1);
    struct Step
    {
        double value;
        double slot0;
    };
    gain.BeginCapture();
    for (const Step& step : {Step {0.6, 0.7}, Step {0.5, 0.5}, Step {0.8, 1.0}, Step {0.1, 0.0}}) {
        gain.SetValue(step.value);
        skin.invoker.RunAll();
        EXPECT_NEAR(skin.Value("slot0"), step.slot0, 1e-6) << step.value;
    }
    gain.EndCapture();
    skin.invoker.RunAll();
    // Outside a gesture the control stays where it is.
    gain.SetValue(0.5);
    skin.invoker.RunAll();
    EXPECT_DOUBLE_EQ(skin.Value("slot0"), 0.0);

    drive.BeginCapture();
    drive.SetValue(0.9);
    skin.invoker.RunAll();
    EXPECT_DOUBLE_EQ(skin.Value("slot1"), 0.3);
    drive.EndCapture();
    skin.invoker.RunAll();

    // Items of other plug-ins or out of range are left alone.
    Map({{{1, 0, 0.0, 1.0}, {2, 7, 0.0, 1.0}}});
    EXPECT_EQ(action.GetMappedParameterCount(), 0u);
    EXPECT_EQ(skin.Value("slot1.on"), 0.0);
}

TEST_F(LoadAudioPluginAction, MappingWaitsWhileTheSkinIsNotAlive)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    skin.params["alive"]->SetValue(0.0);
    Map({{{2, 0, 0.0, 1.0}}});
    EXPECT_EQ(action.GetMappedParameterCount(), 0u);
    EXPECT_TRUE(action.IsMappingPending());
    skin.params["alive"]->SetValue(1.0);
    EXPECT_EQ(action.GetMappedParameterCount(), 1u);
    EXPECT_FALSE(action.IsMappingPending());
}

TEST_F(LoadAudioPluginAction, LearningAssignsTheTouchedParameterToAFreeControl)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    Map({{}, {{2, 1, 0.0, 1.0}}});
    action.StartLearning();
    ASSERT_EQ(action.GetLearnerCount(), 2u);
    EXPECT_TRUE(action.GetLearner(0)->IsLearning());
    EXPECT_FALSE(action.GetLearner(1)->IsLearning());

    auto gain = PluginParam(action, 0);
    gain.BeginCapture();
    skin.invoker.RunAll();
    gain.EndCapture();
    skin.invoker.RunAll();
    const CParamsMappingTable* table = action.GetMappingTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetMap()[0].entries.size(), 1u);
    EXPECT_EQ(table->GetMap()[0].entries[0].paramIndex, 0);
    EXPECT_EQ(skin.Text("message"), "Gain mapped to slot0");
    EXPECT_FALSE(action.GetLearner(0)->IsLearning());
    EXPECT_GT(m_guiLock.locks, 0);

    // Every control taken: the next parameter cannot be learned.
    action.StopLearning();
    Map({{{2, 0, 0.0, 1.0}}, {{2, 0, 0.0, 1.0}}});
    action.StartLearning();
    auto drive = PluginParam(action, 1);
    drive.BeginCapture();
    skin.invoker.RunAll();
    drive.EndCapture();
    skin.invoker.RunAll();
    EXPECT_EQ(skin.Text("message"), "Mapping failed: no control available.");
    EXPECT_TRUE(action.GetLearner(1)->IsLearning());
    EXPECT_EQ(action.GetMappingTable()->GetMap().size(), 2u);
}

TEST_F(LoadAudioPluginAction, ToggleUnassignsAndResetsTheSlotName)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    EXPECT_TRUE(action.ToggleParamAssignmentInProperty(1));
    EXPECT_EQ(skin.Text("slot0.name"), "Drive");
    EXPECT_EQ(skin.Value("slot0.on"), 1.0);
    EXPECT_TRUE(action.ToggleParamAssignmentInProperty(1));
    EXPECT_EQ(skin.Text("slot0.name"), "Knob 1");
    EXPECT_EQ(skin.Value("slot0.on"), 0.0);
    EXPECT_TRUE(action.GetMappingTable()->GetMap()[0].entries.empty());
}

TEST_F(LoadAudioPluginAction, AGestureSignalsTheGUITwiceWithUndoTrackingAndOnceWithout)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    auto gain = PluginParam(action, 0);
    auto gesture = [&] {
        m_stateChanges.count = 0;
        gain.BeginCapture();
        for (double v : {0.1, 0.2, 0.3})
            gain.SetValue(v);
        gain.EndCapture();
        skin.invoker.RunAll();
        return m_stateChanges.count;
    };
    EXPECT_EQ(gesture(), 2);
    skin.params["undo"]->SetValue(0.0);
    EXPECT_FALSE(action.IsUndoTracked());
    EXPECT_EQ(gesture(), 1);
    action.ToggleUndoTracking();
    EXPECT_EQ(skin.Value("undo"), 1.0);
    EXPECT_EQ(gesture(), 2);
    // An extra end keeps the count at 0.
    gain.EndCapture();
    EXPECT_EQ(action.GetCaptureCounter(), 0);
}

TEST_F(LoadAudioPluginAction, WorkPostedFromOtherThreadsRunsOnlyWhileTheActionLives)
{
    skin.fromOtherThread = true;
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    auto gain = PluginParam(action, 0);
    auto gesture = [&] {
        gain.BeginCapture();
        gain.SetValue(0.1);
        gain.SetValue(0.2);
        gain.EndCapture();
    };
    gesture();
    EXPECT_EQ(m_stateChanges.count, 0) << "posted, not run";
    skin.otherThread.RunAll();
    EXPECT_EQ(m_stateChanges.count, 2);

    m_stateChanges.count = 0;
    gesture();
    action.Disconnect();
    m_actions.clear();
    skin.otherThread.RunAll();
    EXPECT_EQ(m_stateChanges.count, 0);
}

TEST_F(LoadAudioPluginAction, AudioSetupReadsTheDSPParameters)
{
    skin.params["dsp.connected_inputs_count"]->SetValue(2.4);
    skin.params["dsp.connected_outputs_count"]->SetValue(5.6);
    CLoadAudioPluginAction& full = MakeSlot();
    const auto setup = full.GetAudioSetup();
    EXPECT_EQ(setup.sampleRate, 44100.0);
    EXPECT_EQ(setup.blockSize, 512);
    EXPECT_EQ(setup.inputChannels, 2);
    EXPECT_EQ(setup.outputChannels, 5);
    EXPECT_EQ(setup.reserved1, 1);
    EXPECT_EQ(setup.reserved2, 1);

    CLoadAudioPluginAction& bare = Make({{"max_block_size_param_id", "none"}});
    for (const char* id : {"dsp.connected_inputs_count", "dsp.connected_outputs_count", "dsp.input_busses_count",
                           "dsp.output_busses_count"})
        skin.objects.erase(id);
    bare.Connect(skin);
    const auto partial = bare.GetAudioSetup();
    EXPECT_EQ(partial.sampleRate, 44100.0);
    EXPECT_EQ(partial.blockSize, 0);
    EXPECT_EQ(partial.inputChannels, -1);
    EXPECT_EQ(partial.outputChannels, -1);
    EXPECT_EQ(partial.reserved1, 0);
    EXPECT_EQ(partial.reserved2, 0);
}

TEST_F(LoadAudioPluginAction, AMissingModuleIsReportedWithItsPath)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    ASSERT_TRUE(effect);
    fs::remove(m_folder / "plugins/VelkTestEffect.so");
    Velk::Serialization::CMemDataObject state;
    ASSERT_TRUE(effect->SerializeTo(state));
    effect.reset();
    CVSTPluginPropertyValue restored;
    restored.DeSerializeFrom(state);
    ASSERT_EQ(restored.GetPlugin(), nullptr);
    Host(restored);
    EXPECT_EQ(skin.Text("name"), "Plug-In Missing!");
    EXPECT_EQ(skin.Value("error"), 1.0);
    std::string caption;
    const std::string text = action.GetLoadReportText(caption);
    EXPECT_EQ(caption, "Error Loading " + std::string(restored.GetPluginName().GetString()));
    EXPECT_EQ(text.rfind("Could not load the following plug-in:\n" + restored.GetPath(), 0), 0u) << text;
    EXPECT_NE(text.find("properly installed and 64-bit Linux compatible."), std::string::npos) << text;
}

TEST_F(LoadAudioPluginAction, TheEditorOpensBesideItsOwnerAndStoredPositionsAreFittedToTheDesktop)
{
    Velk::GUI::CFrameWindow frame;
    frame.SetPosition(Velk::Core::C2DPoint(200, 150));
    ASSERT_TRUE(frame.Create(nullptr));
    CPlainWidget content;
    content.SetSize(Velk::Core::C2DSize(300, 200));
    ASSERT_TRUE(content.CreateInWindow(&frame));
    frame.Show(true);
    skin.Widget(&content);
    {
        CLoadAudioPluginAction& action = MakeSlot();
        auto effect = LoadEffect();
        Host(*effect);
        skin.params["show"]->SetValue(1.0);
        CPluginEditorWindow* window = action.GetEditorWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsShown());
        // Beside the owner, to its right and level with its top: it covers
        // neither the slot nor its menu.
        RECT owner {}, editor {};
        GetWindowRect(frame.GetHandle(), &owner);
        GetWindowRect(window->GetHandle(), &editor);
        EXPECT_EQ(editor.left, owner.right + 8);
        EXPECT_EQ(editor.top, owner.top);

        // Moving the window stores its position; a stored position far off
        // the screen is brought back inside the desktop.
        window->SetPosition(Velk::Core::C2DPoint(40, 30));
        StandIn::PumpMessages();
        EXPECT_EQ(skin.Value("x"), 40.0);
        EXPECT_EQ(skin.Value("y"), 30.0);
        skin.params["x"]->SetValue(-50000.0);
        const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        EXPECT_EQ(window->GetPosition().x, left);
        skin.params["y"]->SetValue(90000.0);
        Velk::Core::C2DSize size;
        window->GetSize(size);
        const int32_t bottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        EXPECT_LE(window->GetPosition().y + int32_t(size.height), bottom);

        // Closing the window by the user sets the show parameter to 0.
        SendMessageW(window->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(skin.Value("show"), 0.0);
        for (auto& a : m_actions)
            a->Disconnect();
        m_actions.clear();
    }
    content.DestroySystemObject();
    frame.DestroySystemObject();
}

namespace {

constexpr const char* kGenericSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN author="Velk tests" name="Generic">
  <ROW h_margin="10" v_margin="10" spacing="10" back_color="#203040">
    <INVISIBLE_PARAM_KNOB id="gain" param_id="dsp.input0" width="60" height="60" pixel_range="100"/>
    <INVISIBLE_PARAM_KNOB id="drive" param_id="dsp.input1" width="60" height="60" pixel_range="100"/>
  </ROW>
</SKIN>
)";

// Skin windows make some objects once for the process: made before the
// stand-in's objects are counted.
class LoadAudioPluginActionGeneric : public LoadAudioPluginAction
{
protected:
    void SetUp() override
    {
        static bool warmedUp = false;
        if (!warmedUp) {
            warmedUp = true;
            std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
                Velk::Audio::VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
            if (plugin) {
                CGenericPluginEditor generic(plugin.get(), 1.0);
                generic.LoadSkin(WriteSkin().c_str());
                CPluginEditorWindow window;
                window.SetEditor(generic.GetEditor(), nullptr, nullptr, false);
                StandIn::PumpMessages();
                window.SetEditor(nullptr, nullptr, nullptr, false);
                StandIn::PumpMessages();
            }
        }
        LoadAudioPluginAction::SetUp();
    }
    std::string WriteSkin()
    {
        const std::string path = m_folder / "Generic.xml";
        std::ofstream(path) << kGenericSkin;
        return path;
    }
};

} // namespace

TEST_F(LoadAudioPluginActionGeneric, APluginWithoutEditorGetsTheGenericEditor)
{
    const std::string skinPath = WriteSkin();
    fs::copy_file(VelkTest::TestVSTPath("VelkTestMono"), m_folder / "plugins/VelkTestMono.so");
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CPlainWidget content;
    content.SetSize(Velk::Core::C2DSize(300, 200));
    ASSERT_TRUE(content.CreateInWindow(&frame));
    skin.Widget(&content);
    {
        CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                               {"plugin_show_editor_param_id", "show"},
                                               {"generic_editor_skin_path", skinPath.c_str()}});
        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> mono(
            loader.Load((m_folder / "plugins/VelkTestMono.so").c_str()));
        ASSERT_TRUE(mono);
        Host(*mono);
        ASSERT_EQ(action.GetPluginInstance()->GetEditor(), nullptr);
        skin.params["show"]->SetValue(1.0);
        StandIn::PumpMessages();
        CPluginEditorWindow* window = action.GetEditorWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetEditor(), nullptr) << "the generic editor";
        Velk::Core::C2DSize size;
        window->GetEditor()->GetSize(size);
        EXPECT_EQ(size, Velk::Core::C2DSize(150, 80)) << "the generic skin's size";
        action.Disconnect();
        m_actions.clear();
    }
    StandIn::PumpMessages();
    content.DestroySystemObject();
    frame.DestroySystemObject();
}

TEST_F(LoadAudioPluginActionGeneric, AnEditorThatFailsToOpenIsReportedAndTheGenericEditorTakesItsPlace)
{
    // The fake plug-in has no parameters: a generic skin without knobs.
    const std::string skinPath = m_folder / "Plain.xml";
    std::ofstream(skinPath) << R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN author="Velk tests" name="Plain"><ROW width="120" height="60" back_color="#203040"/></SKIN>
)";
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CPlainWidget content;
    content.SetSize(Velk::Core::C2DSize(300, 200));
    ASSERT_TRUE(content.CreateInWindow(&frame));
    skin.Widget(&content);
    std::vector<std::pair<std::string, std::string>> boxes; // caption, text
    auto previousBox = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string& caption,
                                                           UINT) {
        boxes.emplace_back(std::string(caption.begin(), caption.end()), std::string(text.begin(), text.end()));
        return IDOK;
    });
    for (const bool generic : {true, false}) {
        SCOPED_TRACE(generic ? "with a generic skin" : "without a generic skin");
        boxes.clear();
        VelkTest::CFakeEditor editor;
        editor.openResult = false;
        VelkTest::CFakePlugin plugin;
        plugin.editor = &editor;
        VelkTest::CHolder holder(&plugin);
        Attributes attributes {{"plugin_property_id", "dsp.input_property2"}, {"plugin_show_editor_param_id", "show"}};
        if (generic)
            attributes.emplace_back("generic_editor_skin_path", skinPath.c_str());
        CLoadAudioPluginAction& action = Make(attributes);
        // A failed assertion leaves the lambda; the action is still disconnected below.
        [&] {
            Host(VelkTest::CFakeValue(&holder));
            skin.params["show"]->SetValue(1.0);
            StandIn::PumpMessages();

            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].first, "Error Opening the Plug-In Editor");
            EXPECT_NE(boxes[0].second.find("Fake Synth"), std::string::npos) << boxes[0].second;
            EXPECT_EQ(boxes[0].second.find("generic editor") != std::string::npos, generic) << boxes[0].second;
            EXPECT_EQ(editor.opens, 1);
            CPluginEditorWindow* window = action.GetEditorWindow();
            ASSERT_NE(window, nullptr);
            if (generic) {
                ASSERT_NE(window->GetEditor(), nullptr);
                EXPECT_NE(window->GetEditor(), &editor) << "the generic editor";
                EXPECT_TRUE(window->IsEditorOpen());
                EXPECT_TRUE(window->IsShown());
                EXPECT_EQ(skin.Value("show"), 1.0);
                // Shown again, the generic editor stands in without a second report.
                skin.params["show"]->SetValue(0.0);
                skin.params["show"]->SetValue(1.0);
                StandIn::PumpMessages();
                EXPECT_EQ(boxes.size(), 1u);
                EXPECT_EQ(editor.opens, 1);
                EXPECT_TRUE(window->IsShown());
            } else {
                EXPECT_EQ(window->GetEditor(), nullptr);
                EXPECT_FALSE(window->IsShown());
                EXPECT_EQ(skin.Value("show"), 0.0);
            }
        }();
        action.Disconnect();
        m_actions.clear();
        StandIn::PumpMessages();
        EXPECT_EQ(editor.closes, 0) << "an editor that never opened is not closed";
        Host(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        skin.params["show"]->SetValue(0.0);
    }
    content.DestroySystemObject();
    frame.DestroySystemObject();
    StandIn::SetMessageBoxResponder(previousBox);
}

TEST_F(LoadAudioPluginAction, CopyPutsThePluginItsNameAndOnlyExistingAssignmentsOnTheClipboard)
{
    CLoadAudioPluginAction& action = MakeSlot();
    auto effect = LoadEffect();
    Host(*effect);
    skin.strings["custom"]->SetValue("Lead Fx");
    Map({{{2, 1, 0.0, 1.0}, {3, 0, 0.0, 1.0}}});
    Velk::System::IClipboard& system = Velk::System::GetSystemClipboard();
    Velk::Serialization::CObjectClipboard clipboard(system);
    Velk::Core::CCharString nameFormat;
    Velk::Serialization::MakeClipboardFormatName("{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}", "PluginName", nameFormat);

    action.CopyPlugin();
    EXPECT_TRUE(clipboard.CanPasteTyped(IAudioPluginPropertyValue::InterfaceId, nullptr));
    EXPECT_TRUE(clipboard.CanPaste(CLoadAudioPluginAction::kParamsMapClipboardType, nullptr));
    EXPECT_TRUE(system.IsFormatAvailable(nameFormat.GetString()));

    Map({{{3, 0, 0.0, 1.0}}});
    skin.strings["custom"]->SetValue("");
    action.CopyPlugin();
    EXPECT_TRUE(clipboard.CanPasteTyped(IAudioPluginPropertyValue::InterfaceId, nullptr));
    EXPECT_FALSE(clipboard.CanPaste(CLoadAudioPluginAction::kParamsMapClipboardType, nullptr));
    EXPECT_FALSE(system.IsFormatAvailable(nameFormat.GetString()));
    system.Clear();
}

TEST_F(LoadAudioPluginAction, ActionsDescribingTheSameFolderMenuShareIt)
{
    const Attributes folder = {{"load_save_object_id", "dsp.input_property2"},
                               {"load_save_directories", "Presets"},
                               {"load_save_file_types", "fxp"}};
    CLoadAudioPluginAction& first = Make(folder);
    CLoadAudioPluginAction& second = Make(folder);
    Attributes other = folder;
    other[1].second = "Other";
    CLoadAudioPluginAction& third = Make(other);
    ASSERT_NE(first.GetDirectoryMenu(), nullptr);
    EXPECT_EQ(first.GetDirectoryMenu(), second.GetDirectoryMenu());
    EXPECT_NE(first.GetDirectoryMenu(), third.GetDirectoryMenu());
    EXPECT_EQ(Make({}).GetDirectoryMenu(), nullptr);

    // Destroying one keeps the menu for the other; a new one after both
    // have gone gets a menu of its own.
    Velk::AppEngine::CDirectoryMenuBuilder* shared = first.GetDirectoryMenu();
    m_actions.erase(m_actions.begin());
    EXPECT_EQ(second.GetDirectoryMenu(), shared);
    m_actions.erase(m_actions.begin());
    CLoadAudioPluginAction& fresh = Make(folder);
    EXPECT_NE(fresh.GetDirectoryMenu(), nullptr);
}

TEST(LoadAudioPluginActionFactory, AGenericEditorSkinPathIsReadFromTheHostingSkinsFolder)
{
    struct Case
    {
        const char* skinFile; // null: the factory knows no skin
        const char* attribute;
        const char* expected;
    };
    const Case cases[] = {
        {"/skins/Slot/Slot.xml", "Generic/Editor.xml", "/skins/Slot/Generic/Editor.xml"},
        {"/skins/Slot/Slot.xml", "./Editor.xml", "/skins/Slot/Editor.xml"},
        // The skin's own rule: joined and normalised, no narrower, no wider.
        {"/skins/Slot/Slot.xml", "../Shared/Editor.xml", "/skins/Shared/Editor.xml"},
        {"/skins/Slot/../Slot/Slot.xml", "Editor.xml", "/skins/Slot/Editor.xml"},
        {"/skins/Slot/Slot.xml", "/elsewhere/Editor.xml", "/elsewhere/Editor.xml"},
        {"/skins/Slot/Slot.xml", "", ""},
        {"", "Editor.xml", "Editor.xml"},
        {nullptr, "Editor.xml", "Editor.xml"},
    };
    for (const Case& c : cases) {
        const std::string skinFile = c.skinFile ? c.skinFile : "";
        CLoadAudioPluginActionFactory factory(nullptr, nullptr, c.skinFile ? &skinFile : nullptr);
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> clone(factory.Clone());
        Velk::Containers::CNamedAttributes named;
        named.SetValue("generic_editor_skin_path", c.attribute);
        for (Velk::AppEngine::ICustomActionFactory* maker :
             {static_cast<Velk::AppEngine::ICustomActionFactory*>(&factory), clone.get()}) {
            std::unique_ptr<Velk::AppEngine::ICustomAction> made(maker->CreateAction(named));
            auto* action = dynamic_cast<CLoadAudioPluginAction*>(made.get());
            ASSERT_NE(action, nullptr);
            const char* path = action->GetGenericEditorSkinPath().GetString();
            EXPECT_EQ(std::string(path ? path : ""), c.expected)
                << (c.skinFile ? c.skinFile : "(none)") << " + " << c.attribute;
        }
    }
}
