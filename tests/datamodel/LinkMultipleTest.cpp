#include "datamodel/links/CCaptureParamConnection.h"
#include "datamodel/links/CMultipleCaptureLinks.h"

#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureString.h"
#include "LinkTestSupport.h"
#include "math/functions/IFunction.h"
#include "math/functions/CConstantFunction.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::CCounter;
using VelkLinkTest::MakeParam;

namespace {

struct MuxCase
{
    const char* name;
    double a, b, c;
    double expected;
};

void PrintTo(const MuxCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkMuxTest : public ::testing::TestWithParam<MuxCase>
{
};

} // namespace

TEST_P(LinkMuxTest, CombinesSourcesIntoTargets)
{
    const MuxCase& c = GetParam();
    auto a = MakeParam(-1.0, 1.0, c.a);
    auto b = MakeParam(-1.0, 1.0, c.b);
    auto s = MakeParam(-1.0, 1.0, c.c);
    auto t1 = MakeParam(-1.0, 1.0, 0.3);
    auto t2 = MakeParam(-1.0, 1.0, 0.3);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction(c.name));
    link.AddSource(a.get());
    link.AddSource(b.get());
    link.AddSource(s.get());
    link.AddTarget(t1.get());
    link.AddTarget(t2.get());
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(t1->GetValue(), c.expected);
    EXPECT_DOUBLE_EQ(t2->GetValue(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Functions, LinkMuxTest,
                         ::testing::Values(MuxCase {"mean", 0.2, 0.8, 0.5, 0.5}, MuxCase {"-max", 0.2, 0.8, 0.5, -0.8},
                                           MuxCase {"<", 0.2, 0.8, 0.5, 0.0}, MuxCase {"<", 0.2, 0.5, 0.8, 1.0},
                                           MuxCase {"max", 0.2, 0.8, 0.5, 0.8}, MuxCase {"min", 0.2, 0.8, 0.5, 0.2},
                                           MuxCase {"=", 0.5, 0.5, 0.5, 1.0}, MuxCase {">=", 0.8, 0.8, 0.5, 1.0},
                                           MuxCase {"unknown", 0.2, 0.8, 0.5, 0.5}));

TEST(LinkMultiple, AddingSourceUpdatesOtherTargetsOnly)
{
    auto a = MakeParam(0.0, 1.0, 0.2);
    auto b = MakeParam(0.0, 1.0, 0.9);
    auto t = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddTarget(t.get());
    link.AddTarget(b.get());
    link.AddSource(a.get());
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.2);
    b->SetValue(0.9);
    link.AddSource(b.get());
    // b is the new source: not written; t gets max(0.2, 0.9).
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.9);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.9);
    // A change of b does not write b back.
    b->SetValue(0.6);
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.6);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.6);
}

TEST(LinkMultiple, TriggerMinimumFiltersSourceChanges)
{
    auto a = MakeParam(0.0, 1.0, 0.0);
    auto t = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetHasTriggerMinimum(true);
    link.SetTriggerMinimum(0.5);
    link.AddSource(a.get());
    link.AddTarget(t.get());
    link.SetEnabled(true);
    a->SetValue(0.3);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.0);
    a->SetValue(0.7);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.7);
}

TEST(LinkMultiple, NormalisedMaxGoesToTopOfEachRange)
{
    auto a = MakeParam(0.0, 10.0, 10.0);
    auto b = MakeParam(0.0, 1.0, 0.0);
    auto t1 = MakeParam(100.0, 200.0, 150.0);
    auto t2 = MakeParam(-5.0, 5.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetNormalized(true);
    link.AddSource(a.get());
    link.AddSource(b.get());
    link.AddTarget(t1.get());
    link.AddTarget(t2.get());
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(t1->GetValue(), 200.0);
    EXPECT_DOUBLE_EQ(t2->GetValue(), 5.0);
    link.SetReverse(true);
    EXPECT_DOUBLE_EQ(t1->GetValue(), 100.0);
    EXPECT_DOUBLE_EQ(t2->GetValue(), -5.0);
}

TEST(LinkMultiple, SwitchingOffEndsForwardedCapturesAndOnBeginsThemAgain)
{
    auto a = MakeParam(0.0, 1.0, 0.0);
    auto t = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddTarget(t.get());
    link.SetEnabled(true);
    a->BeginCapture();
    EXPECT_TRUE(t->IsCaptured());
    link.SetEnabled(false);
    EXPECT_FALSE(t->IsCaptured());
    link.SetEnabled(true);
    EXPECT_TRUE(t->IsCaptured());
    link.Disconnect();
    EXPECT_FALSE(t->IsCaptured());
    a->EndCapture();
}

TEST(LinkMultiple, PauseStopsForwardingAndResumeResyncs)
{
    auto a = MakeParam(0.0, 1.0, 0.1);
    auto t = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddTarget(t.get());
    link.SetEnabled(true);
    CCounter enableEvents;
    link.GetEnableEventProvider().AddListener(&enableEvents);
    link.Pause(true);
    a->SetValue(0.4);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.1);
    link.Pause(false);
    EXPECT_DOUBLE_EQ(t->GetValue(), 0.4);
    EXPECT_EQ(enableEvents.count, 2);
    link.GetEnableEventProvider().RemoveListener(&enableEvents);
}

TEST(LinkMultiple, CurveLinkWritesSumAndKeepsNoFunctions)
{
    CCaptureCurve f(new Velk::Math::CConstantFunction(2.0));
    CCaptureCurve g(new Velk::Math::CConstantFunction(3.0));
    CCaptureCurve t1;
    CCaptureCurve t2;
    CMultipleCaptureCurveLink link;
    link.AddSource(&f);
    link.AddSource(&g);
    link.AddTarget(&t1);
    link.AddTarget(&t2);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(t1.GetValue().Evaluate(0.5), 5.0);
    EXPECT_DOUBLE_EQ(t2.GetValue().Evaluate(-1.0), 5.0);
    EXPECT_EQ(link.GetOperation()->GetCount(), 0);
}

TEST(LinkMultiple, StringLinkJoinsWithSeparator)
{
    CCaptureString a("a");
    CCaptureString b("b");
    CCaptureString c("c");
    CCaptureString t("");
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddSource(&b);
    link.AddSource(&c);
    link.AddTarget(&t);
    link.SetSeparator(", ");
    link.SetEnabled(true);
    EXPECT_STREQ(t.GetValue(), "a, b, c");
    link.SetSeparator("");
    EXPECT_STREQ(t.GetValue(), "abc");
    b.SetValue("B");
    EXPECT_STREQ(t.GetValue(), "aBc");
}

TEST(LinkMultiple, ASlotLetsGoOfItsObjectAndTakesTheNextAtTheSamePlace)
{
    CCaptureString a("a");
    CCaptureString b("b");
    CCaptureString c("c");
    CCaptureString t("");
    CCaptureString again("B");
    CCaptureString next("");
    CMultipleCaptureStringLink link;
    link.SetSeparator("+");
    link.SetEnabled(true);
    const std::size_t first = link.ReserveSourceSlot();
    const std::size_t second = link.ReserveSourceSlot();
    const std::size_t target = link.ReserveTargetSlot();
    // Filled out of order: the sources still read in slot order, the one
    // added plainly after them.
    link.SetSourceAt(second, &b);
    link.SetSourceAt(first, &a);
    link.AddSource(&c);
    link.SetTargetAt(target, &t);
    EXPECT_STREQ(t.GetValue(), "a+b+c");

    link.SetSourceAt(second, nullptr);
    EXPECT_STREQ(t.GetValue(), "a+c");
    b.SetValue("gone");
    EXPECT_STREQ(t.GetValue(), "a+c");
    link.SetSourceAt(second, &again);
    EXPECT_STREQ(t.GetValue(), "a+B+c");

    link.SetTargetAt(target, nullptr);
    EXPECT_TRUE(link.GetTargets().empty());
    a.SetValue("A");
    EXPECT_STREQ(t.GetValue(), "a+B+c");
    link.SetTargetAt(target, &next);
    EXPECT_STREQ(next.GetValue(), "A+B+c");
    EXPECT_STREQ(t.GetValue(), "a+B+c");
}

TEST(LinkMultiple, ASourceOrTargetLetGoOfLeavesNoCaptureOpen)
{
    auto a = MakeParam(0.0, 1.0, 0.0);
    auto b = MakeParam(0.0, 1.0, 0.0);
    auto t = MakeParam(0.0, 1.0, 0.0);
    auto u = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetEnabled(true);
    const std::size_t sa = link.ReserveSourceSlot();
    const std::size_t sb = link.ReserveSourceSlot();
    const std::size_t st = link.ReserveTargetSlot();
    const std::size_t su = link.ReserveTargetSlot();
    link.SetSourceAt(sa, a.get());
    link.SetSourceAt(sb, b.get());
    link.SetTargetAt(st, t.get());
    link.SetTargetAt(su, u.get());

    // The capture that only the gone source held ends on the targets.
    a->BeginCapture();
    ASSERT_TRUE(t->IsCaptured());
    link.SetSourceAt(sa, nullptr);
    EXPECT_FALSE(t->IsCaptured());
    EXPECT_FALSE(u->IsCaptured());
    a->EndCapture();

    // A capture that another source still holds stays.
    link.SetSourceAt(sa, a.get());
    a->BeginCapture();
    b->BeginCapture();
    link.SetSourceAt(sa, nullptr);
    EXPECT_TRUE(t->IsCaptured());
    a->EndCapture();

    // A target let go of ends the capture passed on to it; the others keep theirs.
    link.SetTargetAt(st, nullptr);
    EXPECT_FALSE(t->IsCaptured());
    EXPECT_TRUE(u->IsCaptured());
    b->EndCapture();
    EXPECT_FALSE(u->IsCaptured());
}

TEST(LinkConnection, ConstraintMakesFirstFollowWhatSecondAccepted)
{
    auto first = MakeParam(0.0, 10.0, 1.0);
    auto second = MakeParam(0.0, 5.0, 1.0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetConstraint(true);
    connection.SetEnabled(true);
    first->SetValue(8.0);
    EXPECT_DOUBLE_EQ(second->GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(first->GetValue(), 5.0);
    second->SetValue(2.0);
    EXPECT_DOUBLE_EQ(first->GetValue(), 2.0);
}

TEST(LinkConnection, DiffModeKeepsOffsetWithinRange)
{
    auto first = MakeParam(0.0, 1.0, 0.5);
    auto second = MakeParam(0.0, 0.5, 0.2);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetDiffMode(true);
    connection.SetEnabled(true);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.2);
    first->SetValue(0.6);
    EXPECT_NEAR(second->GetValue(), 0.3, 1e-12);
    first->SetValue(0.9);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.5);
}

TEST(LinkConnection, PauseAndCaptureForwarding)
{
    auto first = MakeParam(0.0, 1.0, 0.5);
    auto second = MakeParam(0.0, 1.0, 0.2);
    {
        CCaptureParamConnection connection(second.get(), first.get());
        connection.SetEnabled(true);
        EXPECT_DOUBLE_EQ(second->GetValue(), 0.5);
        connection.Pause(true);
        first->SetValue(0.7);
        EXPECT_DOUBLE_EQ(second->GetValue(), 0.5);
        connection.Pause(false);
        EXPECT_DOUBLE_EQ(second->GetValue(), 0.7);
        first->BeginCapture();
        EXPECT_TRUE(second->IsCaptured());
        first->EndCapture();
        EXPECT_FALSE(second->IsCaptured());
        first->BeginCapture();
    }
    // Destroying the connection ends what it began on the other side.
    EXPECT_FALSE(second->IsCaptured());
    first->EndCapture();
}

TEST(LinkConnection, CurveRunsBackwardsThroughItsInverse)
{
    auto first = MakeParam(0.0, 1.0, 0.5);
    auto second = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetNormalized(true);
    connection.SetConstraint(true);
    connection.SetResponseCurve(8); // square, inverse square root
    connection.SetEnabled(true);
    EXPECT_DOUBLE_EQ(first->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.25);
    second->SetValue(0.81);
    EXPECT_NEAR(first->GetValue(), 0.9, 1e-12);
    connection.SetReverse(true);
    EXPECT_NEAR(second->GetValue(), 1.0 - 0.81, 1e-12);
    EXPECT_NEAR(first->GetValue(), 0.9, 1e-12);
}

TEST(LinkConnection, ConstraintBounceOfNaNEnds)
{
    // A value that never equals itself must not bounce between the two
    // parameters without end.
    auto first = MakeParam(0.0, 1.0, 0.5);
    auto second = MakeParam(0.0, 1.0, 0.5);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetConstraint(true);
    connection.SetEnabled(true);
    first->SetValue(std::numeric_limits<double>::quiet_NaN());
    second->SetValue(0.25);
    EXPECT_DOUBLE_EQ(first->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.25);
}
