#include "datamodel/links/CCaptureParamLink.h"
#include "datamodel/links/CaptureObjectLinks.h"

#include "datamodel/capture/CCaptureString.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CParamInfo.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::CCounter;
using VelkLinkTest::MakeParam;

namespace {

struct LinkFixture : ::testing::Test
{
    std::unique_ptr<CCaptureParam> source = MakeParam(0.0, 10.0, 2.5);
    std::unique_ptr<CCaptureParam> target = MakeParam(100.0, 200.0, 100.0);
};

} // namespace

TEST_F(LinkFixture, NewLinkCopiesOnlyOnceEnabled)
{
    source->SetValue(7.0);
    target->GetWritableInfo().SetMin(0.0);
    CCaptureParamLink link(source.get(), target.get());
    EXPECT_EQ(target->GetValue(), 100.0);
    link.SetEnabled(true);
    EXPECT_EQ(target->GetValue(), 7.0);
    source->SetValue(8.0);
    EXPECT_EQ(target->GetValue(), 8.0);
}

TEST_F(LinkFixture, NormalisedTransferAndReverse)
{
    CCaptureParamLink link(source.get(), target.get());
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 125.0);
    link.SetReverse(true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 175.0);
}

TEST_F(LinkFixture, PlainReverseMirrorsInsideTargetRange)
{
    auto plainTarget = MakeParam(0.0, 10.0, 0.0);
    source->SetValue(3.0);
    CCaptureParamLink link(source.get(), plainTarget.get());
    CCounter reverseEvents;
    link.GetReverseEventProvider().AddListener(&reverseEvents);
    link.SetReverse(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(plainTarget->GetValue(), 7.0);
    EXPECT_EQ(reverseEvents.count, 1);
    link.GetReverseEventProvider().RemoveListener(&reverseEvents);
}

TEST_F(LinkFixture, DiffModeMovesByChangeAndClamps)
{
    auto diffTarget = MakeParam(0.0, 100.0, 50.0);
    auto diffSource = MakeParam(0.0, 100.0, 10.0);
    CCaptureParamLink link(diffSource.get(), diffTarget.get());
    link.SetDiffMode(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(diffTarget->GetValue(), 50.0);
    diffSource->SetValue(15.0);
    EXPECT_DOUBLE_EQ(diffTarget->GetValue(), 55.0);
    diffTarget->SetValue(98.0);
    diffSource->SetValue(20.0);
    EXPECT_DOUBLE_EQ(diffTarget->GetValue(), 100.0);
    // Back to normal copies at once.
    link.SetDiffMode(false);
    EXPECT_DOUBLE_EQ(diffTarget->GetValue(), 20.0);
}

TEST_F(LinkFixture, ModifyModeCopiesOnlyOnSourceChange)
{
    target->GetWritableInfo().SetMin(0.0);
    target->SetValue(0.0);
    CCaptureParamLink link(nullptr, nullptr);
    link.SetOnlyOnModify(true);
    link.SetSource(source.get());
    link.SetTarget(target.get());
    link.SetEnabled(true);
    link.Pause(true);
    link.Pause(false);
    EXPECT_EQ(target->GetValue(), 0.0);
    source->SetValue(4.0);
    EXPECT_EQ(target->GetValue(), 4.0);
    // A notification whose value equals the last one transfers nothing.
    target->SetValue(1.0);
    dynamic_cast<Velk::Core::CEventProvider&>(source->GetValueChangedEventProvider()).Notify();
    EXPECT_EQ(target->GetValue(), 1.0);
}

TEST_F(LinkFixture, ConnectingSourceLaterRestartsLinkWithTwoEvents)
{
    target->GetWritableInfo().SetMin(0.0);
    CCaptureParamLink link(nullptr, target.get());
    CCounter enableEvents;
    link.GetEnableEventProvider().AddListener(&enableEvents);
    link.SetEnabled(true);
    EXPECT_EQ(enableEvents.count, 1);
    link.SetSource(source.get());
    EXPECT_EQ(enableEvents.count, 3);
    EXPECT_EQ(target->GetValue(), 2.5);
    link.GetEnableEventProvider().RemoveListener(&enableEvents);
}

TEST_F(LinkFixture, PausedLinkIgnoresSourceAndResyncsOnResume)
{
    target->GetWritableInfo().SetMin(0.0);
    CCaptureParamLink link(source.get(), target.get());
    link.SetEnabled(true);
    link.Pause(true);
    source->SetValue(9.0);
    source->BeginCapture();
    EXPECT_EQ(target->GetValue(), 2.5);
    EXPECT_FALSE(target->IsCaptured());
    link.Pause(false);
    EXPECT_EQ(target->GetValue(), 9.0);
    EXPECT_TRUE(target->IsCaptured());
    source->EndCapture();
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(LinkFixture, DisablingEndsForwardedCaptureEvenWithoutForwarding)
{
    CCaptureParamLink link(source.get(), target.get());
    link.SetEnabled(true);
    source->BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    link.SetEnabled(false);
    EXPECT_FALSE(target->IsCaptured());
    source->EndCapture();

    link.SetForwardCapture(false);
    link.SetEnabled(true);
    source->BeginCapture();
    EXPECT_FALSE(target->IsCaptured());
    target->BeginCapture();
    link.SetEnabled(false);
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(LinkFixture, DisconnectAndDestructionEndTheForwardedCapture)
{
    {
        CCaptureParamLink link(source.get(), target.get());
        link.SetEnabled(true);
        source->BeginCapture();
        ASSERT_TRUE(target->IsCaptured());
        link.Disconnect();
        EXPECT_FALSE(target->IsCaptured());
        EXPECT_TRUE(link.IsEnabled());
        source->EndCapture();
        const double before = target->GetValue();
        source->SetValue(5.0);
        EXPECT_EQ(target->GetValue(), before);
    }
    auto link = std::make_unique<CCaptureParamLink>(source.get(), target.get());
    link->SetEnabled(true);
    source->BeginCapture();
    ASSERT_TRUE(target->IsCaptured());
    link.reset();
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_EQ(dynamic_cast<Velk::Core::CEventProvider&>(source->GetValueChangedEventProvider()).GetListenerCount(), 0);
}

TEST_F(LinkFixture, TargetRangeChangeReRunsTransfer)
{
    CCaptureParamLink link(source.get(), target.get());
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 125.0);
    target->GetWritableInfo().SetMax(300.0);
    EXPECT_DOUBLE_EQ(target->GetValue(), 150.0);
}

TEST(LinkPlain, StringLinkCopiesText)
{
    CCaptureString source("abc");
    CCaptureString target("");
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    EXPECT_STREQ(target.GetValue(), "abc");
    source.SetValue("xyz");
    EXPECT_STREQ(target.GetValue(), "xyz");
    link.Disconnect();
    source.SetValue("other");
    EXPECT_STREQ(target.GetValue(), "xyz");
}

TEST_F(LinkFixture, ResponseCurveShapesNormalisedTransfer)
{
    source->SetValue(5.0);
    CCaptureParamLink link(source.get(), target.get());
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 150.0);
    link.SetResponseCurve(8); // square
    EXPECT_DOUBLE_EQ(target->GetValue(), 125.0);
    // An owned caller's function replaces it and is destroyed with the link.
    link.SetResponseFunction(new Velk::Math::CConstantFunction(1.0), true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 200.0);
    link.SetResponseCurve(6);
    EXPECT_DOUBLE_EQ(target->GetValue(), 150.0);
}
