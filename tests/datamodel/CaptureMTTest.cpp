#include "core/events/CEventProvider.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/capture/CMTCaptureCurve.h"
#include "datamodel/capture/CMTCaptureCustomProperty.h"
#include "datamodel/capture/CMTCaptureParam.h"
#include "datamodel/capture/CMTCaptureString.h"
#include "datamodel/capture/CMTCaptureSurface.h"
#include "datamodel/capture/TValue.h"
#include "math/functions/CConstantFunction.h"

#include "tests/datamodel/CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace Velk::DataModel::Objects;
using Velk::System::CCriticalSection;
using Velk::System::CMTEventProvider;
using VelkCaptureTest::CCountingCommand;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// True when another thread can take the lock right now (it is not held).
bool IsFreeForOtherThreads(Velk::Core::ILock& lock)
{
    auto* section = dynamic_cast<CCriticalSection*>(&lock);
    if (!section)
        return false;
    return std::async(std::launch::async, [section] {
               if (!section->TryLock())
                   return false;
               section->Unlock();
               return true;
           }).get();
}

} // namespace

TEST(CaptureMTParamTest, AlwaysClampsAndStoreValueDoesNot)
{
    CMTCaptureParam param(nullptr);
    param.GetWritableInfo().SetMax(1);
    CCountingCommand changes, sets;
    param.GetValueChangedEventProvider().AddListener(&changes);
    param.GetSetEventProvider().AddListener(&sets);

    param.SetValue(kNaN);
    EXPECT_EQ(param.GetValue(), 1.0);
    param.SetValue(kNaN); // already 1: set event only
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(sets.count, 2);

    param.StoreValue(7);
    EXPECT_EQ(param.GetValue(), 7.0);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(sets.count, 2);

    // Inverted range: the maximum for every write; the range change itself is silent.
    param.GetWritableInfo().SetMin(5);
    param.GetWritableInfo().SetMax(2);
    EXPECT_EQ(param.GetValue(), 7.0);
    EXPECT_EQ(changes.count, 2);
    for (double v : {0.0, 3.0, 10.0, kNaN}) {
        param.SetValue(v);
        EXPECT_EQ(param.GetValue(), 2.0);
    }

    param.GetValueChangedEventProvider().RemoveListener(&changes);
    param.GetSetEventProvider().RemoveListener(&sets);
}

TEST(CaptureMTObjectsTest, InitialValues)
{
    CCriticalSection lock;
    CMTCaptureString text(&lock);
    EXPECT_EQ(text.GetValue(), nullptr);
    CCountingCommand changes;
    text.GetValueChangedEventProvider().AddListener(&changes);
    text.SetValue("");
    EXPECT_EQ(changes.count, 1);
    text.SetValue("");
    EXPECT_EQ(changes.count, 1);
    text.GetValueChangedEventProvider().RemoveListener(&changes);

    CMTCaptureCurve curve(&lock);
    EXPECT_EQ(curve.GetValue().Evaluate(-2.5), -2.5);
    curve.SetValue(Velk::Math::CConstantFunction(1.5));
    EXPECT_EQ(curve.GetValue().Evaluate(-2.5), 1.5);

    CMTCaptureSurface surface(&lock);
    EXPECT_EQ(surface.GetValue().Evaluate(1, 1), 0.0);

    CMTCaptureCustomProperty property(&lock);
    property.SetValue(VelkCaptureTest::CNumberPropertyValue(4));
    EXPECT_EQ(static_cast<const VelkCaptureTest::CNumberPropertyValue&>(property.GetValue()).number, 4);
    property.SetValueFromText("5");
    EXPECT_EQ(static_cast<const VelkCaptureTest::CNumberPropertyValue&>(property.GetValue()).number, 4);
}

TEST(CaptureMTParamTest, ListenerMayWriteAgainAndRemoveItselfDuringNotification)
{
    CCriticalSection lock;
    CMTCaptureParam param(&lock);
    param.GetWritableInfo().SetMax(10);

    // Re-entrant write from a change listener, under the held locks.
    CCountingCommand rewriter([&] {
        if (param.GetValue() == 5.0)
            param.SetValue(6);
    });
    CCountingCommand* selfRemover = nullptr;
    CCountingCommand remover([&] { param.GetSetEventProvider().RemoveListener(selfRemover); });
    selfRemover = &remover;
    param.GetValueChangedEventProvider().AddListener(&rewriter);
    param.GetSetEventProvider().AddListener(&remover);

    param.SetValue(5);
    EXPECT_EQ(param.GetValue(), 6.0);
    EXPECT_EQ(remover.count, 1);
    param.SetValue(7);
    EXPECT_EQ(remover.count, 1);
    EXPECT_TRUE(IsFreeForOtherThreads(lock));

    param.GetValueChangedEventProvider().RemoveListener(&rewriter);
}

TEST(CaptureMTParamTest, ThrowingListenerLeavesNoLockHeld)
{
    CCriticalSection lock;
    CMTCaptureParam param(&lock);
    param.GetWritableInfo().SetMax(10);
    CCountingCommand thrower([] { throw std::runtime_error("listener failed"); });

    auto& changeProvider = dynamic_cast<CMTEventProvider&>(param.GetValueChangedEventProvider());
    auto& beginProvider = dynamic_cast<CMTEventProvider&>(param.GetBeginCaptureEventProvider());
    changeProvider.AddListener(&thrower);
    beginProvider.AddListener(&thrower);

    EXPECT_THROW(param.SetValue(3), std::runtime_error);
    EXPECT_EQ(param.GetValue(), 3.0);
    EXPECT_TRUE(IsFreeForOtherThreads(lock));
    EXPECT_TRUE(IsFreeForOtherThreads(changeProvider.GetLock()));

    EXPECT_THROW(param.BeginCapture(), std::runtime_error);
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(IsFreeForOtherThreads(lock));
    EXPECT_TRUE(IsFreeForOtherThreads(beginProvider.GetLock()));

    // The same listener runs again on the next change: it was not left busy.
    EXPECT_THROW(param.SetValue(4), std::runtime_error);
    EXPECT_EQ(thrower.count, 3);

    changeProvider.RemoveListener(&thrower);
    beginProvider.RemoveListener(&thrower);
    // Another thread can write now.
    std::async(std::launch::async, [&] { param.SetValue(5); }).get();
    EXPECT_EQ(param.GetValue(), 5.0);
}

TEST(CaptureMTParamTest, SharedLockSerialisesWritesWithTheirNotifications)
{
    CCriticalSection lock;
    CMTCaptureParam param(&lock);
    param.GetWritableInfo().SetMax(1e9);

    std::atomic<bool> inWrite {false};
    std::atomic<int> overlaps {0};
    CCountingCommand changeStarts([&] {
        if (inWrite.exchange(true))
            ++overlaps;
    });
    CCountingCommand setEnds([&] { inWrite = false; });
    param.GetValueChangedEventProvider().AddListener(&changeStarts);
    param.GetSetEventProvider().AddListener(&setEnds);

    constexpr int kWrites = 2000;
    auto writer = [&](double offset) {
        for (int i = 0; i < kWrites; ++i)
            param.SetValue(offset + i);
    };
    std::thread a(writer, 1.0);
    std::thread b(writer, 1.5);
    a.join();
    b.join();

    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(setEnds.count, 2 * kWrites);
    EXPECT_EQ(changeStarts.count, 2 * kWrites);
    param.GetValueChangedEventProvider().RemoveListener(&changeStarts);
    param.GetSetEventProvider().RemoveListener(&setEnds);
}

TEST(CaptureMTParamTest, AudioThreadWritesWhileAnotherThreadReads)
{
    // As the plug-in core keeps its parameters: no shared lock.
    CMTCaptureParam param(nullptr);
    param.GetWritableInfo().SetMax(1);
    CCountingCommand changes;
    param.GetValueChangedEventProvider().AddListener(&changes);

    constexpr int kSteps = 20000;
    std::atomic<bool> done {false};
    std::thread audio([&] {
        for (int i = 1; i <= kSteps; ++i)
            param.SetValue(double(i) / kSteps);
        done = true;
    });

    // The reader sees only written values, in the writer's order.
    double last = 0.0;
    int badReads = 0;
    while (!done) {
        const double v = param.GetValue();
        if (v < last || v > 1.0 || std::abs(v * kSteps - std::round(v * kSteps)) > 1e-6)
            ++badReads;
        last = v;
        (void)param.IsCaptured();
    }
    audio.join();

    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(changes.count, kSteps);
    param.GetValueChangedEventProvider().RemoveListener(&changes);
}

namespace {

class CTrackedCommand : public Velk::Core::ICommand
{
public:
    CTrackedCommand(bool& ran, bool& destroyed, std::function<void()> action = nullptr)
        : m_ran(ran)
        , m_destroyed(destroyed)
        , m_action(std::move(action))
    {
    }
    ~CTrackedCommand() override { m_destroyed = true; }
    void Execute() override
    {
        m_ran = true;
        if (m_action)
            m_action();
    }

private:
    bool& m_ran;
    bool& m_destroyed;
    std::function<void()> m_action;
};

} // namespace

TEST(CaptureMutexInvokerTest, PostHasRunAndDeletedAnOwnedCommandOnReturn)
{
    Velk::System::CMutexThreadInvoker invoker;
    EXPECT_TRUE(invoker.IsInvokerThread());

    bool ran = false, destroyed = false, lockedMeanwhile = false;
    auto* command = new CTrackedCommand(ran, destroyed, [&] { lockedMeanwhile = !IsFreeForOtherThreads(invoker.GetLock()); });
    EXPECT_TRUE(invoker.Post(command, true));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_TRUE(IsFreeForOtherThreads(invoker.GetLock()));

    // Not owned: run, and left to the caller.
    bool ran2 = false, destroyed2 = false;
    CTrackedCommand kept(ran2, destroyed2);
    EXPECT_TRUE(invoker.Invoke(&kept, false));
    EXPECT_TRUE(ran2);
    EXPECT_FALSE(destroyed2);

    EXPECT_FALSE(invoker.Invoke(nullptr, true));
}

TEST(CaptureMutexInvokerTest, ThrowingOwnedCommandIsDeletedAndTheLockReleased)
{
    Velk::System::CMutexThreadInvoker invoker;
    bool ran = false, destroyed = false;
    auto* command = new CTrackedCommand(ran, destroyed, [] { throw std::runtime_error("command failed"); });
    EXPECT_THROW(invoker.Invoke(command, true), std::runtime_error);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(IsFreeForOtherThreads(invoker.GetLock()));
}

TEST(CaptureValueHolderTest, FirstSetAlwaysNotifiesAndNullIsAText)
{
    Velk::Core::TValue<double, Velk::Core::CEventProvider, ParamFloatEquals> number;
    CCountingCommand numberChanges;
    number.GetValueChangedEventProvider().AddListener(&numberChanges);
    number.SetValue(0.0);
    number.SetValue(0.0);
    EXPECT_EQ(numberChanges.count, 1);
    number.GetValueChangedEventProvider().RemoveListener(&numberChanges);

    Velk::Core::TValue<const char*, Velk::Core::CEventProvider, StringEquals> text;
    CCountingCommand textChanges;
    text.GetValueChangedEventProvider().AddListener(&textChanges);
    text.SetValue(nullptr); // null to null: no change
    text.SetValue("a");
    text.SetValue(nullptr);
    text.SetValue(nullptr);
    text.SetValueQuietly("b");
    EXPECT_STREQ(text.GetValue(), "b");
    EXPECT_EQ(textChanges.count, 2);
    text.GetValueChangedEventProvider().RemoveListener(&textChanges);

    // Shared flags of other subsystems: plain == on bool.
    Velk::Core::TValue<bool, CMTEventProvider> flag;
    CCountingCommand flagChanges;
    flag.GetValueChangedEventProvider().AddListener(&flagChanges);
    flag.SetValue(false);
    flag.SetValue(false);
    flag.SetValue(true);
    EXPECT_EQ(flagChanges.count, 2);
    flag.GetValueChangedEventProvider().RemoveListener(&flagChanges);
}
