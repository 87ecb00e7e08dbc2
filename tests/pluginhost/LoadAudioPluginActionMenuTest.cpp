// The load-plug-in action's user interface: its context menu, file dialogs,
// settings, paste, assignment and MIDI routing commands.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/gui/LoadAudioPluginActionMenu.h"
#include "audio/pluginhost/demo/CSlotLoaders.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "gui/core/CWidget.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinMenus.h"
#include "tests/gui/GuiFixture.h"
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

// Takes nothing; counts how deep it is held.
class CNoLock : public Velk::Core::ILock
{
public:
    void Lock() override { ++held; }
    void Unlock() override { --held; }
    int held = 0;
};

class CNoCommand : public Velk::Core::ICommand
{
public:
    void Execute() override {}
};

// A menu as lines: "label", " [x]" when checked, " (disabled)", "----" for
// a separator; items of a sub-menu follow as "title/label".
std::vector<std::string> Lines(HMENU menu, const std::string& prefix = "")
{
    std::vector<std::string> lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR buffer[256] = {};
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
        info.dwTypeData = buffer;
        info.cch = 255;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        std::string label;
        for (const WCHAR* c = buffer; *c; ++c)
            label += char(*c);
        std::string line = prefix + ((info.fType & MFT_SEPARATOR) ? "----" : label);
        if (info.fState & MFS_CHECKED)
            line += " [x]";
        if ((info.fState & MFS_DISABLED) == MFS_DISABLED)
            line += " (disabled)";
        lines.push_back(line);
        if (info.hSubMenu)
            for (const std::string& sub : Lines(info.hSubMenu, prefix + label + "/"))
                lines.push_back(sub);
    }
    return lines;
}

// Lines of one sub-menu (by title), without the prefix.
std::vector<std::string> SubLines(const std::vector<std::string>& lines, const std::string& title)
{
    std::vector<std::string> sub;
    for (const std::string& line : lines)
        if (line.compare(0, title.size() + 1, title + "/") == 0 && line.find('/', title.size() + 1) == std::string::npos)
            sub.push_back(line.substr(title.size() + 1));
    return sub;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Writes a "PluginParamsMap" list as another program might.
class CListWriter : public Velk::Serialization::ISerialize
{
public:
    CListWriter(int count, std::vector<int> items) : m_count(count), m_items(std::move(items)) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("itemCount", m_count);
        for (size_t i = 0; i < m_items.size(); ++i)
            ok = stream.WriteInt(("item" + std::to_string(i)).c_str(), m_items[i]) && ok;
        return ok;
    }

private:
    int m_count;
    std::vector<int> m_items;
};

class LoadAudioPluginActionUI : public CLoadActionTest
{
protected:
    void SetUp() override
    {
        CLoadActionTest::SetUp();
        skin.Custom("dsp.input_property2").GetWritableInfo().SetMetaDataFactory(&m_loaders);
        skin.Custom("map");
        skin.Custom("midi");
        skin.String("name");
        skin.String("custom");
        skin.String("message");
        skin.String("slot0.name", "Knob 1");
        skin.String("slot1.name", "Knob 2");
        skin.Param("bypass");
        skin.Param("undo", 1.0);
        skin.Param("slot0");
        skin.Param("slot1");
        skin.Param("color.r", 0.5);
        skin.Param("color.g", 0.25);
        skin.Param("color.b", 1.0);
        m_previousBox = StandIn::SetMessageBoxResponder(
            [this](const std::u16string& text, const std::u16string& caption, UINT) {
                boxes.emplace_back(std::string(caption.begin(), caption.end()) + ": " +
                                   std::string(text.begin(), text.end()));
                return IDOK;
            });
        Velk::System::GetSystemClipboard().Clear();
    }
    void TearDown() override
    {
        DisconnectActions();
        m_widget.DestroySystemObject();
        m_frame.DestroySystemObject();
        StandIn::PumpMessages();
        StandIn::SetMessageBoxResponder(m_previousBox);
        Velk::System::GetSystemClipboard().Clear();
        CLoadActionTest::TearDown();
    }

    CLoadAudioPluginAction& Make(const Attributes& attributes)
    {
        CLoadAudioPluginActionFactory factory(&m_lock, &m_stateChange);
        Velk::Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value);
        auto* action = dynamic_cast<CLoadAudioPluginAction*>(factory.CreateAction(named));
        EXPECT_NE(action, nullptr);
        m_actions.emplace_back(action);
        action->Connect(skin);
        skin.invoker.RunAll();
        return *action;
    }
    // One slot with two mapping controls, MIDI ports and a colour.
    CLoadAudioPluginAction& MakeSlot(bool withMap = true)
    {
        Attributes attributes = {{"plugin_property_id", "dsp.input_property2"},
                                 {"plugin_name_string_id", "name"},
                                 {"plugin_custom_name_string_id", "custom"},
                                 {"plugin_bypass_param_id", "bypass"},
                                 {"track_plugin_undo_param_id", "undo"},
                                 {"message_string_id", "message"},
                                 {"plugin_color_id", "color"},
                                 {"midi_routing_property_id", "midi"},
                                 {"midi_input_ports", "Keys;Pads;Seq"},
                                 {"midi_output_ports", "Out A;Out B"},
                                 {"mapping_parameters_ids", "slot0;slot1"},
                                 {"mapping_parameters_names_strings_ids", "slot0.name;slot1.name"}};
        if (withMap)
            attributes.push_back({"param_mapping_property_id", "map"});
        return Make(attributes);
    }
    void HostEffect()
    {
        auto effect = LoadEffect();
        ASSERT_TRUE(effect && effect->GetPlugin());
        Host(*effect);
    }
    // The slot's (control, parameter) pairs of the mapping table.
    std::vector<std::pair<int, int>> Assignments()
    {
        std::vector<std::pair<int, int>> pairs;
        if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&skin.customs["map"]->GetValue()))
            for (size_t c = 0; c < table->GetMap().size(); ++c)
                for (const auto& item : table->GetMap()[c].entries)
                    pairs.emplace_back(int(c), item.paramIndex);
        return pairs;
    }
    std::vector<std::string> MenuLines(CLoadAudioPluginAction& action)
    {
        auto menu = action.BuildPluginMenu();
        return menu ? Lines(menu->GetMenu().GetHandle()) : std::vector<std::string>();
    }
    const CMIDIRoutingTable& Routing()
    {
        return dynamic_cast<const CMIDIRoutingTable&>(skin.customs["midi"]->GetValue());
    }
    void AttachWidget()
    {
        ASSERT_TRUE(m_frame.Create(nullptr));
        ASSERT_TRUE(m_widget.CreateIn(m_frame.GetHandle()));
        skin.Widget(&m_widget);
    }

    CSlotLoaders m_loaders;
    CNoLock m_lock;
    CNoCommand m_stateChange;
    Velk::GUI::CFrameWindow m_frame;
    CPlainWidget m_widget;
    std::vector<std::string> boxes;
    StandIn::MessageBoxResponder m_previousBox;
};

} // namespace

TEST_F(LoadAudioPluginActionUI, MenuOfAnEmptyAMissingAndALoadedSlot)
{
    // Empty slot, copy/paste on, no params-mapping property, no preset folder.
    CLoadAudioPluginAction& empty = MakeSlot(false);
    EXPECT_EQ(MenuLines(empty), (std::vector<std::string> {"Load VST...", "Load VST3...", "Paste (disabled)", "----",
                                                           "Track Undo [x]"}));

    // A VST2 value whose module is missing.
    CVSTPluginPropertyValue missing;
    EXPECT_FALSE(missing.Load((m_folder / "plugins/Gone.so").c_str(), 0));
    Host(missing);
    EXPECT_EQ(MenuLines(empty),
              (std::vector<std::string> {"More Info", "Relocate...", "Bypass (disabled)", "----", "Load VST...",
                                         "Load VST3...", "Paste (disabled)", "Remove Plug-in", "----",
                                         "Track Undo [x]"}));

    // Loaded: presets, editing, the sub-menus; nothing without the sample rate.
    HostEffect();
    const std::vector<std::string> loaded = MenuLines(empty);
    for (const char* line : {"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Load VST...", "Remove Plug-in",
                             "MIDI Input", "MIDI Output", "Audio I/O...", "Oversampling", "Suspend On Silence [x]",
                             "Rename...", "Select Color...", "Track Undo [x]"})
        EXPECT_TRUE(Has(loaded, line)) << line;
    EXPECT_FALSE(Has(loaded, "Params Map"));
    EXPECT_FALSE(Has(loaded, "Relocate..."));
    empty.ToggleBypass();
    EXPECT_TRUE(Has(MenuLines(empty), "Bypass [x]"));
    EXPECT_EQ(skin.Value("bypass"), 1.0);
    EXPECT_TRUE(empty.GetProcessor()->IsBypassed());

    CLoadAudioPluginAction& noRate = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"sample_rate_param_id", "missing_rate"}});
    EXPECT_EQ(noRate.BuildPluginMenu(), nullptr);
}

// "Auto Scale Plugin Window" is offered in a DPI-aware thread only; once on,
// the test effect's editor, drawn in our own windows, opens in a DPI-unaware
// window whose picture the system stretches.
TEST_F(LoadAudioPluginActionUI, AutoScaleIsOfferedInADpiAwareThreadAndOpensTheEditorUnaware)
{
    skin.Param("show");
    AttachWidget();
    CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"plugin_show_editor_param_id", "show"}});
    HostEffect();
    EXPECT_FALSE(Has(MenuLines(action), "Auto Scale Plugin Window"));
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    EXPECT_TRUE(Has(MenuLines(action), "Auto Scale Plugin Window"));
    action.ToggleAutoScaleEditor();
    skin.invoker.RunAll();
    ASSERT_NE(action.GetPluginInstance(), nullptr);
    EXPECT_TRUE(Has(MenuLines(action), "Auto Scale Plugin Window [x]"));
    skin.params["show"]->SetValue(1.0);
    skin.invoker.RunAll();
    ASSERT_NE(action.GetEditorWindow(), nullptr);
    ASSERT_TRUE(action.GetEditorWindow()->IsEditorOpen());
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(action.GetEditorWindow()->GetHandle())),
              DPI_AWARENESS_UNAWARE);
    skin.params["show"]->SetValue(0.0);
    skin.invoker.RunAll();
    SetThreadDpiAwarenessContext(previous);
}

TEST_F(LoadAudioPluginActionUI, OversamplingLabelsFollowTheSampleRateAndKeepTheOtherSetting)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    EXPECT_EQ(SubLines(MenuLines(action), "Oversampling"),
              (std::vector<std::string> {"None (44100 Hz) [x]", "2x (88200 Hz)", "4x (176400 Hz)", "8x (352800 Hz)",
                                         "16x (705600 Hz)", "----", "Fast Oversampling", "Normal Quality [x]",
                                         "Best Quality"}));
    action.SetOversamplingQuality(2);
    action.SetOversamplingRatio(4);
    const IAudioPluginPropertyValue* value = action.GetPropertyValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(value->GetOversamplingQuality(), 2);
    const std::vector<std::string> lines = MenuLines(action);
    EXPECT_TRUE(Has(lines, "Oversampling [x]"));
    EXPECT_TRUE(Has(lines, "Oversampling/4x (176400 Hz) [x]"));
    EXPECT_TRUE(Has(lines, "Oversampling/Best Quality [x]"));
}

TEST_F(LoadAudioPluginActionUI, ParamsMapShowsEachParametersFirstControl)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    ASSERT_EQ(m, 2);
    struct Case
    {
        std::vector<std::vector<CParamsMappingTable::PluginParamIndex>> table;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {{}, {"Gain", "Drive"}},
        // Control 3 beyond the two configured controls.
        {{{}, {}, {}, {{m, 0}}}, {"Gain (Assign # 3) [x]", "Drive"}},
        // Two controls holding one parameter: the first one shows; other slots' items are not ours.
        {{{{m + 1, 0}}, {{m, 1}}, {{m, 1}}}, {"Gain", "Drive (slot1) [x]"}},
    };
    for (const Case& c : cases) {
        Map(c.table);
        const std::vector<std::string> map = SubLines(MenuLines(action), "Params Map");
        ASSERT_GE(map.size(), 4u);
        EXPECT_EQ(map[0], "Map All Params");
        EXPECT_EQ(map[1], "Learn Mode (Off)");
        EXPECT_EQ(map[2], "Reset All Assignments");
        EXPECT_EQ(std::vector<std::string>(map.begin() + 4, map.end()), c.entries);
    }
    action.ToggleLearnMode();
    EXPECT_TRUE(Has(SubLines(MenuLines(action), "Params Map"), "Learn Mode (On) [x]"));
    EXPECT_EQ(action.GetLearnerCount(), 2u);
    action.ToggleLearnMode();
    EXPECT_EQ(action.GetLearnerCount(), 0u);
}

TEST_F(LoadAudioPluginActionUI, EntriesGroupByTwentyBeyondTwenty)
{
    struct Case
    {
        int count;
        std::vector<std::string> top;
    };
    const Case cases[] = {{20, {}}, {21, {"p0 ...", "p20 ..."}}, {41, {"p0 ...", "p20 ...", "p40 ..."}}};
    for (const Case& c : cases) {
        Velk::GUI::CPopupMenu menu;
        MenuEntries::CGroupedEntries groups(menu, c.count, CLoadAudioPluginAction::kMenuGroupSize);
        for (int i = 0; i < c.count; ++i)
            MenuEntries::Add(groups.MenuFor(i, "p" + std::to_string(i)), "p" + std::to_string(i), [] {});
        std::vector<std::string> top;
        for (const std::string& line : Lines(menu.GetHandle()))
            if (line.find('/') == std::string::npos && line.find("...") != std::string::npos)
                top.push_back(line);
        EXPECT_EQ(top, c.top) << c.count;
        EXPECT_EQ(menu.GetItemCount(), c.top.empty() ? c.count : int(c.top.size()));
        if (c.count == 21) {
            EXPECT_EQ(SubLines(Lines(menu.GetHandle()), "p20 ..."), (std::vector<std::string> {"p20"}));
        }
    }
}

TEST_F(LoadAudioPluginActionUI, ColourOpensAtItsBytesAndCancelRestoresIt)
{
    struct Case
    {
        double value;
        int byte;
    };
    for (const Case& c : {Case {0.5, 128}, Case {0.0, 0}, Case {1.0, 255}, Case {1.5, 255}, Case {-0.2, 0}})
        EXPECT_EQ(CLoadAudioPluginAction::ColorByte(c.value), c.byte) << c.value;

    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    COLORREF initial = 0;
    auto previous = StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& request) {
        initial = request.initial;
        StandIn::ColorDialogAnswer answer;
        answer.picks = {RGB(255, 0, 0), RGB(10, 20, 30)};
        return answer; // previewed, then cancelled
    });
    action.SelectColor();
    EXPECT_EQ(initial, RGB(128, 64, 255));
    EXPECT_NEAR(skin.Value("color.r"), 128 / 255.0, 1e-6);
    EXPECT_NEAR(skin.Value("color.g"), 64 / 255.0, 1e-6);
    EXPECT_EQ(skin.Value("color.b"), 1.0);

    StandIn::SetColorDialogResponder([](const StandIn::ColorDialogRequest&) {
        StandIn::ColorDialogAnswer answer;
        answer.picks = {RGB(255, 0, 0)};
        answer.accept = true;
        return answer;
    });
    action.SelectColor();
    EXPECT_EQ(skin.Value("color.r"), 1.0);
    EXPECT_EQ(skin.Value("color.g"), 0.0);
    StandIn::SetColorDialogResponder(previous);
}

// The slot's colour and file dialogs are owned by the slot's window, which
// takes no input while they are up (transient for it on a desktop).
TEST_F(LoadAudioPluginActionUI, TheColourAndFileDialogsAreOwnedByTheSlotsWindow)
{
    AttachWidget();
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    std::vector<HWND> owners;
    auto colours = StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& request) {
        owners.push_back(request.owner);
        return StandIn::ColorDialogAnswer();
    });
    auto files = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        owners.push_back(request.owner);
        return StandIn::FileDialogAnswer();
    });
    action.SelectColor();
    action.LoadVSTPlugin();
    action.SavePresetFile();
    StandIn::SetColorDialogResponder(colours);
    StandIn::SetFileDialogResponder(files);
    EXPECT_EQ(owners, std::vector<HWND>(3, m_frame.GetHandle()));
}

TEST_F(LoadAudioPluginActionUI, PasteWithMapAssignsTheListAndReportsWhatDoesNotFit)
{
    AttachWidget();
    Attributes oneControl = {{"plugin_property_id", "dsp.input_property2"},
                             {"plugin_custom_name_string_id", "custom"},
                             {"param_mapping_property_id", "map"},
                             {"message_string_id", "message"},
                             {"mapping_parameters_ids", "slot0"}};
    CLoadAudioPluginAction& action = Make(oneControl);
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    Map({{{m, 0}}, {{m, 1}}});
    skin.strings["custom"]->SetValue("Lead");
    action.CopyPlugin();
    EXPECT_TRUE(Has(MenuLines(action), "Paste with Map"));

    // A second slot pastes it: one control for two parameters.
    Map({});
    skin.strings["custom"]->SetValue("");
    action.RemovePlugin();
    action.PastePluginWithMap();
    ASSERT_NE(action.GetPluginInstance(), nullptr);
    EXPECT_EQ(skin.Text("custom"), "Lead");
    EXPECT_EQ(Assignments(), (std::vector<std::pair<int, int>> {{0, 0}}));
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "Incomplete Parameter Mapping: Could not map all parameters: all controls are already "
                         "assigned."}));

    // Map All Params with too few controls says so in the message string.
    action.MapAllParams();
    EXPECT_EQ(Assignments(), (std::vector<std::pair<int, int>> {{0, 0}}));
    EXPECT_EQ(skin.Text("message"), "Not enough controls for all parameters.");
}

// A mapping's range shows on its control at once, and Paste with Map brings
// the ranges back as they were copied.
TEST_F(LoadAudioPluginActionUI, RangesShowAtOnceAndPasteWithMapKeepsThem)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    action.GetProcessor()->GetParams()->GetAt(0)->SetValue(0.5);
    skin.invoker.RunAll();
    struct SStep
    {
        double min, max, control;
    };
    for (const SStep& step : {SStep {0.0, 1.0, 0.5}, SStep {0.25, 0.75, 0.5}, SStep {0.5, 1.0, 0.0}, SStep {0.0, 0.5, 1.0},
                              SStep {0.3, 0.3, 0.3}}) {
        Map({{{m, 0, step.min, step.max}}});
        EXPECT_NEAR(skin.Value("slot0"), step.control, 1e-9) << step.min << ".." << step.max;
    }

    Map({{{m, 1, 0.25, 0.75}}, {{m, 0, 0.1, 0.2}}});
    action.CopyPlugin();
    Map({});
    action.RemovePlugin();
    action.PastePluginWithMap();
    ASSERT_NE(action.GetPluginInstance(), nullptr);
    const auto* table = dynamic_cast<const CParamsMappingTable*>(&skin.customs["map"]->GetValue());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetMap().size(), 2u);
    const CParamsMappingTable::PluginParamIndex expected[] = {{m, 1, 0.25, 0.75}, {m, 0, 0.1, 0.2}};
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(table->GetMap()[s].entries.size(), 1u);
        EXPECT_EQ(table->GetMap()[s].entries[0], expected[s]) << "slot " << s;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoadAudioPluginActionUI, HostilePastedParameterListsChangeNoAssignment)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    auto effect = LoadEffect();
    struct Case
    {
        const char* what;
        int count;
        std::vector<int> items;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"count 0", 0, {}, {}},
        {"an index twice toggles it off", 2, {1, 1}, {}},
        {"both", 2, {1, 0}, {{0, 1}, {1, 0}}},
        {"negative count", -1, {}, {}},
        {"huge count", 1 << 30, {0}, {}},
        {"missing item", 2, {0}, {}},
        {"index beyond the parameters", 1, {2}, {}},
        {"negative index", 1, {-1}, {}},
    };
    for (const Case& c : cases) {
        Map({});
        Velk::Serialization::CObjectClipboard clipboard(Velk::System::GetSystemClipboard());
        clipboard.Clear();
        ASSERT_TRUE(clipboard.CopyTypedObject(*effect, IAudioPluginPropertyValue::InterfaceId, nullptr));
        ASSERT_TRUE(clipboard.CopyObject(CListWriter(c.count, c.items), "PluginParamsMap", nullptr));
        action.PastePluginWithMap();
        EXPECT_NE(action.GetPluginInstance(), nullptr) << c.what;
        EXPECT_EQ(Assignments(), c.expected) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoadAudioPluginActionUI, MidiRoutingCommandsEditOnlyThisSlot)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    using C = CMIDIRoutingTable::MIDIConnection;
    // A property that holds no table yet (a skin's fresh one) gets one with the choice.
    EXPECT_EQ(dynamic_cast<const CMIDIRoutingTable*>(&skin.customs["midi"]->GetValue()), nullptr);
    EXPECT_TRUE(Has(MenuLines(action), "MIDI Input/None [x]"));
    action.AddMIDIInput({-1, 0});
    EXPECT_TRUE(Has(MenuLines(action), "MIDI Input/All Inputs [x]"));
    EXPECT_FALSE(Has(MenuLines(action), "MIDI Input/None [x]"));
    action.AddMIDIOutput(1);
    EXPECT_NE(Routing().Find({1, m, 0, 1, 0}), nullptr);
    CMIDIRoutingTable start;
    start.AddConnection({0, 1, 1, m, 3});     // Pads channel 3
    start.AddConnection({0, 0, 1, m + 1, 0}); // another slot
    start.AddConnection({1, m + 1, 0, 0, 0}); // another slot's output
    skin.customs["midi"]->SetValue(start);

    action.AddMIDIInput({-1, 0});
    size_t ours = 0;
    for (const C& c : Routing().GetConnections())
        if (c.destinationType == 1 && c.destinationIndex == m) {
            ++ours;
            EXPECT_EQ(c.channel, 0);
        }
    EXPECT_EQ(ours, 3u);
    EXPECT_EQ(Routing().GetConnections().size(), 5u);
    EXPECT_TRUE(Has(MenuLines(action), "MIDI Input/All Inputs [x]"));

    // Channel 5 on a port connected on all channels leaves only channel 5;
    // removing channel 5 from an all-channels port changes nothing.
    action.AddMIDIInput({2, 5});
    EXPECT_NE(Routing().Find({0, 2, 1, m, 5}), nullptr);
    EXPECT_EQ(Routing().Find({0, 2, 1, m, 0})->channel, 5);
    const size_t before = Routing().GetConnections().size();
    action.RemoveMIDIInput({0, 5});
    EXPECT_EQ(Routing().GetConnections().size(), before);
    EXPECT_TRUE(Has(MenuLines(action), "MIDI Input/Seq/Channel 5 [x]"));

    action.AddMIDIOutput(-1);
    action.RemoveMIDIOutput(-1);
    EXPECT_NE(Routing().Find({1, m + 1, 0, 0, 0}), nullptr);
    EXPECT_EQ(Routing().Find({1, m, 0, -1, 0}), nullptr);
    action.RemoveMIDIInput({-1, 0});
    EXPECT_EQ(Routing().GetConnections().size(), 2u);
}

TEST_F(LoadAudioPluginActionUI, FileNamesAndFolders)
{
    struct LoaderCase
    {
        const char* path;
        const char* name;
    };
    for (const LoaderCase& c : {LoaderCase {"/p/Effect.SO", "so_file_loader"}, LoaderCase {"a.vst3", "vst3_file_loader"},
                                LoaderCase {"/p/noext", ""}, LoaderCase {"x.", ""}})
        EXPECT_EQ(CLoadAudioPluginAction::PluginLoaderName(c.path), c.name) << c.path;
    struct ExtensionCase
    {
        const char* pattern;
        const char* extension;
    };
    for (const ExtensionCase& c : {ExtensionCase {"*.fxp;*.fxb", "fxp"}, ExtensionCase {"*.vstpreset", "vstpreset"},
                                   ExtensionCase {"preset", "preset"}})
        EXPECT_EQ(CLoadAudioPluginAction::DefaultExtensionOf(c.pattern), c.extension) << c.pattern;

    skin.String("paths", ";;");
    CLoadAudioPluginAction& action =
        Make({{"plugin_property_id", "dsp.input_property2"}, {"vst_path_string_id", "paths"}});
    EXPECT_TRUE(action.GetVSTFolderList().empty());
    skin.strings["paths"]->SetValue(";/a;;/b;");
    EXPECT_EQ(action.GetVSTFolderList(), (std::vector<std::string> {"/a", "/b"}));
}

TEST_F(LoadAudioPluginActionUI, LoadingAPluginFileResetsTheSlotAndCancellingChangesNothing)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    Map({{{m, 0}}});
    skin.strings["custom"]->SetValue("Mine");
    skin.params["color.r"]->SetValue(0.9);
    std::vector<std::string> titles;
    std::string answer = "cancel";
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        titles.emplace_back(request.title.begin(), request.title.end());
        StandIn::FileDialogAnswer reply;
        if (answer != "cancel") {
            reply.kind = StandIn::FileDialogAnswer::EKind::Choose;
            reply.path = std::u16string(answer.begin(), answer.end());
        }
        return reply;
    });
    action.LoadVSTPlugin();
    EXPECT_EQ(titles, (std::vector<std::string> {"Open VST (64-bit Linux)"}));
    EXPECT_EQ(skin.Text("custom"), "Mine");
    EXPECT_EQ(Assignments().size(), 1u);

    answer = m_folder / "plugins/VelkTestEffect.so";
    action.LoadVSTPlugin();
    ASSERT_NE(action.GetPluginInstance(), nullptr);
    EXPECT_EQ(skin.Text("custom"), "");
    EXPECT_EQ(skin.Value("color.r"), 0.5);
    EXPECT_TRUE(Assignments().empty());

    // Removing leaves the empty-slot text.
    action.RemovePlugin();
    EXPECT_EQ(action.GetPluginInstance(), nullptr);
    EXPECT_EQ(skin.Text("name"), "No Plug-in");
    StandIn::SetFileDialogResponder(previous);
}

TEST_F(LoadAudioPluginActionUI, PresetDialogsStartOnTheLastFileWhileItExists)
{
    CLoadAudioPluginAction& action = MakeSlot();
    HostEffect();
    std::vector<StandIn::FileDialogRequest> requests;
    std::string answer = m_folder / "mine.fxp";
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        requests.push_back(request);
        StandIn::FileDialogAnswer reply;
        reply.kind = StandIn::FileDialogAnswer::EKind::Choose;
        reply.path = std::u16string(answer.begin(), answer.end());
        return reply;
    });
    auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
    action.SavePresetFile();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(narrow(requests[0].title), "Save Preset File");
    EXPECT_EQ(narrow(requests[0].defaultExtension), "fxp");
    // Without a last file: a file named after the plug-in, never the folder itself.
    const fs::path proposed = narrow(requests[0].file);
    EXPECT_EQ(proposed.extension(), ".fxp") << proposed;
    EXPECT_EQ(proposed.stem(), "Velk Test Effect") << proposed;
    EXPECT_FALSE(fs::is_directory(proposed)) << proposed;
    EXPECT_TRUE(fs::exists(answer));
    EXPECT_EQ(action.GetLastPresetPath(), answer);

    action.LoadPresetFile();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(narrow(requests[1].title), "Open Preset File");
    EXPECT_EQ(narrow(requests[1].file), answer);

    fs::remove(answer);
    action.LoadPresetFile();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(narrow(requests[2].file).find("mine.fxp"), std::string::npos);
    StandIn::SetFileDialogResponder(previous);
}

TEST_F(LoadAudioPluginActionUI, RelocationAsksAgainUntilTheFileHoldsThePlugin)
{
    AttachWidget();
    CLoadAudioPluginAction& action = MakeSlot();
    CVSTPluginPropertyValue missing;
    // The test effect's unique id: relocation takes only a file holding it.
    EXPECT_FALSE(missing.Load((m_folder / "plugins/Gone.so").c_str(), 0x566b4731));
    Host(missing);
    ASSERT_EQ(action.GetPluginInstance(), nullptr);
    {
        std::ofstream bogus(m_folder / "plugins/Bogus.so");
        bogus << "not a module";
    }
    std::vector<std::string> answers = {m_folder / "plugins/Bogus.so", m_folder / "plugins/VelkTestEffect.so"};
    std::vector<std::string> titles;
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        titles.emplace_back(request.title.begin(), request.title.end());
        StandIn::FileDialogAnswer reply;
        if (titles.size() <= answers.size()) {
            reply.kind = StandIn::FileDialogAnswer::EKind::Choose;
            const std::string& path = answers[titles.size() - 1];
            reply.path = std::u16string(path.begin(), path.end());
        }
        return reply;
    });
    action.RelocateVSTPlugin();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].rfind("Locate ", 0), 0u);
    EXPECT_NE(titles[0].find(" (64-bit Linux)"), std::string::npos);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error Relocating the Plug-In: Could not reload \"", 0), 0u);
    EXPECT_NE(boxes[0].find(" (64-bit Linux)\" from this file.\n\nPlease select a compatible plug-in."),
              std::string::npos);
    EXPECT_NE(action.GetPluginInstance(), nullptr);
    StandIn::SetFileDialogResponder(previous);
}

TEST_F(LoadAudioPluginActionUI, TheShownMenuRunsTheChosenEntryAndAssignmentsReportAFullSlot)
{
    AttachWidget();
    CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"track_plugin_undo_param_id", "undo"},
                                           {"param_mapping_property_id", "map"},
                                           {"mapping_parameters_ids", "slot0"}});
    HostEffect();
    // The menu shows for the widget; the responder picks "Track Undo" (the last entry).
    int shown = 0;
    auto previous = StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT) {
        ++shown;
        return std::vector<int> {GetMenuItemCount(menu) - 1};
    });
    ASSERT_TRUE(action.IsUndoTracked());
    action.Execute();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(action.IsUndoTracked());
    EXPECT_EQ(skin.Value("undo"), 0.0);
    StandIn::SetMenuResponder(previous);

    // One control: the second parameter finds none; choosing the first again frees it.
    action.ToggleParamAssignmentCommand(0);
    action.ToggleParamAssignmentCommand(1);
    EXPECT_EQ(Assignments(), (std::vector<std::pair<int, int>> {{0, 0}}));
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "Parameter Mapping Failed: Could not map parameter: all controls are already assigned."}));
    action.ToggleParamAssignmentCommand(0);
    EXPECT_TRUE(Assignments().empty());
    // Without a message string, running out of controls is a warning box.
    action.MapAllParams();
    EXPECT_EQ(boxes.back(), "Not Enough Controls for All Parameters: All parameters could not be mapped: not enough "
                            "controls available.");

    // Cut leaves an empty slot and a clipboard to paste from.
    action.CutPlugin();
    EXPECT_EQ(action.GetPluginInstance(), nullptr);
    EXPECT_TRUE(Has(MenuLines(action), "Paste"));
    action.PastePlugin();
    EXPECT_NE(action.GetPluginInstance(), nullptr);
}

TEST_F(LoadAudioPluginActionUI, TheMenuShowsUnderTheGUILockAndRunsItsChoiceAfterLettingGo)
{
    AttachWidget();
    CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"track_plugin_undo_param_id", "undo"}});
    HostEffect();
    // A choice may destroy the editor's window, whose invoker takes its own
    // lock and then the GUI lock: it runs with the GUI lock let go.
    int heldWhileShown = -1, heldWhileChosen = -1;
    struct CSeeLock : Velk::Core::ICommand
    {
        CNoLock& lock;
        int& seen;
        CSeeLock(CNoLock& l, int& s) : lock(l), seen(s) {}
        void Execute() override { seen = lock.held; }
    } changed(m_lock, heldWhileChosen);
    skin.params["undo"]->GetValueChangedEventProvider().AddListener(&changed);
    auto previous = StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT) {
        heldWhileShown = m_lock.held;
        return std::vector<int> {GetMenuItemCount(menu) - 1};
    });
    action.Execute();
    StandIn::SetMenuResponder(previous);
    skin.params["undo"]->GetValueChangedEventProvider().RemoveListener(&changed);
    EXPECT_EQ(heldWhileShown, 1);
    EXPECT_EQ(heldWhileChosen, 0);
    EXPECT_FALSE(action.IsUndoTracked());
    EXPECT_EQ(m_lock.held, 0);
}

TEST_F(LoadAudioPluginActionUI, ThePresetFolderMenuListsTheSlotFolder)
{
    fs::create_directories(m_folder / "slots");
    std::ofstream(m_folder / "slots/Warm.slot") << "<Slot/>";
    const std::string folder = m_folder / "slots";
    CLoadAudioPluginAction& action = Make({{"plugin_property_id", "dsp.input_property2"},
                                           {"load_save_object_id", "dsp.input_property2"},
                                           {"load_save_directories", folder.c_str()},
                                           {"load_save_file_types", "*.slot"}});
    std::vector<std::string> lines = MenuLines(action);
    ASSERT_TRUE(Has(lines, "Select")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(SubLines(lines, "Select").empty());
    // Built again, the shared folder menu is listed afresh (not twice).
    EXPECT_EQ(SubLines(MenuLines(action), "Select"), SubLines(lines, "Select"));
}

TEST_F(LoadAudioPluginActionUI, AChosenSlotFileClearsTheAssignmentsResetsBypassAndShowsTheEditor)
{
    fs::create_directories(m_folder / "slots");
    std::ofstream(m_folder / "slots/Warm.slot") << "<Slot/>";
    const std::string folder = m_folder / "slots";
    const std::string chosen = m_folder / "slots/Warm.slot";
    skin.Param("show");
    skin.String("slot.file");
    // The load action takes the path into a string object: it runs, and
    // succeeds, without a file format to stand in for.
    Attributes attributes = {{"plugin_property_id", "dsp.input_property2"},
                             {"plugin_bypass_param_id", "bypass"},
                             {"plugin_show_editor_param_id", "show"},
                             {"param_mapping_property_id", "map"},
                             {"mapping_parameters_ids", "slot0;slot1"},
                             {"load_save_object_id", "slot.file"},
                             {"load_save_applicative_type", "system::filepath"},
                             {"load_save_directories", folder.c_str()},
                             {"load_save_file_types", "*.slot"}};
    CLoadAudioPluginAction& action = Make(attributes);
    HostEffect();
    const int32_t m = action.GetMappingIndex();
    Map({{{m, 0}}, {{m, 1}}});
    skin.params["bypass"]->SetValue(1.0);
    skin.invoker.RunAll();
    ASSERT_EQ(Assignments().size(), 2u);
    ASSERT_EQ(skin.Value("bypass"), 1.0);

    // An empty choice does nothing.
    action.GetChosenFileString().SetValue("");
    skin.invoker.RunAll();
    EXPECT_EQ(Assignments().size(), 2u);
    EXPECT_EQ(skin.Value("bypass"), 1.0);

    action.GetChosenFileString().SetValue(chosen.c_str());
    skin.invoker.RunAll();
    EXPECT_EQ(skin.Text("slot.file"), chosen);
    EXPECT_TRUE(Assignments().empty());
    EXPECT_EQ(skin.Value("bypass"), 0.0);
    EXPECT_EQ(skin.Value("show"), 1.0);

    // Without a preset folder menu the choice is ignored.
    skin.Param("show2");
    CLoadAudioPluginAction& plain = Make({{"plugin_property_id", "dsp.input_property2"},
                                          {"plugin_show_editor_param_id", "show2"}});
    plain.GetChosenFileString().SetValue(chosen.c_str());
    skin.invoker.RunAll();
    EXPECT_EQ(skin.Value("show2"), 0.0);
}
