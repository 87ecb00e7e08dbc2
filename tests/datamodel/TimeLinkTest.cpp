#include "datamodel/animation/CCaptureParamAnimation.h"
#include "datamodel/animation/CCaptureParamTimeLink.h"

#include "core/system/CManualPerformanceClock.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::CManualTimerProvider;
using VelkLinkTest::MakeParam;

namespace {

struct TimeLinkFixture : ::testing::Test
{
    // Advances the clock by one period and runs the timers.
    void Period(double ms = 50.0)
    {
        clock.AdvanceMilliseconds(ms);
        timer.Tick();
    }

    Velk::System::CManualPerformanceClock clock;
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParam> source = MakeParam(0.0, 1.0, 0.0);
    std::unique_ptr<CCaptureParam> target = MakeParam(0.0, 1.0, 0.0);
};

} // namespace

TEST_F(TimeLinkFixture, GlidesInFiveStepsOver250Milliseconds)
{
    CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
    ASSERT_EQ(timer.timers.size(), 1u);
    EXPECT_EQ(timer.timers[0].period, 50);
    link.SetEnabled(true);
    source->SetValue(1.0);
    EXPECT_TRUE(link.IsTransitioning());
    std::vector<double> steps;
    for (int i = 0; i < 5; ++i) {
        Period();
        steps.push_back(target->GetValue());
    }
    const std::vector<double> expected {0.2, 0.4, 0.6, 0.8, 1.0};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 1e-9) << i;
    EXPECT_FALSE(link.IsTransitioning());
}

TEST_F(TimeLinkFixture, ZeroDurationIsImmediateAndCompletesRunningGlide)
{
    CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
    link.SetEnabled(true);
    source->SetValue(1.0);
    Period();
    EXPECT_NEAR(target->GetValue(), 0.2, 1e-9);
    link.SetDuration(0);
    EXPECT_EQ(target->GetValue(), 1.0);
    source->SetValue(0.5);
    EXPECT_EQ(target->GetValue(), 0.5);
}

TEST_F(TimeLinkFixture, SecondChangeRestartsFromCurrentValue)
{
    CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
    link.SetEnabled(true);
    source->SetValue(1.0);
    Period();
    Period();
    EXPECT_NEAR(target->GetValue(), 0.4, 1e-9);
    source->SetValue(0.0);
    Period();
    EXPECT_NEAR(target->GetValue(), 0.32, 1e-9);
    source->SetValue(target->GetValue());
    EXPECT_FALSE(link.IsTransitioning());
}

TEST_F(TimeLinkFixture, EndOfCaptureIsDeferredUntilGlideEnds)
{
    CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
    link.SetEnabled(true);
    source->BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    source->SetValue(1.0);
    source->EndCapture();
    EXPECT_TRUE(target->IsCaptured());
    EXPECT_TRUE(link.IsEndCapturePending());
    for (int i = 0; i < 4; ++i)
        Period();
    EXPECT_TRUE(target->IsCaptured());
    Period();
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_FALSE(link.IsEndCapturePending());
}

TEST_F(TimeLinkFixture, ClippedTargetKeepsPendingEnd)
{
    target->GetWritableInfo().SetMax(0.5);
    CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
    link.SetEnabled(true);
    source->BeginCapture();
    source->SetValue(1.0);
    source->EndCapture();
    for (int i = 0; i < 6; ++i)
        Period();
    EXPECT_FALSE(link.IsTransitioning());
    EXPECT_EQ(target->GetValue(), 0.5);
    EXPECT_TRUE(target->IsCaptured());
    // Disconnecting ends it: no capture is left open.
    link.Disconnect();
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkFixture, DestructionStopsTimer)
{
    {
        CCaptureParamTimeLink link(timer, source.get(), target.get(), &clock);
        link.SetRefreshTime(20);
        ASSERT_EQ(timer.timers.size(), 1u);
        EXPECT_EQ(timer.timers[0].period, 20);
    }
    EXPECT_TRUE(timer.timers.empty());
}

TEST_F(TimeLinkFixture, AnimationMirrorsTargetAndGlidesIt)
{
    auto param = MakeParam(0.0, 10.0, 2.0, "Level");
    param->GetWritableInfo().SetUnit("dB");
    param->GetWritableInfo().SetType(1);
    CCaptureParamAnimation animation(timer, param.get(), &clock);
    EXPECT_EQ(animation.GetInfo().GetMax(), 10.0);
    EXPECT_STREQ(animation.GetInfo().GetUnit(), "dB");
    EXPECT_EQ(animation.GetValue(), 2.0);
    char* a = animation.GetValueAsText();
    char* b = param->GetValueAsText();
    EXPECT_STREQ(a, b);
    delete[] a;
    delete[] b;

    animation.SetValue(10.0);
    EXPECT_EQ(param->GetValue(), 2.0);
    for (int i = 0; i < 5; ++i)
        Period();
    EXPECT_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(animation.GetValue(), 10.0);

    // A direct change moves the animation at once, with no glide back.
    param->SetValue(4.0);
    EXPECT_EQ(animation.GetValue(), 4.0);
    EXPECT_FALSE(animation.GetTimeLink().IsTransitioning());

    // Disabling while gliding puts the target at the end at once.
    animation.SetValue(8.0);
    Period();
    EXPECT_LT(param->GetValue(), 8.0);
    animation.SetEnabled(false);
    EXPECT_EQ(param->GetValue(), 8.0);
    animation.SetValue(1.0);
    EXPECT_EQ(param->GetValue(), 1.0);

    EXPECT_EQ(animation.GetInfo().GetType(), 1);
    animation.SetTypeOverride(2);
    EXPECT_EQ(animation.GetInfo().GetType(), 2);
    animation.Disconnect();
    param->SetValue(3.0);
    EXPECT_EQ(animation.GetValue(), 1.0);
}
