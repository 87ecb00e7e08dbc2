#include "datamodel/capture/CMTCaptureObjects.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"
#include "tests/datamodel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace Velk::DataModel::Objects;
using namespace VelkProxyTest;

class TimerProxyFixture : public ::testing::Test
{
protected:
    void Listen()
    {
        proxy.GetValueChangedEventProvider().AddListener(&changes);
        proxy.GetBeginCaptureEventProvider().AddListener(&begins);
        proxy.GetEndCaptureEventProvider().AddListener(&ends);
    }

    ~TimerProxyFixture() override
    {
        proxy.GetValueChangedEventProvider().RemoveListener(&changes);
        proxy.GetBeginCaptureEventProvider().RemoveListener(&begins);
        proxy.GetEndCaptureEventProvider().RemoveListener(&ends);
    }

    Velk::System::CCriticalSection ownerLock;
    CMTCaptureParam source {&ownerLock};
    // Described and set before the proxy first reads it.
    struct CPrepared
    {
        explicit CPrepared(CMTCaptureParam& param)
        {
            CParamInfo info(kParamTypeContinuous, 0.0, 10.0, 1.0, "Level");
            param.GetWritableInfo().CopyFrom(&info);
            param.SetValue(1.0);
        }
    } prepared {source};
    CDrivenTimers timers;
    CCaptureParamTimerProxy proxy {&source, &timers};
    double seen = -1.0;
    CCounter changes {[this] { seen = proxy.GetValue(); }};
    CCounter begins;
    CCounter ends;
};

TEST_F(TimerProxyFixture, AHundredChangesWithinAPeriodGiveOneNotificationWithTheLastValue)
{
    Listen();
    ASSERT_EQ(timers.periods.size(), 1u);
    EXPECT_EQ(timers.periods.begin()->second, 50);
    std::thread audio([&] {
        for (int i = 1; i <= 100; ++i)
            source.SetValue(i * 0.1);
    });
    audio.join();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(proxy.GetValue(), 1.0);
    char* text = proxy.GetValueAsText(); // the source's own text, already current
    delete[] text;
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
    EXPECT_DOUBLE_EQ(seen, 10.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
}

TEST_F(TimerProxyFixture, ReportedChangesPassWithoutPollingAndRealOnesWithIt)
{
    Listen();
    source.SetValue(3.0);
    source.SetValue(1.0); // back to the cached value
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(seen, 1.0);

    proxy.SetPolling(true);
    source.SetValue(4.0);
    source.SetValue(1.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 1);
    source.StoreValue(6.0); // a change with no report reaches the proxy too
    timers.Tick();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(seen, 6.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 2);
}

TEST_F(TimerProxyFixture, CapturesAreSeenOnlyWhenTheyOutlastATick)
{
    Listen();
    source.BeginCapture();
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(begins.count + ends.count, 0);

    source.BeginCapture();
    source.SetValue(2.0);
    timers.Tick();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(proxy.IsCaptured());
    source.SetValue(3.0);
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(seen, 3.0);
    EXPECT_FALSE(proxy.IsCaptured());
}

TEST_F(TimerProxyFixture, WritesNotifyAtOnceAndShowTheSourcesValue)
{
    Listen();
    proxy.SetValue(4.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(source.GetValue(), 4.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 1);

    proxy.SetValue(40.0); // clamped by the source
    EXPECT_EQ(source.GetValue(), 10.0);
    EXPECT_EQ(proxy.GetValue(), 10.0);
    EXPECT_EQ(seen, 10.0);

    proxy.SetValue(std::nan(""));
    EXPECT_EQ(proxy.GetValue(), 10.0);

    proxy.BeginCapture();
    proxy.BeginCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(source.IsCaptured());
    proxy.EndCapture();
    EXPECT_EQ(ends.count, 1);
    timers.Tick();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
}

TEST_F(TimerProxyFixture, PausedOrDetachedProxiesKeepTheirValueUntilResumed)
{
    Listen();
    proxy.SetPaused(true);
    EXPECT_TRUE(proxy.IsPaused());
    source.SetValue(5.0);
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 1.0);
    proxy.SetPaused(false);
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 5.0);
    EXPECT_EQ(changes.count, 1);

    proxy.SetAttached(false);
    source.SetValue(6.0);
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 5.0);
    proxy.SetAttached(true);
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 6.0);

    proxy.SetRefreshTime(100);
    EXPECT_EQ(proxy.GetRefreshTime(), 100);
    ASSERT_EQ(timers.periods.size(), 1u);
    EXPECT_EQ(timers.periods.begin()->second, 100);
}

// A listener may wait for another thread that updates the proxy (or turns
// it off): the proxy's lock is let go before its listeners are told.
TEST_F(TimerProxyFixture, ListenersAreToldWithTheProxysLockLetGo)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
        Velk::Core::IEventProvider& events;
    } rows[] = {
        {"a value", [this] { source.SetValue(2.0); }, proxy.GetValueChangedEventProvider()},
        {"a capture's begin", [this] { source.BeginCapture(); }, proxy.GetBeginCaptureEventProvider()},
        {"a capture's end", [this] { source.EndCapture(); }, proxy.GetEndCaptureEventProvider()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool waited = false, told = false;
        std::future<void> other;
        CCounter listener([&] {
            told = true;
            other = std::async(std::launch::async, [this] {
                proxy.Update();
                proxy.SetAttached(true);
            });
            waited = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        });
        row.events.AddListener(&listener);
        row.change();
        timers.Tick();
        row.events.RemoveListener(&listener);
        if (other.valid())
            other.wait();
        EXPECT_TRUE(told);
        EXPECT_TRUE(waited) << "another thread's update waited for the listener";
    }
}

// A restore changes the source and reports it only after it refreshed the
// proxy: the late report of the value shown is no change; a real one after
// it still is, and so is a change undone within a period.
TEST_F(TimerProxyFixture, ARefreshShowsTheSourceAndItsLateReportIsNoChange)
{
    Listen();
    source.StoreValue(5.0);
    proxy.Refresh();
    EXPECT_EQ(proxy.GetValue(), 5.0);
    EXPECT_EQ(changes.count, 1);
    proxy.Refresh();
    EXPECT_EQ(changes.count, 1) << "nothing new to show";
    auto& report = dynamic_cast<Velk::Core::INotify&>(source.GetValueChangedEventProvider());
    report.Notify();
    timers.Tick();
    EXPECT_EQ(changes.count, 1) << "the late report was delivered again";

    source.SetValue(6.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(seen, 6.0);
    source.SetValue(7.0);
    source.SetValue(6.0);
    timers.Tick();
    EXPECT_EQ(changes.count, 3);
}

TEST(TimerProxy, ATimerProxyIsDestroyedWithItsListenersAndTimer)
{
    CMTCaptureParam source;
    CDrivenTimers timers;
    {
        CConstCaptureParamTimerProxy proxy(&source, &timers);
        EXPECT_EQ(timers.periods.size(), 1u);
    }
    EXPECT_TRUE(timers.periods.empty());
    source.SetValue(0.5); // reaches no freed listener
}

} // namespace
