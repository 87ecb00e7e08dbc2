// ACTION, ACTION_TRIGGER, TIMER and the custom action wrapper, built from
// model text on timers the test fires.
#include "AppEngineTestSupport.h"
#include "../support/QueuedInvoker.h"

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/CCustomActionWrapper.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/IAppScriptEngine.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCapture.h"
#include "tests/support/HostProcess.h"

#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

using namespace AppEngineTest;
using Velk::DataModel::ModelFaces::IConstParam;
using VelkTestSupport::CFunctionCommand;

namespace {

// What the fake script engine was asked for.
struct SScriptJournal
{
    std::vector<std::string> scripts; // CreateScriptCommand texts
    std::vector<std::string> sections; // AddScriptCode names
    int runs = 0;
};

class CFakeScriptEngine : public IAppScriptEngine
{
public:
    explicit CFakeScriptEngine(SScriptJournal& journal)
        : m_journal(journal)
    {
    }
    void Disconnect() override {}
    bool AddScriptFile(const char* path, Velk::Core::IMessageLog*) override
    {
        m_journal.sections.push_back(std::string("file:") + path);
        return true;
    }
    bool AddScriptCode(const char* name, const char*, Velk::Core::IMessageLog*, int) override
    {
        m_journal.sections.push_back(name);
        return true;
    }
    bool RequireLibrary(const char*, Velk::Core::IMessageLog*) override { return true; }
    Velk::Core::ICommand* CreateScriptCommand(const char* text, const char*, const char*, int) override
    {
        m_journal.scripts.push_back(text ? text : "");
        SScriptJournal* journal = &m_journal;
        return new CFunctionCommand([journal] { ++journal->runs; });
    }
    bool BuildScripts(Velk::Core::IMessageLog*) override { return true; }
    bool SetScriptObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }

private:
    SScriptJournal& m_journal;
};

class CFakeScriptEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const uint8_t*) override { return new CFakeScriptEngine(journal); }
    SScriptJournal journal;
};

// A custom action that asks for "target" (a writable parameter) and sets it
// to 1 when run; with completion events, its work ends when the test says.
class CSetTargetAction : public CBaseCustomAction
{
public:
    explicit CSetTargetAction(bool completes)
        : m_completes(completes)
    {
    }
    void Execute() override
    {
        ++runs;
        if (target)
            target->SetValue(1.0);
    }
    bool Connect(IAppModelConnect& connection) override
    {
        ++connects;
        target = FindObjectOfType<IParam>(connection, "target", GetMessageLog(),
                                          Velk::Runtime::ModelInterfaceIds::kCaptureParam, "writable param");
        return target != nullptr;
    }
    void Disconnect() override
    {
        ++disconnects;
        target = nullptr;
    }
    Velk::Core::IEventProvider* GetCompletionEvents() override { return m_completes ? &completed : nullptr; }

    Velk::Core::CEventProvider completed;
    IParam* target = nullptr;
    int runs = 0;
    int connects = 0;
    int disconnects = 0;

private:
    bool m_completes;
};

class CSetTargetFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSetTargetFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes&) override
    {
        ++created;
        last = new CSetTargetAction(false);
        return last;
    }
    int created = 0;
    CSetTargetAction* last = nullptr;
};

class ActionElementsTest : public ::testing::Test
{
protected:
    ActionElementsTest()
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        model.SetScriptEngineFactory(&scripts);
        model.AddEventProvider("a", &a, nullptr, false);
        model.AddEventProvider("b", &b, nullptr, false);
        model.AddAction("go", &go, nullptr, false);
    }

    bool Load(const std::string& body, bool preParse = true)
    {
        const std::string text = "<MODEL id=\"m\">" + body + "</MODEL>";
        return factory.ParseModelString(text.c_str(), preParse);
    }
    IParam* Param(const char* id) { return FindTypedObject<IParam>(model.GetObjectsDictionary(), id, false); }
    void FireTimers()
    {
        const auto due = timers.timers;
        for (const auto& [command, period] : due)
            command->Execute();
    }

    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CFakeScriptEngineFactory scripts;
    Velk::Core::CEventProvider a, b;
    CFunctionCommand goCommand;
    CAction go {&goCommand, false};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(ActionElementsTest, OneTriggerPerEventAndAScriptWinsOverTheAction)
{
    ASSERT_TRUE(Load("<ACTION_TRIGGER event_ids=\"a;b\" action_id=\"go\"/>"
                     "<ACTION_TRIGGER event_id=\"b\" action_id=\"missing\" script=\"count();\"/>"));
    a.Notify();
    EXPECT_EQ(goCommand.runs, 1);
    EXPECT_EQ(scripts.journal.runs, 0);
    b.Notify();
    EXPECT_EQ(goCommand.runs, 2);
    EXPECT_EQ(scripts.journal.runs, 1);
    EXPECT_EQ(scripts.journal.scripts, std::vector<std::string>{"count();"});
    // The action of a trigger with a script is never looked up.
    EXPECT_EQ(log.CountContaining(0, "missing"), 0);
}

TEST_F(ActionElementsTest, ActionAndTriggerErrors)
{
    factory.RegisterActionFactory("SetTarget", new CSetTargetFactory(), true);
    struct SCase
    {
        const char* body;
        const char* error;
    } cases[] = {
        {"<ACTION type=\"script\" id=\"x\"/>", "script: unkown action type"},
        {"<ACTION type=\"SetTarget\"/>", "Cannot create action of type SetTarget: id field is empty."},
        {"<ACTION type=\"Script\" script=\"f();\"/>", "cannot create script action, id field is empty"},
        {"<ACTION_TRIGGER event_id=\"a\"/>", "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
        {"<ACTION_TRIGGER action_id=\"go\"/>", "Cannot create action trigger: 'event_id' field is empty."},
        {"<ACTION_TRIGGER event_id=\"a\" action_id=\"go\" condition_formula=\"(\"/>",
         "Cannot create action trigger, invalid condition formula."},
        {"<TIMER refresh_time_ms=\"10\"/>", "Cannot create timer, id field is empty."},
    };
    for (const SCase& c : cases) {
        log.messages.clear();
        Load(c.body, false);
        EXPECT_TRUE(log.Has(0, c.error)) << c.body;
    }
    EXPECT_TRUE(factory.UnregisterActionFactory("SetTarget"));
    EXPECT_FALSE(factory.UnregisterActionFactory("SetTarget"));
    EXPECT_FALSE(factory.UnregisterActionFactory(nullptr));
}

TEST_F(ActionElementsTest, TimerTicksRunTriggersAndNonPositivePeriodsNeverSchedule)
{
    ASSERT_TRUE(Load("<TIMER id=\"clock\" refresh_time_ms=\"50\"/>"
                     "<TIMER id=\"zero\" refresh_time_ms=\"0\"/>"
                     "<TIMER id=\"negative\" refresh_time_ms=\"-20\"/>"
                     "<ACTION_TRIGGER event_id=\"clock.elapsed\" action_id=\"go\"/>"));
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers.begin()->second, 50);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("clock.elapsed"), nullptr);
    FireTimers();
    FireTimers();
    EXPECT_EQ(goCommand.runs, 2);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ActionElementsTest, PausedTriggersRunOnceAndAZeroConditionStopsThem)
{
    ASSERT_TRUE(Load("<PARAM id=\"allow\" type=\"boolean\" default=\"1\"/>"
                     "<ACTION_TRIGGER event_id=\"a\" action_id=\"go\" condition_formula=\"allow\"/>"));
    // A disabled model pauses its triggers: three firings give one run.
    model.Enable(false);
    for (int i = 0; i < 3; ++i)
        a.Notify();
    EXPECT_EQ(goCommand.runs, 0);
    model.Enable(true);
    EXPECT_EQ(goCommand.runs, 1);

    Param("allow")->SetValue(0.0);
    a.Notify();
    EXPECT_EQ(goCommand.runs, 1);
    Param("allow")->SetValue(1.0);
    a.Notify();
    EXPECT_EQ(goCommand.runs, 2);
}

TEST_F(ActionElementsTest, CustomActionsDeclareWhatTheyUseAndConnectAtLinkTime)
{
    auto* types = new CSetTargetFactory();
    factory.RegisterActionFactory("SetTarget", types, true);
    // "target" is used by nothing but the action: the pre-parse pass makes it required.
    ASSERT_TRUE(Load("<PARAM id=\"target\" max=\"10\"/><ACTION type=\"SetTarget\" id=\"set\"/>"
                     "<ACTION type=\"SetTarget\" id=\"unused\"/>"
                     "<ACTION_TRIGGER event_id=\"a\" action_id=\"set\"/>"));
    EXPECT_EQ(types->created, 4); // two in the pre-parse pass, two in the parse pass
    ASSERT_NE(Param("target"), nullptr);
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("unused"), nullptr);
    a.Notify();
    EXPECT_EQ(Param("target")->GetValue(), 1.0);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ActionElementsTest, ScriptActionsAndSectionsNameTheirFile)
{
    EXPECT_FALSE(Load("<ACTION type=\"Script\" id=\"run\" script=\"go();\"/>"
                     "<SCRIPT script=\"int a;\"/><SCRIPT script=\"int b;\"/><SCRIPT/>"
                     "<ACTION_TRIGGER event_id=\"a\" action_id=\"run\"/>"));
    a.Notify();
    EXPECT_EQ(scripts.journal.runs, 1);
    ASSERT_EQ(scripts.journal.sections.size(), 2u);
    EXPECT_EQ(scripts.journal.sections[0].substr(scripts.journal.sections[0].size() - 2), "#1");
    EXPECT_EQ(scripts.journal.sections[1].substr(scripts.journal.sections[1].size() - 2), "#2");
    EXPECT_TRUE(log.Has(0, "SCRIPT: missing mandatory src attribute."));

    // Script files come only from the skin's folder.
    for (const char* source : {"/etc/passwd", "../outside.as", "lib/../../outside.as"}) {
        log.messages.clear();
        Load(std::string("<SCRIPT src=\"") + source + "\"/>");
        EXPECT_TRUE(log.Has(0, std::string("SCRIPT: ") + source + ": the script file is outside the skin folder."))
            << source;
    }
    ASSERT_EQ(scripts.journal.sections.size(), 2u);
    // The engine is given only a file that the skin's folder holds.
    VelkTest::CTemporaryFolder skin;
    std::ofstream(skin / "model.xml") << "<MODEL id=\"m\"><SCRIPT src=\"lib/tools.as\"/></MODEL>";
    log.messages.clear();
    EXPECT_FALSE(factory.ParseModelFile((skin / "model.xml").c_str(), false));
    EXPECT_TRUE(log.Has(0, "SCRIPT: lib/tools.as: the script file cannot be read, it does not exist."));
    std::filesystem::create_directories(skin / "lib");
    std::ofstream(skin / "lib/tools.as") << "void tool() {}";
    factory.ParseModelFile((skin / "model.xml").c_str(), false);
    ASSERT_EQ(scripts.journal.sections.size(), 3u);
    EXPECT_EQ(scripts.journal.sections[2], "file:" + (skin / "lib/tools.as"));
}

TEST_F(ActionElementsTest, FormulaSurfaceFollowsItsParameters)
{
    Load("<PARAM id=\"depth\" max=\"10\" default=\"2\"/>"
         "<FORMULA_SURFACE id=\"s\" formula=\"x*y*depth\"/>"
         "<CURVE_VALUE_PARAM id=\"v\" curve_id=\"c\"/>"
         "<PARAM_TO_STRING_LINK from=\"depth\" to=\"text\" content=\"[{value}]\" value_format=\".0\"/>"
         "<STRING id=\"text\"/>",
         false);
    auto* surface = FindTypedObject<Velk::DataModel::ModelFaces::IConstSurface>(model.GetObjectsDictionary(), "s", false);
    ASSERT_NE(surface, nullptr);
    EXPECT_DOUBLE_EQ(surface->GetValue().Evaluate(2.0, 3.0), 12.0);
    Param("depth")->SetValue(1.0);
    EXPECT_DOUBLE_EQ(surface->GetValue().Evaluate(2.0, 3.0), 6.0);
    EXPECT_TRUE(log.Has(0, "Cannot create curve, an id field is missing."));
    EXPECT_STREQ(StringOf(model, "text")->GetValue(), "[1]");
}

TEST_F(ActionElementsTest, AliveSwitchesTheModelAndOptionsNameIt)
{
    ASSERT_TRUE(Load("", false));
    EXPECT_STREQ(model.GetName(), "m");
    IParam* alive = Param("alive");
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(alive->GetValue(), 1.0);
    alive->SetValue(0.0);
    EXPECT_FALSE(model.IsEnabled());
    alive->SetValue(1.0);
    EXPECT_TRUE(model.IsEnabled());
}

TEST_F(ActionElementsTest, TheGUIsUserCaptureIsPublishedWithItsActionsAndState)
{
    // Without a GUI there is nothing to publish.
    ASSERT_TRUE(Load("", false));
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("gui.capturing"), nullptr);

    CSkinModel withGui(&timers, &invoker, nullptr, &log);
    CSkinModelFactory guiFactory(&log, &parser, &withGui);
    Velk::Core::CCapture capture;
    guiFactory.SetCaptureTarget(&capture);
    ASSERT_TRUE(guiFactory.ParseModelString("<MODEL/>", false));
    auto* capturing = FindTypedObject<IConstParam>(withGui.GetObjectsDictionary(), "gui.capturing", false);
    auto* begin = FindTypedObject<Velk::DataModel::Objects::IConstAction>(withGui.GetObjectsDictionary(),
                                                                           "gui.BeginCapture", false);
    auto* end = FindTypedObject<Velk::DataModel::Objects::IConstAction>(withGui.GetObjectsDictionary(),
                                                                         "gui.EndCapture", false);
    ASSERT_NE(capturing, nullptr);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
    EXPECT_STREQ(capturing->GetInfo().GetComment(), "Reflects the state of GUI user capture");

    // Both ends of a gesture are heard.
    int changes = 0;
    CFunctionCommand count([&] { ++changes; });
    capturing->GetValueChangedEventProvider().AddListener(&count);
    begin->Execute();
    EXPECT_TRUE(capture.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    end->Execute();
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changes, 2);
    capturing->GetValueChangedEventProvider().RemoveListener(&count);
    withGui.DisconnectAll();
}

TEST_F(ActionElementsTest, RecordersAndAnimatorsTakeTheirWindowPausedStateAndType)
{
    ASSERT_TRUE(Load("<PARAM id=\"gain\" max=\"10\"/>"
                     "<CURVE_FROM_PARAM_OVER_TIME id=\"history\" param_id=\"gain\" paused=\"1\" exposed=\"1\"/>"
                     "<CURVE_FROM_PARAM_OVER_TIME id=\"short\" param_id=\"gain\" duration_ms=\"250\" exposed=\"1\"/>"
                     "<PARAM_ANIMATOR id=\"glide\" param_id=\"gain\" type=\"float\" exposed=\"1\"/>"
                     "<PARAM_LINK from=\"history.paused\" to=\"seen\"/><PARAM id=\"seen\"/>"));
    auto* history = FindTypedObject<Velk::DataModel::ModelFaces::IConstCurve>(model.GetObjectsDictionary(), "history",
                                                                              false);
    auto* shortOne = FindTypedObject<Velk::DataModel::ModelFaces::IConstCurve>(model.GetObjectsDictionary(), "short",
                                                                               false);
    ASSERT_NE(history, nullptr);
    ASSERT_NE(shortOne, nullptr);
    // The window is the time axis: 5 s unless given.
    EXPECT_DOUBLE_EQ(history->GetInfo().GetXInfo()->GetMin(), -5.0);
    EXPECT_DOUBLE_EQ(shortOne->GetInfo().GetXInfo()->GetMin(), -0.25);
    ASSERT_NE(Param("history.paused"), nullptr);
    EXPECT_EQ(Param("history.paused")->GetValue(), 1.0);
    ASSERT_NE(Param("glide"), nullptr);
    // A text that names no type keeps the animation continuous.
    EXPECT_EQ(Param("glide")->GetInfo().GetType(), 2);
}

// The wrapper around a custom action: running state per Execute, or until
// completions when the action has them; nothing when disabled.
TEST(CustomActionWrapperTest, RunningFollowsExecuteOrCompletions)
{
    for (bool completes : {false, true}) {
        auto* action = new CSetTargetAction(completes);
        CCustomActionWrapper wrapper(action);
        CFunctionCommand running;
        wrapper.GetRunningEventProvider().AddListener(&running);
        wrapper.Execute();
        wrapper.Execute();
        EXPECT_EQ(action->runs, 2);
        if (!completes) {
            EXPECT_FALSE(wrapper.IsRunning());
            EXPECT_EQ(running.runs, 4); // running, then stopped, per Execute
        } else {
            EXPECT_TRUE(wrapper.IsRunning());
            action->completed.Notify();
            EXPECT_TRUE(wrapper.IsRunning());
            action->completed.Notify();
            EXPECT_FALSE(wrapper.IsRunning());
            EXPECT_EQ(running.runs, 2);
            action->completed.Notify(); // one too many changes nothing
            EXPECT_FALSE(wrapper.IsRunning());
        }
        running.runs = 0;
        wrapper.Enable(false);
        wrapper.Execute();
        EXPECT_EQ(action->runs, 2);
        EXPECT_EQ(running.runs, 0);
        wrapper.Disconnect();
        EXPECT_EQ(action->disconnects, 1);
        wrapper.GetRunningEventProvider().RemoveListener(&running);
    }
}

TEST(CustomActionWrapperTest, LookUpsReportMissingAndMistypedObjects)
{
    class CConnection : public IAppModelConnect
    {
    public:
        Velk::Runtime::IDynamicObject* GetObject(const char* id) override
        {
            return model.GetObjectsDictionary().GetObject(id);
        }
        Velk::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
        Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
        CSkinModel model {nullptr, nullptr};
    } connection;
    connection.model.AddString("title", MakeString("t"), nullptr, true);
    CRecordingLog log;
    CSetTargetAction action(false);
    action.SetMessageLog(&log);
    EXPECT_FALSE(action.Connect(connection));
    EXPECT_TRUE(log.Has(0, "target: Unknown identifier (object does not exist)."));
    connection.model.AddString("target", MakeString("t"), nullptr, true);
    EXPECT_FALSE(action.Connect(connection));
    EXPECT_TRUE(log.Has(0, "target: Unknown writable param identifier (wrong object type)."));
    action.SetMessageLog(nullptr);
    log.messages.clear();
    connection.model.RemoveObject("target");
    EXPECT_FALSE(action.Connect(connection));
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
