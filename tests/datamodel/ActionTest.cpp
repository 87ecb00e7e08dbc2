#include "datamodel/actions/CAction.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/links/AdjustScaleToReferenceSize.h"

#include "LinkTestSupport.h"
#include "core/system/CMessageLoop.h"
#include "datamodel/proxies/CConstActionMTProxy.h"
#include "graphics/drawers/C2DGraphicsBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::CCounter;

namespace {

class CIcon : public Velk::Graphics::C2DGraphicsBase
{
public:
    explicit CIcon(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CIcon() override { ++m_destroyed; }
    void Draw(Velk::Graphics::IDrawSurface&) override {}
    bool IsTransparent() override { return true; }

private:
    int& m_destroyed;
};

class CDestroyCounter : public Velk::Core::ICommand
{
public:
    explicit CDestroyCounter(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CDestroyCounter() override { ++m_destroyed; }
    void Execute() override { ++runs; }
    int runs = 0;

private:
    int& m_destroyed;
};

} // namespace

TEST(Action, ExecuteNotifiesRunningTwiceAndIsRunningInside)
{
    CAction* actionPointer = nullptr;
    bool runningInside = false;
    CCounter command([&] { runningInside = actionPointer->IsRunning(); });
    CAction action(&command, false);
    actionPointer = &action;
    CCounter running;
    action.GetRunningEventProvider().AddListener(&running);
    action.Execute();
    EXPECT_EQ(command.count, 1);
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(running.count, 2);
    action.GetRunningEventProvider().RemoveListener(&running);
}

TEST(Action, NestedExecutionCountsAsOneRun)
{
    CAction* actionPointer = nullptr;
    CCounter command([&] {
        static int depth = 0;
        if (depth++ == 0)
            actionPointer->Execute();
        --depth;
    });
    CAction action(&command, false);
    actionPointer = &action;
    CCounter running;
    action.GetRunningEventProvider().AddListener(&running);
    action.Execute();
    EXPECT_EQ(command.count, 2);
    EXPECT_EQ(running.count, 2);
    action.GetRunningEventProvider().RemoveListener(&running);
}

TEST(Action, DisabledOrDisconnectedActionDoesNothing)
{
    int destroyed = 0;
    auto* command = new CDestroyCounter(destroyed);
    CAction action(command, true);
    CCounter running;
    CCounter enable;
    action.GetRunningEventProvider().AddListener(&running);
    action.GetEnableEventProvider().AddListener(&enable);
    action.SetEnabled(true);
    EXPECT_EQ(enable.count, 0);
    action.SetEnabled(false);
    EXPECT_EQ(enable.count, 1);
    EXPECT_FALSE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(command->runs, 0);
    EXPECT_EQ(running.count, 0);
    action.SetEnabled(true);
    action.Execute();
    EXPECT_EQ(command->runs, 1);

    action.Disconnect();
    EXPECT_EQ(destroyed, 1);
    action.Execute();
    EXPECT_EQ(running.count, 2);
    action.GetRunningEventProvider().RemoveListener(&running);
    action.GetEnableEventProvider().RemoveListener(&enable);
}

TEST(Action, InfoKeepsIconOwnership)
{
    int destroyed = 0;
    auto* icon = new CIcon(destroyed);
    {
        CAction action;
        action.GetWritableInfo().SetName("Save");
        action.GetWritableInfo().SetIcon(icon, true);
        // The same icon again keeps it and takes the new flag.
        action.GetWritableInfo().SetIcon(icon, false);
        EXPECT_EQ(destroyed, 0);
        action.GetWritableInfo().SetIcon(icon, true);
        EXPECT_STREQ(action.GetInfo().GetName(), "Save");
        EXPECT_EQ(action.GetInfo().GetIcon(), icon);

        // A copy shares the icon without owning it.
        CActionInfo copy(action.GetWritableInfo());
        EXPECT_EQ(copy.GetIcon(), icon);
        EXPECT_STREQ(copy.GetName(), "Save");
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(AdjustScale, MatchesRoundedReferenceSize)
{
    using Velk::Graphics::AdjustScaleToReferenceSize;
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(1.5, 2.25, 100, 50, 67, 34), 1.51);
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(1.5, 2.25, 100, 50, 0, 34), 1.5);
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(1.5, 2.25, 100, 50, 67, 0), 1.5);
    // Same rounded size: unchanged.
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(2.0, 1.0, 50, 25, 100, 50), 2.0);
    // Taller than wide: by height.
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(1.0, 1.0, 50, 100, 60, 110), 1.1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(AdjustScaleToReferenceSize(1.0, nan, 50, 100, 60, 110), 1.0);
}

// An action owned by a message loop's thread, run through its proxy from the
// test's thread: the command runs on the owner's thread and the caller waits.
TEST(Action, RunsThroughProxyFromAnotherThread)
{
    Velk::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    std::atomic<bool> onOwnerThread {false};
    CCounter command([&] { onOwnerThread = loop.IsInvokerThread(); });
    CAction action(&command, false);
    {
        CConstActionMTProxy proxy(&action, nullptr, &loop);
        CCounter running;
        proxy.GetRunningEventProvider().AddListener(&running);
        proxy.Execute();
        EXPECT_EQ(command.count, 1);
        EXPECT_TRUE(onOwnerThread);
        EXPECT_EQ(running.count, 2);
        EXPECT_FALSE(proxy.IsRunning());
        proxy.GetRunningEventProvider().RemoveListener(&running);
    }
    loop.Stop();
}
