#include "AppEngineTestSupport.h"
#include "../support/QueuedInvoker.h"

#include "appengine/helpers/CActionTrigger.h"
#include "appengine/helpers/CAppEngineTimer.h"
#include "appengine/helpers/CEventProviderMux.h"
#include "appengine/helpers/CEventVantrel.h"
#include "appengine/helpers/CGroupModelListener.h"
#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"
#include "appengine/model/CAppObjectsDictionary.h"
#include "appengine/model/CSkinModelExposure.h"
#include "appengine/objects/TRuntimeObjectFactory.h"
#include "core/system/CMessageLoop.h"
#include "core/runtime/TStaticFactory.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "platform/win32/Shell.h"
#include "platform/win32/UserActivation.h"

#include <atomic>
#include <mutex>

using namespace AppEngineTest;
using VelkTestSupport::CFunctionCommand;
using VelkTestSupport::CQueuedInvoker;

namespace {

// A capture target that counts nested captures, as the skin's user capture
// does.
class CCountingCapture : public Velk::Core::ICapture
{
public:
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_begin; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_end; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override
    {
        ++begins;
        if (depth++ == 0)
            m_begin.Notify();
    }
    void EndCapture() override
    {
        ++ends;
        if (depth > 0 && --depth == 0)
            m_end.Notify();
    }
    int depth = 0;
    int begins = 0;
    int ends = 0;

private:
    mutable Velk::Core::CEventProvider m_begin;
    mutable Velk::Core::CEventProvider m_end;
};

class CConstantValue : public Velk::Core::TIConstValue<double>
{
public:
    double GetValue() const override { return value; }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_events; }
    double value = 0.0;

private:
    mutable Velk::Core::CEventProvider m_events;
};

TEST(ActionTriggerTest, PausedTriggersRunOnceOnResume)
{
    Velk::Core::CEventProvider event;
    CFunctionCommand action;
    CActionTrigger trigger(nullptr, nullptr);
    trigger.SetAction(&action);
    trigger.ConnectEvent(&event);
    trigger.Pause(true);
    for (int i = 0; i < 3; ++i)
        event.Notify();
    EXPECT_EQ(action.runs, 0);
    trigger.Pause(false);
    EXPECT_EQ(action.runs, 1);
    event.Notify();
    EXPECT_EQ(action.runs, 2);
}

TEST(ActionTriggerTest, ZeroConditionRunsNothingAndCapturesNothing)
{
    CCountingCapture capture;
    capture.BeginCapture();
    CFunctionCommand action;
    CConstantValue condition;
    CActionTrigger trigger(nullptr, &capture);
    trigger.SetAction(&action);
    trigger.SetCondition(&condition);
    trigger.Execute();
    EXPECT_EQ(action.runs, 0);
    EXPECT_EQ(capture.begins, 1);
    condition.value = std::numeric_limits<double>::quiet_NaN();
    trigger.Execute();
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(capture.begins, 2);
    EXPECT_EQ(capture.ends, 1);
    capture.EndCapture();
}

TEST(ActionTriggerTest, AsynchronousRunsEndEachCaptureTheyHoldOnce)
{
    CCountingCapture capture;
    CQueuedInvoker invoker(true);
    CFunctionCommand action;
    CActionTrigger trigger(&invoker, &capture);
    trigger.SetAsynchronous(true);
    trigger.SetAction(&action);
    capture.BeginCapture();
    trigger.Execute();
    trigger.Execute();
    EXPECT_EQ(trigger.GetOpenCaptures(), 2);
    EXPECT_EQ(capture.depth, 3);
    // A run that finds the trigger paused gives its capture back; resuming
    // holds a new one for the next run.
    trigger.Pause(true);
    EXPECT_EQ(invoker.RunAll(), 2);
    EXPECT_EQ(action.runs, 0);
    EXPECT_EQ(capture.depth, 1);
    trigger.Pause(false);
    EXPECT_EQ(invoker.RunAll(), 1);
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(capture.depth, 1);
    EXPECT_EQ(capture.begins, capture.ends + 1);
    capture.EndCapture();
}

TEST(ActionTriggerTest, DisconnectEndsEveryOpenCaptureAndStaleRunsEndNoMore)
{
    CCountingCapture capture;
    CQueuedInvoker invoker(true);
    CFunctionCommand action;
    auto trigger = std::make_unique<CActionTrigger>(&invoker, &capture);
    trigger->SetAsynchronous(true);
    trigger->SetAction(&action);
    capture.BeginCapture();
    trigger->Execute();
    trigger->Execute();
    trigger->Disconnect();
    EXPECT_EQ(capture.ends, 2);
    EXPECT_EQ(capture.depth, 1);
    trigger->Execute();
    invoker.RunAll();
    EXPECT_EQ(capture.depth, 1);
    // A run posted before the trigger went does nothing.
    trigger->Execute();
    trigger.reset();
    invoker.RunAll();
    EXPECT_EQ(capture.depth, 1);
    EXPECT_EQ(action.runs, 0);
    capture.EndCapture();
}

TEST(ActionTriggerTest, RunsOnAnotherThreadKeepTheCaptureCountExact)
{
    CCountingCapture capture;
    std::mutex captureLock;
    // The capture target is shared by both threads here, so guard it as the
    // skin's own capture object would be.
    struct CLockedCapture : Velk::Core::ICapture
    {
        CCountingCapture& inner;
        std::mutex& lock;
        CLockedCapture(CCountingCapture& inner, std::mutex& lock)
            : inner(inner)
            , lock(lock)
        {
        }
        Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return inner.GetBeginCaptureEventProvider(); }
        Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return inner.GetEndCaptureEventProvider(); }
        bool IsCaptured() const override
        {
            std::lock_guard<std::mutex> guard(lock);
            return inner.IsCaptured();
        }
        void BeginCapture() override
        {
            std::lock_guard<std::mutex> guard(lock);
            inner.BeginCapture();
        }
        void EndCapture() override
        {
            std::lock_guard<std::mutex> guard(lock);
            inner.EndCapture();
        }
    } target(capture, captureLock);
    std::atomic<int> runs {0};
    CFunctionCommand action([&runs] { ++runs; });
    Velk::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(0.5f));
    {
        CActionTrigger trigger(&loop, &target);
        trigger.SetAsynchronous(true);
        trigger.SetAction(&action);
        target.BeginCapture();
        for (int i = 0; i < 200; ++i) {
            trigger.Execute();
            if (i % 50 == 0) {
                trigger.Pause(true);
                trigger.Pause(false);
            }
        }
        // Waits until every posted run has run.
        CFunctionCommand flush;
        ASSERT_TRUE(loop.Invoke(&flush, false));
        target.EndCapture();
    }
    loop.Stop();
    EXPECT_GT(runs.load(), 0);
    EXPECT_EQ(capture.depth, 0);
    EXPECT_EQ(capture.begins, capture.ends);
}

TEST(ActionTriggerTest, RefusedPostGivesTheCaptureBack)
{
    CCountingCapture capture;
    CQueuedInvoker invoker(true);
    invoker.accepting = false;
    CActionTrigger trigger(&invoker, &capture);
    trigger.SetAsynchronous(true);
    capture.BeginCapture();
    trigger.Execute();
    EXPECT_EQ(trigger.GetOpenCaptures(), 0);
    EXPECT_EQ(capture.depth, 1);
    capture.EndCapture();
}

TEST(AppEngineTimerTest, PeriodChangesRestartOnlyARunningTimer)
{
    CManualTimerProvider provider;
    CAppEngineTimer timer(&provider);
    timer.SetRefreshTime(40);
    EXPECT_EQ(provider.adds, 0);
    timer.Enable(true);
    EXPECT_EQ(provider.timers.at(&timer), 40);
    timer.SetRefreshTime(25);
    EXPECT_EQ(provider.timers.at(&timer), 25);
    EXPECT_EQ(provider.removes, 1);
    CFunctionCommand elapsed;
    timer.GetElapsedEventProvider().AddListener(&elapsed);
    timer.Execute();
    EXPECT_EQ(elapsed.runs, 1);
    timer.GetElapsedEventProvider().RemoveListener(&elapsed);
    timer.Enable(false);
    EXPECT_TRUE(provider.timers.empty());
    timer.SetRefreshTime(10);
    EXPECT_EQ(provider.adds, 2);
}

TEST(AppEngineTimerTest, ZeroPeriodMeansStopped)
{
    CManualTimerProvider provider;
    CFunctionCommand enableChanged;
    {
        CAppEngineTimer timer(&provider);
        timer.GetEnabledEventProvider()->AddListener(&enableChanged);
        timer.Enable(true);
        EXPECT_TRUE(provider.timers.empty());
        EXPECT_TRUE(timer.IsEnabled());
        timer.SetRefreshTime(30);
        EXPECT_EQ(provider.timers.size(), 1u);
        timer.SetRefreshTime(0);
        EXPECT_TRUE(provider.timers.empty());
        timer.SetRefreshTime(30);
        EXPECT_EQ(enableChanged.runs, 1);
    }
    // Destroying a running timer stops it and reports the change.
    EXPECT_TRUE(provider.timers.empty());
    EXPECT_EQ(enableChanged.runs, 2);
}

TEST(EventProviderMuxTest, ListenersHearBothSources)
{
    Velk::Core::CEventProvider first;
    Velk::Core::CEventProvider second;
    CFunctionCommand listener;
    {
        Velk::CoreUtilities::CEventProviderMux mux(&first, &second);
        mux.AddListener(&listener);
        first.Notify();
        second.Notify();
        second.Notify();
        EXPECT_EQ(listener.runs, 3);
    }
    first.Notify();
    EXPECT_EQ(listener.runs, 3);
    EXPECT_EQ(first.GetListenerCount(), 0);
}

TEST(EventVantrelTest, RunsTheCommandUntilDisconnected)
{
    Velk::Core::CEventProvider event;
    CFunctionCommand command;
    CEventVantrel link(&event, &command);
    event.Notify();
    link.Disconnect();
    event.Notify();
    EXPECT_EQ(command.runs, 1);
}

TEST(GroupModelListenerTest, GroupFollowsTheDictionaryByPattern)
{
    CAppObjectsDictionary dictionary;
    CObjectsGroup group;
    auto object = [] { return new Velk::Runtime::CDynamicObject(); };
    dictionary.AddObject("voice.gain", object(), true);
    dictionary.AddObject("other", object(), true);
    CGroupModelListener listener(&dictionary, &group, "voice.*", "*");
    ASSERT_TRUE(listener.Start());
    EXPECT_NE(group.GetConstObjects().GetObject("gain"), nullptr);
    dictionary.AddObject("voice.pan", object(), true);
    EXPECT_NE(group.GetConstObjects().GetObject("pan"), nullptr);
    EXPECT_EQ(group.GetConstObjects().GetObject("other"), nullptr);
    dictionary.RemoveObject("voice.pan");
    EXPECT_EQ(group.GetConstObjects().GetObject("pan"), nullptr);
    listener.Disconnect();
    dictionary.AddObject("voice.mute", object(), true);
    EXPECT_EQ(group.GetConstObjects().GetObject("mute"), nullptr);
    EXPECT_FALSE(listener.Start());
}

TEST(OpenUrlCommandTest, OnlyWellFormedWebAndMailAddressesReachTheLauncher)
{
    std::vector<Velk::Platform::CShellRequest> requests;
    auto previous = Velk::Platform::SetShellLauncher([&](const Velk::Platform::CShellRequest& request) {
        requests.push_back(request);
        return intptr_t(42);
    });
    CRecordingLog log;
    struct SCase
    {
        const char* url;
        bool opened;
    };
    const SCase cases[] = {
        {"https://example.com/a?b=c#d", true}, {"HTTP://Example.com:8080", true}, {"mailto:someone@example.com", true},
        {"http://[::1]:80/x", true},           {"https://host.org/%20x", true},
        {"https://user@host.org/", false},     {"http://www.corvanel.example@evil.example/", false},
        {"http://a%40b@evil.example/", false},
        {"file:///etc/passwd", false},         {"javascript:alert(1)", false}, {"http://", false},
        {"https://-rf/", false},               {"http://a b", false},          {"https://x.org/\"; rm", false},
        {"http://host:80a/", false},           {"mailto:", false},             {"/usr/bin/xterm", false},
        {"https://x.org/%zz", false},          {"", false},                    {"http://x.org/\nnext", false},
    };
    for (const SCase& c : cases) {
        CCaptureString url(c.url);
        COpenUrlFunctionWrapperCommand command;
        command.SetMessageLog(&log);
        command.ConnectString(url);
        requests.clear();
        {
            const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
            command.Execute();
        }
        EXPECT_EQ(command.GetLastResult(), c.opened) << c.url;
        ASSERT_EQ(requests.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(requests[0].file, c.url);
            EXPECT_FALSE(requests[0].hasParameters);
            EXPECT_EQ(requests[0].operation, "open");
        }
    }
    EXPECT_TRUE(log.Has(0, "'file:///etc/passwd': refused to open, only http, https and mailto addresses are opened."));

    // Not in answer to the user (a timer): nothing opens, said once.
    CCaptureString url("https://example.com/");
    COpenUrlFunctionWrapperCommand command;
    command.SetMessageLog(&log);
    command.ConnectString(url);
    requests.clear();
    for (int tick = 0; tick < 3; ++tick)
        command.Execute();
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(command.GetLastResult());
    EXPECT_EQ(log.CountContaining(0, "not opened, a skin opens addresses only in answer to a click or a key."), 1);
    Velk::Platform::SetShellLauncher(previous);
}

TEST(OpenUrlCommandTest, MailAddressesKeepOnlyTheMessageFields)
{
    std::vector<Velk::Platform::CShellRequest> requests;
    auto previous = Velk::Platform::SetShellLauncher([&](const Velk::Platform::CShellRequest& request) {
        requests.push_back(request);
        return intptr_t(42);
    });
    struct SCase
    {
        const char* url;
        const char* opened; // null: refused
    };
    const SCase cases[] = {
        {"mailto:a@b.org?subject=Hi&body=Text", "mailto:a@b.org?subject=Hi&body=Text"},
        {"mailto:a@b.org?attach=/etc/passwd", "mailto:a@b.org"},
        {"mailto:a@b.org?subject=x&Attach=~/.ssh/id_rsa&cc=c@d.org", "mailto:a@b.org?subject=x&cc=c@d.org"},
        {"mailto:a@b.org?%61ttach=/etc/passwd&BCC=e@f.org", "mailto:a@b.org?BCC=e@f.org"},
        {"mailto:a@b.org?attachment=x&to=g@h.org&body", "mailto:a@b.org?to=g@h.org"},
        {"mailto:?to=a@b.org&attach=x", "mailto:?to=a@b.org"},
        {"mailto:?attach=/etc/passwd", nullptr},
        {"https://x.org/?attach=kept", "https://x.org/?attach=kept"},
        // Fields are told apart after decoding, at ';' too; what is kept is
        // encoded again.
        {"mailto:a@b.org?subject=x;attach=/etc/passwd", "mailto:a@b.org?subject=x"},
        {"mailto:a@b.org?body=x%26attach%3D/etc/passwd", "mailto:a@b.org?body=x"},
        {"mailto:a@b.org?body=x%2526attach%253D/etc/passwd", "mailto:a@b.org?body=x"},
        {"mailto:a@b.org%3Fattach=/etc/passwd", nullptr},
        {"mailto:a@b.org?subject=Hi%20there!&cc=x%40y.org", "mailto:a@b.org?subject=Hi%20there%21&cc=x@y.org"},
        {"mailto:a@b.org?to=c@d.org%26attach=/x", "mailto:a@b.org?to=c@d.org"},
        {"mailto:a@b.org?body=%00", "mailto:a@b.org"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(MakeOpenableUrl(c.url), c.opened ? c.opened : "") << c.url;
        CCaptureString url(c.url);
        COpenUrlFunctionWrapperCommand command;
        command.ConnectString(url);
        requests.clear();
        {
            const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
            command.Execute();
        }
        ASSERT_EQ(requests.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(requests[0].file, c.opened);
        }
    }
    Velk::Platform::SetShellLauncher(previous);
}

TEST(SkinModelExposureTest, IdentifierSetsCoverPrefixesIndexesAndPatterns)
{
    CSkinModelExposure set(true);
    set.AddIdentifier("a.b.c");
    set.AddIdentifier("x[*].y");
    set.AddIdentifier("dsp.*");
    set.AddIdentifier("voices[*].gain.text_value");
    struct SCase
    {
        const char* id;
        bool exposed;
    };
    for (const SCase& c : {SCase {"a", true}, SCase {"a.b", true}, SCase {"a.b.c", true}, SCase {"a.c", false},
                           SCase {"a.b.c.d", false}, SCase {"x[7].y", true}, SCase {"x", true},
                           SCase {"dsp.gain.value_changed", true}, SCase {"DSP.gain", false},
                           SCase {"voices[3].gain.text_value", true}, SCase {"voices[3].gain", true},
                           SCase {"voices", true}, SCase {"voices[3].pan", false}})
        EXPECT_EQ(set.IsExposed(c.id), c.exposed) << c.id;

    CSkinModelExposure flat(false);
    flat.AddIdentifier("a.b");
    EXPECT_FALSE(flat.IsExposed("a"));
    flat.AddIdentifier("*");
    EXPECT_TRUE(flat.IsExposed("anything.at.all"));
}

TEST(SkinModelExposureTest, EnumerationRenamesThePrefix)
{
    CSkinModelExposure source(false);
    source.AddIdentifier("inner.a");
    source.AddIdentifier("other.b");
    source.AddIdentifier("inner.*");
    for (const char* replacement : {"outer", static_cast<const char*>(nullptr)}) {
        CSkinModelExposure sink(false);
        source.EnumerateIdentifiers(sink, "inner", replacement);
        const std::string head = replacement ? std::string(replacement) + "." : "";
        EXPECT_TRUE(sink.IsExposed((head + "a").c_str()));
        EXPECT_TRUE(sink.IsExposed("other.b"));
        EXPECT_TRUE(sink.IsExposed((head + "anything").c_str()));
        // Without replacement "inner.*" became "*".
        EXPECT_EQ(sink.IsExposed("inner.a"), replacement == nullptr);
    }
}

TEST(AppObjectsDictionaryTest, DuplicateIdentifierIsReportedOnce)
{
    CRecordingLog log;
    CAppObjectsDictionary dictionary(&log);
    EXPECT_TRUE(dictionary.AddObject("gain", new Velk::Runtime::CDynamicObject(), true));
    EXPECT_FALSE(dictionary.AddObject("gain", new Velk::Runtime::CDynamicObject(), true));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              std::make_pair(0, std::string("'gain' : this object identifier already exists, use another identifier.")));
    EXPECT_EQ(dictionary.SetMessageLog(nullptr), &log);
    EXPECT_FALSE(dictionary.AddObject("gain", new Velk::Runtime::CDynamicObject(), true));
    EXPECT_EQ(log.messages.size(), 1u);
    bool owned = false;
    std::unique_ptr<Velk::Runtime::IDynamicObject> detached(dictionary.DetachObject("gain", owned));
    EXPECT_TRUE(detached && owned);
    EXPECT_EQ(dictionary.GetCount(), 0);
}

class CTestLoader : public IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{4B0C2D7E-9A51-4C41-8E36-0C1E2B7F1A55}";
    IDynamicPropertyValue* Load(const char*) override { return nullptr; }
};
VELK_REGISTER_CLASS(CTestLoader, IDynamicPropertyValueLoader);

TEST(RuntimeObjectFactoryTest, ServesOneNamedLoader)
{
    TRuntimeObjectFactory<IDynamicPropertyValueLoader> factory("wav_file_loader", CTestLoader::ClassId);
    const char* id = IDynamicPropertyValueLoader::InterfaceId;
    EXPECT_EQ(factory.CreateObject("mp3_file_loader", id, nullptr), nullptr);
    EXPECT_EQ(factory.CreateObject("wav_file_loader", "{other}", nullptr), nullptr);
    void* loader = factory.CreateObject("wav_file_loader", id, nullptr);
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(dynamic_cast<CTestLoader*>(static_cast<IDynamicPropertyValueLoader*>(loader)), nullptr);
    EXPECT_TRUE(factory.DestroyObject(loader, id));
    EXPECT_EQ(factory.GetNames(), nullptr);
    std::unique_ptr<Velk::Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
    loader = clone->CreateObject("wav_file_loader", id, nullptr);
    EXPECT_NE(loader, nullptr);
    clone->DestroyObject(loader, id);
}

} // namespace
