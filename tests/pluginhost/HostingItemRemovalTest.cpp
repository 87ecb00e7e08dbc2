// The hosting skin actions name their plug-in property, strings and
// parameters by identifier; those of a collection item are deleted when the
// collection shrinks. Run after the item went, each action does nothing and
// says so once; once the item is back it takes the new objects.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "audio/pluginhost/gui/PluginHostActionFactories.h"

#include <string>

using namespace ModelActionsTest;
using namespace Velk::Audio::PluginHost;

namespace {

const char* const kGone = "the object it names is gone";

// Item 1 of "files" holds a property, a string and a parameter.
const char* const kItems = "<COLLECTION id=\"files\" count=\"4\">"
                           "<PROPERTY id=\"$item_id$.p\"/><STRING id=\"$item_id$.s\"/>"
                           "<PARAM id=\"$item_id$.v\" max=\"10\"/><PARAM id=\"$item_id$.w\" max=\"10\"/>"
                           "</COLLECTION>"
                           "<PROPERTY id=\"p\"/><STRING id=\"s\"/><PARAM id=\"v\" max=\"10\"/>";

struct SCase
{
    const char* name;
    // The action under test, with id "under".
    const char* element;
};

const SCase kCases[] = {
    {"ListProperty", "<ACTION type=\"PluginHost::ListPluginParameters\" id=\"under\" plugin_property_id=\"files[1].p\" "
                     "params_list_string_id=\"s\" sync=\"true\"/>"},
    {"ListString", "<ACTION type=\"PluginHost::ListPluginParameters\" id=\"under\" plugin_property_id=\"p\" "
                   "params_list_string_id=\"files[1].s\"/>"},
    {"PositionToString",
     "<ACTION type=\"PluginHost::PluginParameterPositionToString\" id=\"under\" plugin_property_id=\"files[1].p\" "
     "param_index_param_id=\"files[1].v\" param_position_param_id=\"files[1].w\" param_value_string_id=\"files[1].s\" "
     "sync=\"true\"/>"},
    {"StringToPosition",
     "<ACTION type=\"PluginHost::PluginParameterStringToPosition\" id=\"under\" plugin_property_id=\"p\" "
     "param_index_param_id=\"files[1].v\" param_position_param_id=\"files[1].w\" param_value_string_id=\"files[1].s\" "
     "sync=\"true\"/>"},
    {"LoadPresetPath", "<ACTION type=\"PluginHost::LoadPluginPreset\" id=\"under\" plugin_property_id=\"p\" "
                       "preset_path_string_id=\"files[1].s\" sync_path=\"true\"/>"},
    {"LoadPresetProperty", "<ACTION type=\"PluginHost::LoadPluginPreset\" id=\"under\" plugin_property_id=\"files[1].p\" "
                           "preset_path_string_id=\"s\"/>"},
    {"Learn", "<ACTION type=\"PluginHost::TogglePluginParamLearn\" id=\"under\" plugin_property_id=\"files[1].p\" "
              "learning_status_param_id=\"files[1].v\" plugin_index_param_id=\"files[1].w\" "
              "param_index_param_id=\"files[1].w\"/>"},
    {"Assign", "<ACTION type=\"PluginHost::TogglePluginParamsAssign\" id=\"under\" plugin_property_id=\"p\" "
               "learning_status_param_id=\"files[1].v\" param_mapping_property_id=\"files[1].p\" "
               "mapped_parameter_index=\"0\"/>"},
    // The slot itself (its menu is built, then shown without a widget).
    {"SlotProperty", "<ACTION type=\"load_plugin_action\" id=\"under\" plugin_property_id=\"files[1].p\" "
                     "sample_rate_param_id=\"v\" max_block_size_param_id=\"v\"/>"},
    {"SlotObjects", "<ACTION type=\"load_plugin_action\" id=\"under\" plugin_property_id=\"p\" "
                    "sample_rate_param_id=\"files[1].v\" max_block_size_param_id=\"files[1].w\" "
                    "plugin_name_string_id=\"files[1].s\" plugin_custom_name_string_id=\"files[1].s\" "
                    "plugin_error_param_id=\"files[1].w\" plugin_bypass_param_id=\"files[1].w\" "
                    "plugin_show_editor_param_id=\"files[1].w\" plugin_loaded_param_id=\"files[1].w\" "
                    "param_mapping_property_id=\"files[1].p\" plugin_param_mapping_index=\"0\" "
                    "mapping_parameters_ids=\"files[1].v;v\" mapping_parameters_names_strings_ids=\"files[1].s\"/>"},
};

class HostingItemRemovalTest : public CModelFixture, public ::testing::WithParamInterface<SCase>
{
protected:
    HostingItemRemovalTest()
    {
        factory.RegisterActionFactory("load_plugin_action", new CLoadAudioPluginActionFactory(nullptr, nullptr), true);
        factory.RegisterActionFactory("PluginHost::LoadPluginPreset", new CLoadPluginPresetActionFactory, true);
        factory.RegisterActionFactory("PluginHost::ListPluginParameters", new CListPluginParametersActionFactory, true);
        factory.RegisterActionFactory("PluginHost::PluginParameterPositionToString",
                                      new CPluginParameterValueToStringActionFactory, true);
        factory.RegisterActionFactory("PluginHost::PluginParameterStringToPosition",
                                      new CPluginParameterStringToValueActionFactory, true);
        factory.RegisterActionFactory("PluginHost::TogglePluginParamLearn", new CLearnPluginParameterActionFactory, true);
        factory.RegisterActionFactory("PluginHost::TogglePluginParamsAssign", new CAssignPluginParametersActionFactory,
                                      true);
        // What the learning actions frame their gestures with.
        model.AddAction("gui.BeginCapture", &capture, nullptr, false);
        model.AddAction("gui.EndCapture", &capture, nullptr, false);
    }
    // The count set and the leaving objects deleted.
    void SetCount(int count)
    {
        ParamOf(model, "files.count")->SetValue(count);
        invoker.RunAll();
    }
    void Run()
    {
        Velk::DataModel::Objects::IConstAction* action = Action("under");
        ASSERT_NE(action, nullptr);
        action->Execute();
        invoker.RunAll();
    }
    VelkTestSupport::CFunctionCommand nothing {[] {}};
    Velk::DataModel::Objects::CAction capture {&nothing, false};

    int Told() const { return log.CountContaining(1, kGone); }
    std::string Messages() const { return log.Text(); }
};

TEST_P(HostingItemRemovalTest, AnActionWhoseItemWentDoesNothingAndSaysSoOnce)
{
    const SCase& c = GetParam();
    ASSERT_TRUE(Load(std::string(kItems) + c.element, false)) << c.name << "\n" << Messages();
    Run();
    ASSERT_EQ(Told(), 0) << c.name;

    SetCount(1);
    ASSERT_EQ(model.GetObjectsDictionary().GetObject("files[1].s"), nullptr);
    Run();
    // Each gone object is told on the first run, none again on the next.
    const int told = Told();
    EXPECT_GE(told, 1) << c.name << "\n" << Messages();
    Run();
    EXPECT_EQ(Told(), told) << c.name;

    // Back: the new objects are taken, and their going is told again.
    SetCount(4);
    Run();
    EXPECT_EQ(Told(), told) << c.name;
    SetCount(1);
    Run();
    EXPECT_EQ(Told(), 2 * told) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Actions, HostingItemRemovalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
