// A collection that shrinks deletes the objects of its items. Every action
// type that names a model object by identifier, the triggers and the
// function actions are run after the item they name went (by a set count,
// from a sequence that shrinks first, from a timer): they do nothing, say so
// once, and find the object again when an item of the name comes back.
#include "tests/appengine/actions/GuiActionsTestSupport.h"

#include "appengine/selectors/TCaptureObjectSelector.h"
#include "appengine/skinui/SkinUIGUIActions.h"
#include "core/clipboard/IClipboard.h"
#include "gui/dragdrop/ClipboardData.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/UserActivation.h"
#include "tests/support/CScopedEnv.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace ModelActionsTest;

namespace {

const char* const kGone = "the object it names is gone";
const char* const kNeedsInput = "which a skin does only in answer to a click or a key";
// A box asked for without the input tells its text as a warning instead.
const char* const kBoxNeedsInput = "a skin opens a box only in answer to a click or a key";

// Item 1 of "files" holds one object of each kind the actions name.
const char* const kItems =
    "<COLLECTION id=\"files\" count=\"4\">"
    "<STRING id=\"$item_id$.path\" default=\"p.xml\"/><STRING id=\"$item_id$.name\" default=\"*.none\"/>"
    "<PARAM id=\"$item_id$.v\" max=\"10\"/><PARAM id=\"$item_id$.x\" max=\"1\"/><PARAM id=\"$item_id$.y\" max=\"1\"/>"
    "<PARAM id=\"$item_id$.r\" max=\"1\"/><PARAM id=\"$item_id$.g\" max=\"1\"/><PARAM id=\"$item_id$.b\" max=\"1\"/>"
    "<PROPERTY id=\"$item_id$.map\"/>"
    "<COLLECTION id=\"$item_id$.found\" count=\"2\" item_name=\"sub\"><STRING id=\"$sub_id$.name\"/>"
    "<STRING id=\"$sub_id$.path\"/></COLLECTION>"
    "<ACTION type=\"Sequence\" id=\"$item_id$.act\" action_ids=\"count\"/>"
    "</COLLECTION>"
    "<PARAM id=\"gain\" max=\"1\"/><PARAM id=\"x\" max=\"1\"/><PARAM id=\"y\" max=\"1\"/><STRING id=\"s\"/>"
    "<PROPERTY id=\"pca\"/><COLLECTION id=\"found\" count=\"0\"><STRING id=\"$item_id$.name\"/></COLLECTION>"
    "<TIMER id=\"tick\" refresh_time_ms=\"10\" enabled=\"true\"/>"
    "<ACTION type=\"Sequence\" id=\"shrink_then\" action_ids=\"shrink;under\"/>";

// How the item goes before the action runs.
enum class EWay
{
    SetCount,       // as --set files.count=1 does
    SequenceFirst,  // an action run just before it in the same sequence
    Timer,          // the count set, then a timer's trigger runs it, no click
};

struct SCase
{
    const char* name;
    // The element under test, with id "under".
    const char* element;
    // A modal box comes up (answered with Return).
    bool box = false;
};

const SCase kCases[] = {
    {"SaveObjectPath", "<ACTION type=\"SaveObject\" id=\"under\" object_id=\"gain\" file_path_string_id=\"files[1].path\"/>"},
    {"SaveObjectObject", "<ACTION type=\"SaveObject\" id=\"under\" object_id=\"files[1].v\" file_path=\"v.xml\"/>"},
    {"SaveObjectRoot", "<ACTION type=\"SaveObject\" id=\"under\" object_id=\"gain\" file_path=\"v.xml\" "
                       "root_path_index_param_id=\"files[1].v\"/>"},
    {"LoadObjectPath", "<ACTION type=\"LoadObject\" id=\"under\" object_id=\"gain\" file_path_string_id=\"files[1].path\"/>"},
    {"LoadObjectObject", "<ACTION type=\"LoadObject\" id=\"under\" object_id=\"files[1].v\" file_path=\"v.xml\"/>"},
    {"LoadObjectRoot", "<ACTION type=\"LoadObject\" id=\"under\" object_id=\"gain\" file_path=\"v.xml\" "
                       "root_path_index_param_id=\"files[1].v\"/>"},
    {"LoadURLAddress", "<ACTION type=\"LoadURL\" id=\"under\" threaded=\"false\" url_string_id=\"files[1].path\"/>"},
    {"LoadURLOutputs", "<ACTION type=\"LoadURL\" id=\"under\" threaded=\"false\" url_string_id=\"s\" "
                       "response_body_string_id=\"files[1].name\" response_headers_string_id=\"files[1].path\" "
                       "response_status_param_id=\"files[1].v\" response_url_string_id=\"files[1].name\" "
                       "progress_param_id=\"files[1].x\" max_progress_param_id=\"files[1].y\" "
                       "response_file_path_id=\"files[1].path\" cancel_event_id=\"files[1].v.value_changed\"/>"},
    {"OpenUrl", "<ACTION type=\"OpenUrl\" id=\"under\" url_string_id=\"files[1].path\"/>"},
    {"OpenUrlApplication", "<ACTION type=\"OpenUrl\" id=\"under\" url=\"p.xml\" application_string_id=\"files[1].name\" "
                           "root_path_index_param_id=\"files[1].v\"/>"},
    {"OpenDirectory", "<ACTION type=\"OpenDirectory\" id=\"under\" url_string_id=\"files[1].path\"/>"},
    {"CopyObject", "<ACTION type=\"CopyObject\" id=\"under\" object_id=\"files[1].v\"/>"},
    // Enabled while the clipboard holds a text (the fixture puts one there).
    {"PasteObject", "<ACTION type=\"PasteObject\" id=\"under\" object_id=\"files[1].v\" "
                    "applicative_type=\"system::text\"/>"},
    {"FileOpenDialog", "<ACTION type=\"DisplayFileOpenDialog\" id=\"under\" file_path_string_id=\"files[1].path\" "
                       "file_name_string_id=\"files[1].name\" result_param_id=\"files[1].v\" "
                       "root_path_index_param_id=\"files[1].x\"/>"},
    {"FileSaveDialog", "<ACTION type=\"DisplayFileSaveDialog\" id=\"under\" file_path_string_id=\"files[1].path\"/>"},
    {"FolderDialog", "<ACTION type=\"DisplayFolderSelectDialog\" id=\"under\" file_path_string_id=\"files[1].path\"/>"},
    {"ObjectLoadDialog", "<ACTION type=\"DisplayObjectLoadDialog\" id=\"under\" object_id=\"files[1].v\" "
                         "result_param_id=\"files[1].x\"/>"},
    {"ObjectSaveDialog", "<ACTION type=\"DisplayObjectSaveDialog\" id=\"under\" object_id=\"files[1].v\" "
                         "result_param_id=\"files[1].x\"/>"},
    {"MessageBox", "<ACTION type=\"DisplayMessageBox\" id=\"under\" message=\"m\" button0=\"OK\" "
                   "button0_action_id=\"files[1].act\" result_param_id=\"files[1].v\"/>",
     true},
    {"ColorDialog", "<ACTION type=\"DisplayColorDialog\" id=\"under\" color_id=\"files[1]\"/>"},
    {"ScanDirectoryStrings", "<ACTION type=\"ScanDirectory\" id=\"under\" directory_string_id=\"files[1].path\" "
                             "wildcards_string_id=\"files[1].name\" files_collection_id=\"found\"/>"},
    {"ScanDirectoryCollections", "<ACTION type=\"ScanDirectory\" id=\"under\" files_collection_id=\"files[1].found\" "
                                 "dirs_collection_id=\"files[1].found\"/>"},
    {"Sequence", "<ACTION type=\"Sequence\" id=\"under\" action_ids=\"files[1].act\"/>"},
    {"PCAnalyze", "<ACTION type=\"PCAnalyze\" id=\"under\" property_id=\"files[1].map\" param_ids=\"gain;files[1].v\" "
                  "param_paths=\"a;b\" results_string_id=\"files[1].name\" accuracy_param_id=\"files[1].x\" "
                  "io_files_collection_id=\"files[1].found\" results_collection_id=\"files[1].found\" "
                  "current_file_path_string_id=\"files[1].path\" wildcards_string_id=\"files[1].name\"/>"},
    {"PCProject", "<ACTION type=\"PCProject\" id=\"under\" property_id=\"pca\" param_ids=\"gain;files[1].v\" "
                  "x_param_id=\"files[1].x\" y_param_id=\"files[1].y\"/>"},
    {"PCSynthesize", "<ACTION type=\"PCSynthesize\" id=\"under\" property_id=\"pca\" param_ids=\"gain;files[1].v\" "
                     "x_param_id=\"files[1].x\" y_param_id=\"files[1].y\" closest_item_param_id=\"files[1].v\"/>"},
    {"FunctionOpenUrl", "<FUNCTION_INVOKE_ACTION id=\"under\" function=\"OpenUrl\" arg_url=\"files[1].path\"/>"},
};

class CItemModelFixture : public Velk::Test::GuiTest
{
protected:
    CItemModelFixture()
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        Velk::AppEngine::RegisterGUIActionFactories(factory);
        Velk::Platform::ResetClipboard();
        Velk::GUI::Win32::WriteUnicodeText(Velk::System::GetSystemClipboard(), "1");
        model.AddAction("count", &countAction, nullptr, false);
        model.AddAction("shrink", &shrinkAction, nullptr, false);
        model.AddAction("shrink_own", &shrinkOwnAction, nullptr, false);
    }
    ~CItemModelFixture() override
    {
        model.DisconnectAll();
        model.Clear();
    }
    void TearDown() override
    {
        StandIn::SetFileDialogResponder(nullptr);
        StandIn::SetColorDialogResponder(nullptr);
        StandIn::SetFolderBrowserResponder(nullptr);
        GuiTest::TearDown();
    }
    bool Load(const std::string& body)
    {
        const std::string text = std::string("<MODEL id=\"m\">") + kItems + body + "</MODEL>";
        return factory.ParseModelString(text.c_str(), false);
    }
    void Run(const char* id)
    {
        Velk::Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(id);
        auto* action = object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                                    object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                              : nullptr;
        ASSERT_NE(action, nullptr) << id;
        // As the user's click runs it: dialogs and the clipboard answer only one.
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        action->Execute();
    }
    // Every timer fires once, then what they posted runs.
    void Tick()
    {
        std::vector<Velk::Core::ICommand*> commands;
        for (const auto& [command, period] : timers.timers)
            commands.push_back(command);
        for (Velk::Core::ICommand* command : commands)
            if (timers.timers.count(command))
                command->Execute();
        invoker.RunAll();
    }
    void SetCount(int count) { ParamOf(model, "files.count")->SetValue(count); }
    // A timer's run of an action that needs the user's input is refused
    // before it looks for its objects: that refusal is what it tells.
    int Told() const
    {
        return log.CountContaining(1, kGone) + log.CountContaining(0, kNeedsInput) +
               log.CountContaining(1, kBoxNeedsInput);
    }
    std::string Messages() const { return log.Text(); }

    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    VelkTest::CTemporaryFolder temp;
    int counted = 0;
    VelkTestSupport::CFunctionCommand countCommand {[this] { ++counted; }};
    VelkTestSupport::CFunctionCommand shrinkCommand {[this] { SetCount(1); }};
    VelkTestSupport::CFunctionCommand shrinkOwnCommand {[this] {
        if (auto* own = ParamOf(model, "own.count"))
            own->SetValue(1);
    }};
    Velk::DataModel::Objects::CAction countAction {&countCommand, false}, shrinkAction {&shrinkCommand, false},
        shrinkOwnAction {&shrinkOwnCommand, false};
};

class ItemRemovalTest : public CItemModelFixture, public ::testing::WithParamInterface<std::tuple<SCase, EWay>>
{
};

TEST_P(ItemRemovalTest, AnActionWhoseItemWentDoesNothingAndSaysSoOnce)
{
    const auto& [c, way] = GetParam();
    std::string body = c.element;
    if (way == EWay::Timer)
        body += "<ACTION_TRIGGER event_id=\"tick.elapsed\" action_id=\"under\"/>";
    ASSERT_TRUE(Load(body)) << c.name << "\n" << Messages();
    ASSERT_NE(model.GetObjectsDictionary().GetObject("files[1].path"), nullptr);
    const int before = counted;
    int told = 0;
    for (int run = 0; run < 2; ++run) {
        // A timer opens no box: only the user's click does.
        if (c.box && way != EWay::Timer)
            StandIn::AddModalStep([] { StandIn::PressKey(VK_RETURN); }, "message box");
        switch (way) {
        case EWay::SetCount:
            SetCount(1);
            Run("under");
            break;
        case EWay::SequenceFirst:
            Run("shrink_then");
            break;
        case EWay::Timer:
            SetCount(1);
            Tick();
            break;
        }
        ASSERT_EQ(model.GetObjectsDictionary().GetObject("files[1].path"), nullptr) << c.name;
        // Each gone object is told on the first run, none again on the next.
        if (run == 0)
            told = Told();
    }
    EXPECT_GE(told, 1) << c.name;
    EXPECT_EQ(Told(), told) << c.name;
    EXPECT_EQ(counted, before) << c.name << ": an action of the gone item ran";
    // The item comes back; what holds on to it finds the new one and the
    // model goes down cleanly.
    SetCount(4);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("files[1].path"), nullptr);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<SCase, EWay>>& info)
{
    const char* ways[] = {"SetCount", "SequenceFirst", "Timer"};
    return std::string(std::get<0>(info.param).name) + "_" + ways[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryActionType, ItemRemovalTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(EWay::SetCount, EWay::SequenceFirst, EWay::Timer)),
                         CaseName);

using ItemObjectsTest = CItemModelFixture;

TEST_F(ItemObjectsTest, TriggersLetGoOfAGoneItemsEventAndActionAndTakeTheNewOnes)
{
    ASSERT_TRUE(Load("<ACTION type=\"Sequence\" id=\"under\" action_ids=\"count\"/>"
                     "<ACTION_TRIGGER event_id=\"files[1].v.value_changed\" action_id=\"count\"/>"
                     "<ACTION_TRIGGER event_id=\"gain.value_changed\" action_id=\"files[2].act\"/>"))
        << Messages();
    ParamOf(model, "files[1].v")->SetValue(1);
    ParamOf(model, "gain")->SetValue(0.5);
    EXPECT_EQ(counted, 2);

    SetCount(1);
    ParamOf(model, "gain")->SetValue(0.25);
    EXPECT_EQ(counted, 2) << "the gone item's action does not run";

    SetCount(4);
    ParamOf(model, "files[1].v")->SetValue(2);
    ParamOf(model, "gain")->SetValue(0.75);
    EXPECT_EQ(counted, 4) << "the new item's event and action are taken";
}

TEST_F(ItemObjectsTest, AnActionFindsTheObjectOfAnItemMadeAgain)
{
    ASSERT_TRUE(Load("<ACTION type=\"Sequence\" id=\"under\" action_ids=\"files[1].act\"/>"));
    Run("under");
    EXPECT_EQ(counted, 1);
    SetCount(0);
    Run("under");
    EXPECT_EQ(counted, 1);
    SetCount(2);
    Run("under");
    Run("under");
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(Told(), 1);

    // Gone again after it came back: told again.
    SetCount(1);
    Run("under");
    EXPECT_EQ(Told(), 2);
}

// An item removed by a run its own action, value or timer started is still on
// the stack under that run: it leaves the model at once and is deleted once
// the run is over (what was posted then runs).
TEST_F(ItemObjectsTest, AnItemRemovedByItsOwnRunGoesOnceTheRunIsOver)
{
    ASSERT_TRUE(Load("<ACTION type=\"Sequence\" id=\"under\" action_ids=\"count\"/><COLLECTION id=\"own\" count=\"3\"><PARAM id=\"$item_id$.v\" max=\"10\"/>"
                     "<ACTION type=\"Sequence\" id=\"$item_id$.go\" action_ids=\"shrink_own;count\"/>"
                     "<ACTION_TRIGGER event_id=\"$item_id$.v.value_changed\" action_id=\"$item_id$.go\"/>"
                     "<TIMER id=\"$item_id$.tick\" refresh_time_ms=\"10\" enabled=\"false\"/>"
                     "<ACTION_TRIGGER event_id=\"$item_id$.tick.elapsed\" action_id=\"shrink_own\"/>"
                     "</COLLECTION>"))
        << Messages();
    const std::vector<std::function<void()>> ways = {
        [this] { Run("own[2].go"); },
        [this] { ParamOf(model, "own[2].v")->SetValue(3); },
        [this] {
            ParamOf(model, "own[2].tick.enabled")->SetValue(1);
            Tick();
        },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        ParamOf(model, "own.count")->SetValue(3);
        invoker.RunAll();
        ASSERT_NE(model.GetObjectsDictionary().GetObject("own[2].go"), nullptr) << way;
        ways[way]();
        EXPECT_EQ(model.GetObjectsDictionary().GetObject("own[2].go"), nullptr) << way;
        EXPECT_EQ(ParamOf(model, "own.count")->GetValue(), 1) << way;
        invoker.RunAll();
    }
}

// Four collections whose last item removes itself by a change of its own
// value: through a link to the count, a formula, a multi-link and a selector;
// the worker's value is linked to each of those items.
const char* const kOwnItems =
    "<ACTION type=\"Sequence\" id=\"under\" action_ids=\"count\"/><PARAM id=\"four\" max=\"4\" default=\"4\"/>"
    "<COLLECTION id=\"link\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"4\" default=\"4\" type=\"integer\"/></COLLECTION>"
    "<COLLECTION id=\"formula\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"4\" default=\"4\" type=\"integer\"/></COLLECTION>"
    "<COLLECTION id=\"multi\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"4\" default=\"4\" type=\"integer\"/></COLLECTION>"
    "<COLLECTION id=\"select\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"4\" default=\"4\" type=\"integer\"/></COLLECTION>"
    "<PARAM_LINK from=\"link[3].v\" to=\"link.count\"/>"
    "<FORMULA_PARAM id=\"left\" formula=\"2 * formula[3].v - 4\" min=\"-4\" max=\"4\"/>"
    "<PARAM_LINK from=\"left\" to=\"formula.count\"/>"
    "<PARAM_MULTI_LINK from=\"multi[3].v;four\" to=\"multi.count\"/>"
    "<PARAM_SELECTOR id=\"sel\" param_ids=\"select[3].v;four\"/>"
    "<PARAM id=\"first\" max=\"1\"/><PARAM_LINK from=\"first\" to=\"sel.selected_index\"/>"
    "<PARAM_LINK from=\"sel\" to=\"select.count\"/>"
    "<WORKER_MODEL id=\"w\" src=\"worker.xml\"/>"
    "<PARAM_LINK from=\"w.v\" to=\"link[3].v\"/><PARAM_LINK from=\"w.v\" to=\"formula[3].v\"/>"
    "<PARAM_LINK from=\"w.v\" to=\"multi[3].v\"/><PARAM_LINK from=\"w.v\" to=\"select[3].v\"/>";

// An item removed by a change of its own value is still on the stack under
// that change (its parameter telling its listeners): it leaves the model at
// once and is deleted from the thread's queue, once the change is told. The
// value is set here or by a worker on its thread.
TEST_F(ItemObjectsTest, AnItemRemovedByItsOwnValueGoesOnceTheChangeIsTold)
{
    std::ofstream(temp / "worker.xml") << "<MODEL><PARAM id=\"go\" max=\"1\" type=\"integer\"/>"
                                          "<PARAM id=\"v\" max=\"4\" default=\"4\" type=\"integer\"/>"
                                          "<FORMULA_PARAM id=\"next\" formula=\"4 - 2 * go\" max=\"4\"/>"
                                          "<PARAM_LINK from=\"next\" to=\"v\"/></MODEL>";
    parser.SetSkinDirectory(temp.Path().c_str());
    ASSERT_TRUE(Load(kOwnItems)) << Messages();
    struct SWay
    {
        const char* collection;
        // The count once its last item's value is 2.
        int count;
    };
    const SWay ways[] = {{"link", 2}, {"formula", 0}, {"multi", 3}, {"select", 2}};
    const auto count = [this](const std::string& collection) {
        return int(ParamOf(model, (collection + ".count").c_str())->GetValue());
    };
    const auto last = [](const std::string& collection) { return collection + "[3].v"; };
    for (const SWay& way : ways)
        ASSERT_EQ(count(way.collection), 4) << way.collection << "\n" << Messages();
    for (const SWay& way : ways) {
        ParamOf(model, last(way.collection).c_str())->SetValue(2);
        EXPECT_EQ(model.GetObjectsDictionary().GetObject(last(way.collection).c_str()), nullptr) << way.collection;
        EXPECT_EQ(count(way.collection), way.count) << way.collection;
        invoker.RunAll();
    }
    for (const SWay& way : ways) {
        ParamOf(model, (std::string(way.collection) + ".count").c_str())->SetValue(4);
        invoker.RunAll();
        ASSERT_EQ(count(way.collection), 4) << way.collection;
    }
    // The worker changes its value on its thread; the change reaches the
    // items here, from the queue.
    ParamOf(model, "w.go")->SetValue(1);
    const auto arrived = [&] {
        invoker.RunAll();
        for (const SWay& way : ways)
            if (count(way.collection) != way.count)
                return false;
        return true;
    };
    for (int i = 0; i < 2000 && !arrived(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const SWay& way : ways)
        EXPECT_EQ(count(way.collection), way.count) << way.collection << " (worker)";
    EXPECT_EQ(log.Count(0), 0) << Messages();
}

// A count set while the collection makes its items (each item's value is
// linked to the count) is applied once the items of the first count are
// made; an item that then removes itself by its value goes the same way.
TEST_F(ItemObjectsTest, ACountSetWhileItemsAreMadeIsAppliedAfter)
{
    ASSERT_TRUE(Load("<ACTION type=\"Sequence\" id=\"under\" action_ids=\"count\"/>"
                     "<COLLECTION id=\"self\" count=\"1\"><PARAM id=\"$item_id$.v\" max=\"8\" default=\"3\"/>"
                     "<PARAM_LINK from=\"$item_id$.v\" to=\"self.count\"/></COLLECTION>"))
        << Messages();
    EXPECT_EQ(ParamOf(model, "self.count")->GetValue(), 3);
    for (const char* id : {"self[0].v", "self[1].v", "self[2].v"})
        EXPECT_NE(model.GetObjectsDictionary().GetObject(id), nullptr) << id;
    EXPECT_EQ(log.CountContaining(0, "already exists"), 0) << Messages();
    ParamOf(model, "self[2].v")->SetValue(1);
    EXPECT_EQ(ParamOf(model, "self.count")->GetValue(), 1);
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("self[1].v"), nullptr);
    invoker.RunAll();
    ParamOf(model, "self.count")->SetValue(5);
    EXPECT_EQ(ParamOf(model, "self.count")->GetValue(), 3);
    EXPECT_EQ(log.Count(0), 0) << Messages();
}

// Every selector kind over an object of an item: the selected one that goes
// leaves the selector reading its neutral value and writing nowhere, with its
// index kept; the object the item comes back with takes the same place. A
// selector in an item of another collection goes with its own item.
TEST_F(ItemObjectsTest, SelectorsEmptyAGoneItemsPlaceAndFillItAgain)
{
    ASSERT_TRUE(Load("<PARAM_SELECTOR id=\"sel\" param_ids=\"gain;files[2].v\"/>"
                     "<CONST_PARAM_SELECTOR id=\"csel\" param_ids=\"files[2].v;files[5].v;gain\" weak_link=\"true\"/>"
                     "<STRING_SELECTOR id=\"ssel\" string_ids=\"s;files[2].path\"/>"
                     "<CONST_STRING_SELECTOR id=\"cssel\" string_ids=\"files[2].path\"/>"
                     "<PROPERTY_SELECTOR id=\"psel\" object_ids=\"pca;files[2].map\"/>"
                     "<CONST_PROPERTY_SELECTOR id=\"cpsel\" object_ids=\"files[2].map\"/>"
                     "<COLLECTION id=\"own\" count=\"2\"><PARAM id=\"$item_id$.w\" max=\"10\"/>"
                     "<CONST_PARAM_SELECTOR id=\"$item_id$.pick\" param_ids=\"$item_id$.w;files[2].v\" weak_link=\"true\"/>"
                     "</COLLECTION>"
                     "<ACTION_TRIGGER event_id=\"csel.is_target_valid.value_changed\" action_id=\"under\"/>"
                     "<ACTION type=\"Sequence\" id=\"under\" action_ids=\"count\"/>"))
        << Messages();
    const auto& objects = model.GetObjectsDictionary();
    auto* sel = dynamic_cast<Velk::DataModel::CParamSelector*>(ParamOf(model, "sel"));
    auto* csel = dynamic_cast<Velk::DataModel::CConstParamSelector*>(
        FindTypedObject<IConstParam>(objects, "csel", false));
    auto* ssel = dynamic_cast<Velk::DataModel::CStringSelector*>(StringOf(model, "ssel"));
    auto* cssel = dynamic_cast<Velk::DataModel::CConstStringSelector*>(
        FindTypedObject<Velk::DataModel::ModelFaces::IConstString>(objects, "cssel", false));
    auto* psel = dynamic_cast<Velk::DataModel::CPropertySelector*>(
        FindTypedObject<Velk::DataModel::ModelFaces::ICustom>(objects, "psel", false));
    auto* cpsel = dynamic_cast<Velk::DataModel::CConstPropertySelector*>(
        FindTypedObject<Velk::DataModel::ModelFaces::IConstCustom>(objects, "cpsel", false));
    ASSERT_TRUE(sel && csel && ssel && cssel && psel && cpsel);
    // The weak candidate missing at the link takes no index yet.
    EXPECT_EQ(csel->GetObjectCount(), 2);
    ParamOf(model, "sel.selected_index")->SetValue(1);
    ParamOf(model, "csel.selected_index")->SetValue(0);
    ParamOf(model, "ssel.selected_index")->SetValue(1);
    ParamOf(model, "cssel.selected_index")->SetValue(0);
    ParamOf(model, "psel.selected_index")->SetValue(1);
    ParamOf(model, "cpsel.selected_index")->SetValue(0);
    ParamOf(model, "own[1].pick.selected_index")->SetValue(1);
    ParamOf(model, "files[2].v")->SetValue(5);
    StringOf(model, "files[2].path")->SetValue("x.xml");
    EXPECT_EQ(sel->GetValue(), 5);
    EXPECT_EQ(csel->GetValue(), 5);
    EXPECT_STREQ(ssel->GetValue(), "x.xml");
    EXPECT_STREQ(cssel->GetValue(), "x.xml");
    const auto pick = [&objects] { return FindTypedObject<IConstParam>(objects, "own[1].pick", false); };
    EXPECT_EQ(pick()->GetValue(), 5);
    const IConstParam* valid = FindTypedObject<IConstParam>(objects, "csel.is_target_valid", false);
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid->GetValue(), 1);
    const int before = counted;

    SetCount(1);
    for (bool gone : {sel->IsTargetValid(), csel->IsTargetValid(), ssel->IsTargetValid(), cssel->IsTargetValid(),
                      psel->IsTargetValid(), cpsel->IsTargetValid()})
        EXPECT_FALSE(gone);
    EXPECT_EQ(sel->GetSelectedIndex(), 1);
    EXPECT_EQ(psel->GetSelectedIndex(), 1);
    EXPECT_EQ(sel->GetValue(), 0);
    EXPECT_EQ(sel->GetValueAsText(), nullptr);
    EXPECT_STREQ(ssel->GetValue(), "");
    EXPECT_EQ(valid->GetValue(), 0);
    EXPECT_EQ(counted, before + 1) << "is_target_valid tells the item went";
    sel->SetValue(3);
    sel->BeginCapture();
    sel->EndCapture();
    ssel->SetValue("y");
    psel->SetValue(psel->GetValue());
    ParamOf(model, "gain")->SetValue(0.5);
    EXPECT_EQ(pick()->GetValue(), 0);
    ParamOf(model, "own.count")->SetValue(1);

    // Back: the new objects in the same places, at the kept indices.
    SetCount(6);
    for (bool back : {sel->IsTargetValid(), csel->IsTargetValid(), ssel->IsTargetValid(), cssel->IsTargetValid(),
                      psel->IsTargetValid(), cpsel->IsTargetValid()})
        EXPECT_TRUE(back);
    EXPECT_EQ(valid->GetValue(), 1);
    EXPECT_EQ(counted, before + 2);
    EXPECT_EQ(sel->GetValue(), 0) << "the write while gone went nowhere";
    EXPECT_STREQ(cssel->GetValue(), "p.xml");
    sel->SetValue(7);
    EXPECT_EQ(ParamOf(model, "files[2].v")->GetValue(), 7);
    EXPECT_EQ(csel->GetValue(), 7);
    ssel->SetValue("z.xml");
    EXPECT_STREQ(StringOf(model, "files[2].path")->GetValue(), "z.xml");
    EXPECT_EQ(psel->GetSelectedIndex(), 1);
    // The weak candidate came with its item: it joins after the others.
    ASSERT_EQ(csel->GetObjectCount(), 3);
    ParamOf(model, "files[5].v")->SetValue(2);
    csel->SetSelectedIndex(2);
    EXPECT_EQ(csel->GetValue(), 2);
    csel->SetSelectedIndex(1);
    EXPECT_EQ(csel->GetValue(), 0.5);

    ParamOf(model, "own.count")->SetValue(2);
    ParamOf(model, "own[1].pick.selected_index")->SetValue(1);
    EXPECT_EQ(pick()->GetValue(), 7);
    EXPECT_EQ(Told(), 0);
}

// The skin of the attack, as velk-host skin runs it: the item goes by a set
// count, a script, a scan that finds fewer files or before a timer's run; its
// actions, trigger and widgets live on without touching it.
TEST(ItemRemovalCommandTest, ActionsTriggersAndWidgetsOfAGoneItemTouchNothing)
{
    VelkTest::CTemporaryFolder temp;
    const std::filesystem::path skin = temp / "count.xml";
    std::filesystem::copy_file(std::string(VELK_TEST_DATA_DIR) + "/attacks/actions/items/count.xml", skin);
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    const std::vector<std::vector<std::string>> runs = {
        {"--set", "files.count=1", "--exec", "save1"},
        {"--set", "files.count=1", "--exec", "load1"},
        {"--set", "files.count=1", "--exec", "url1"},
        {"--exec", "shrink", "--exec", "save1", "--exec", "save1"},
        {"--exec", "scan", "--exec", "all1", "--get", "files.count"},
        {"--set", "tick.enabled=1", "--set", "files.count=1", "--exec", "count_seen"},
    };
    for (const auto& steps : runs) {
        std::vector<std::string> arguments {"skin", skin.string(), temp / "o.png"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        const auto run = VelkTest::RunHost(arguments);
        const std::string what = steps[1] + " " + steps[3];
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "") << what;
        const size_t first = run.out.find("'files[1].path': ");
        EXPECT_NE(first, std::string::npos) << what << "\n" << run.out;
        EXPECT_NE(run.out.find(" did nothing, the object it names is gone", first), std::string::npos) << run.out;
    }

    // Links, multi-links and formulas over an item's objects let go of them and take the new ones.
    const std::filesystem::path linked = temp / "links.xml";
    std::filesystem::copy_file(std::string(VELK_TEST_DATA_DIR) + "/attacks/actions/items/links.xml", linked);
    const auto links = VelkTest::RunHost({"skin", linked.string(), temp / "links.png", "--set", "files.count=1",
                                          "--set", "gain=3", "--set", "other=2", "--set", "files.count=4", "--set",
                                          "files[1].v=2", "--set", "gain=4", "--get", "mirror", "--get", "files[2].v",
                                          "--get", "twice", "--get", "joined", "--get", "average", "--get", "files[2].w"});
    EXPECT_EQ(links.signal, 0) << links.err;
    EXPECT_EQ(links.exitCode, 0) << links.out << links.err;
    EXPECT_EQ(links.err, "");
    EXPECT_NE(links.out.find("mirror = 2 "), std::string::npos) << links.out;
    EXPECT_NE(links.out.find("files[2].v = 4 "), std::string::npos) << links.out;
    EXPECT_NE(links.out.find("twice = 4 "), std::string::npos) << links.out;
    // A multi-link's source and target of the items come back at their places: the mean of files[1].v
    // and gain (gain alone would give 4) reaches the new files[2].w.
    EXPECT_NE(links.out.find("joined = \"a+z\""), std::string::npos) << links.out;
    EXPECT_NE(links.out.find("average = 3 "), std::string::npos) << links.out;
    EXPECT_NE(links.out.find("files[2].w = 3 "), std::string::npos) << links.out;

    // The widgets and the trigger of the item let it go and take the new one.
    const auto back = VelkTest::RunHost({"skin", skin.string(), temp / "back.png", "--set", "files.count=1", "--set",
                                         "files.count=4", "--set", "files[1].v=3", "--get", "seen"});
    EXPECT_EQ(back.signal, 0) << back.err;
    EXPECT_EQ(back.exitCode, 0) << back.out << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_NE(back.out.find("seen = 1 "), std::string::npos) << back.out;
}

// The skin of the attack: the last item of each collection removes itself by
// its own value, through a link to the count, a formula, a multi-link or a
// selector, when its value is set, when its own button is clicked, when a
// state restores it and when the worker's value (linked to it) changes. Each
// count ends where the value led; nothing is touched once freed.
TEST(ItemRemovalCommandTest, ItemsRemovedByTheirOwnValueGoOnceTheChangeIsTold)
{
    VelkTest::CTemporaryFolder temp;
    for (const char* name : {"own.xml", "own-worker.xml"})
        std::filesystem::copy_file(std::string(VELK_TEST_DATA_DIR) + "/attacks/actions/items/" + name, temp / name);
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    // The state holds every item's value; the last of each is 2.
    std::string state = "<Root version=\"2\"><state version=\"5\"><params pCount=\"16\">";
    int p = 0;
    for (const char* collection : {"formula", "link", "multi", "select"})
        for (int i = 0; i < 4; ++i)
            state += "<p" + std::to_string(p++) + " name=\"" + collection + "[" + std::to_string(i) +
                     "].v\" value=\"" + (i == 3 ? "2" : "4") + "\"/>";
    std::ofstream(temp / "two.state") << state << "</params></state></Root>";
    struct SRun
    {
        std::vector<std::string> steps;
        // link, formula, multi and select's counts after the steps.
        const char* counts;
    };
    // Each collection's row is 20 pixels high; the last item's button is at the right.
    const std::vector<SRun> runs = {
        {{"--set", "link[3].v=2"}, "2 4 4 4"},
        {{"--set", "formula[3].v=2"}, "4 0 4 4"},
        {{"--set", "multi[3].v=2"}, "4 4 3 4"},
        {{"--set", "select[3].v=2"}, "4 4 4 2"},
        {{"--input", "click 70,10"}, "0 4 4 4"},
        {{"--input", "click 70,30"}, "4 0 4 4"},
        {{"--input", "click 70,50"}, "4 4 2 4"},
        {{"--input", "click 70,70"}, "4 4 4 0"},
        {{"--state-in", temp / "two.state"}, "2 0 3 0"},
        {{"--set", "w.go=1"}, "2 0 3 2"},
    };
    for (const SRun& r : runs) {
        std::vector<std::string> arguments {"skin", temp / "own.xml", temp / "o.png"};
        arguments.insert(arguments.end(), r.steps.begin(), r.steps.end());
        for (const char* collection : {"link", "formula", "multi", "select"})
            arguments.insert(arguments.end(), {"--get", std::string(collection) + ".count"});
        const auto run = VelkTest::RunHost(arguments);
        const std::string what = r.steps[0] + " " + r.steps[1];
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "") << what;
        std::string counts;
        for (const char* collection : {"link", "formula", "multi", "select"}) {
            const std::string key = std::string("\n") + collection + ".count = ";
            const size_t at = run.out.find(key);
            counts += (counts.empty() ? "" : " ") +
                      (at == std::string::npos ? std::string("?") : run.out.substr(at + key.size(), 1));
        }
        EXPECT_EQ(counts, r.counts) << what << "\n" << run.out;
    }
}

// Selectors of the attack skin: shrunk before or after the selection, read and
// written while the item is gone, then grown back.
TEST(ItemRemovalCommandTest, SelectorsOfAGoneItemReadNeutralAndFollowItsReturn)
{
    VelkTest::CTemporaryFolder temp;
    const std::filesystem::path skin = temp / "selectors.xml";
    std::filesystem::copy_file(std::string(VELK_TEST_DATA_DIR) + "/attacks/actions/items/selectors.xml", skin);
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    struct SRun
    {
        std::vector<std::string> steps;
        std::vector<const char*> lines;
    };
    const std::vector<SRun> runs = {
        {{"--set", "sel.selected_index=1", "--set", "files.count=1", "--get", "sel", "--get", "ssel"},
         {"sel = 0 ()", "ssel = \"\""}},
        {{"--set", "files.count=1", "--set", "sel.selected_index=1", "--set", "ssel.selected_index=1", "--set", "sel=3",
          "--set", "ssel=x", "--set", "psel.selected_index=1", "--get", "sel", "--get", "sel.selected_index",
          "--get", "text"},
         {"sel = 0 ()", "sel.selected_index = 1 ", "text = \"b\""}},
        {{"--set", "sel.selected_index=1", "--set", "csel.selected_index=0", "--set", "ssel.selected_index=1",
          "--set", "psel.selected_index=1", "--set", "files[2].v=5", "--set", "files.count=1", "--set", "sel=3",
          "--set", "files.count=4", "--set", "sel=7", "--set", "ssel=y", "--get", "files[2].v", "--get", "csel",
          "--get", "csel.is_target_valid", "--get", "files[2].s", "--get", "gain"},
         {"files[2].v = 7 ", "csel = 7 ", "csel.is_target_valid = 1 ", "files[2].s = \"y\"", "gain = 0 "}},
    };
    for (const SRun& r : runs) {
        std::vector<std::string> arguments {"skin", skin.string(), temp / "o.png"};
        arguments.insert(arguments.end(), r.steps.begin(), r.steps.end());
        const auto run = VelkTest::RunHost(arguments);
        const std::string what = r.steps[1] + " " + r.steps[3];
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "") << what;
        for (const char* line : r.lines)
            EXPECT_NE(run.out.find(std::string("\n") + line), std::string::npos) << what << ": " << line << "\n" << run.out;
    }
}

} // namespace
