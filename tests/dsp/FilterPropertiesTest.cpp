#include "tests/support/AllocationCounter.h"
#include "tests/dsp/ProductChain.h"
#include "tests/dsp/TestFilters.h"

#include "core/ownership/MTRefCountItem.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velk::Audio::DSP;
using VelkTest::CRecordingFilter;

namespace {

struct RampFixture : ::testing::Test
{
    CRecordingFilter filter;
    CFilterPropertiesVariations pair;

    void SetUp() override
    {
        InitForFilter(pair, filter, 1);
        CommitChanges(pair, true);
        // Both sets now hold the defaults (A = 1, B = 2) with no flag set.
    }
    void Move(int index, double from, double to)
    {
        pair.GetCurrentSet().m_params.SetValue(index, from);
        pair.GetPendingSet().m_params.SetValue(index, from);
        pair.GetPendingSet().SetParam(index, to);
    }
    double Increment(int index) const { return pair.GetChangeList(kKindParams).GetAt(0)->GetValue(index); }
    double Pending(int index) { return pair.GetPendingSet().m_params.GetValue(index); }
};

} // namespace

TEST_F(RampFixture, UnlimitedRampReachesTargetAtCommit)
{
    Move(0, 0.0, 1.0);
    ComputeRamps(pair, 100, nullptr, nullptr);
    ASSERT_EQ(pair.GetChangeList(kKindParams).GetCount(), 1);
    EXPECT_DOUBLE_EQ(Increment(0), 0.01);
    EXPECT_EQ(Increment(1), 0.0);
    CommitChanges(pair, true);
    EXPECT_EQ(pair.GetCurrent().GetParamsValues().GetValue(0), 1.0);
    EXPECT_EQ(pair.GetChangeList(kKindParams).GetCount(), 0);
}

TEST_F(RampFixture, RiseAndFallLimitsRewritePending)
{
    CDynamicParamsValues rise(2), fall(2);
    rise.SetValue(0, 0.001);
    Move(0, 0.0, 1.0);
    ComputeRamps(pair, 100, &rise, nullptr);
    EXPECT_DOUBLE_EQ(Increment(0), 0.001);
    EXPECT_DOUBLE_EQ(Pending(0), 0.1);
    CommitChanges(pair, true);
    EXPECT_DOUBLE_EQ(pair.GetCurrent().GetParamsValues().GetValue(0), 0.1);

    // Falling: the rise limit alone does not apply; the fall limit does.
    Move(0, 1.0, 0.0);
    ComputeRamps(pair, 100, &rise, nullptr);
    EXPECT_DOUBLE_EQ(Increment(0), -0.01);
    EXPECT_DOUBLE_EQ(Pending(0), 0.0);
    CommitChanges(pair, true);
    fall.SetValue(0, 0.002);
    Move(0, 1.0, 0.0);
    ComputeRamps(pair, 100, &rise, &fall);
    EXPECT_DOUBLE_EQ(Increment(0), -0.002);
    EXPECT_DOUBLE_EQ(Pending(0), 0.8);
}

TEST_F(RampFixture, FlagsDecideWhatRamps)
{
    // Values differ but nothing is flagged: no ramp at all.
    pair.GetPendingSet().m_params.SetValue(0, 5.0);
    ComputeRamps(pair, 10, nullptr, nullptr);
    EXPECT_EQ(pair.GetChangeList(kKindParams).GetCount(), 0);
    CommitChanges(pair, true);

    // A flagged value in a block of 0 samples gets increment 0.
    Move(0, 0.0, 1.0);
    pair.GetPendingSet().m_dirty[kKindStrings].GetAt(0)->SetDirty();
    ComputeRamps(pair, 0, nullptr, nullptr);
    EXPECT_EQ(Increment(0), 0.0);
    EXPECT_EQ(pair.GetChangeList(kKindStrings).GetAt(0)->GetValue(0), 0.0);
    CommitChanges(pair, true);

    // Only a string changes: no parameter entry, 1/n for the string.
    pair.GetPendingSet().m_dirty[kKindStrings].GetAt(0)->SetDirty();
    ComputeRamps(pair, 64, nullptr, nullptr);
    EXPECT_EQ(pair.GetChangeList(kKindParams).GetCount(), 0);
    EXPECT_DOUBLE_EQ(pair.GetChangeList(kKindStrings).GetAt(0)->GetValue(0), 1.0 / 64);
}

TEST_F(RampFixture, CommitFlagsSwapsAndCopies)
{
    pair.GetPendingSet().SetParam(1, 7.0);
    const bool firstWasCurrent = pair.IsCurrentFirst();
    CommitChanges(pair, false);
    EXPECT_NE(pair.IsCurrentFirst(), firstWasCurrent);
    EXPECT_FALSE(pair.GetCurrent().GetDirtyFlags(kKindParams).GetAt(0)->IsDirty());
    EXPECT_TRUE(pair.GetCurrent().GetDirtyFlags(kKindParams).GetAt(1)->IsDirty());
    EXPECT_EQ(pair.GetCurrent().GetParamsValues().GetValue(1), 7.0);
    EXPECT_EQ(pair.GetPending().GetParamsValues().GetValue(1), 7.0);

    CommitChanges(pair, true);
    EXPECT_FALSE(IsAnyDirty(pair.GetCurrent()));
    EXPECT_FALSE(IsAnyDirty(pair.GetPending()));

    // A copy after an odd number of commits reads from its own second set.
    CommitChanges(pair, true);
    CFilterPropertiesVariations copy(pair);
    EXPECT_EQ(copy.IsCurrentFirst(), pair.IsCurrentFirst());
    EXPECT_EQ(copy.GetCurrent().GetParamsValues().GetValue(1), 7.0);
    EXPECT_NE(&copy.GetCurrent(), &pair.GetCurrent());

    // The copy keeps the reserved change entries: its blocks allocate nothing.
    copy.GetPendingSet().SetParam(0, 3.0);
    VelkTest::CAllocationScope scope;
    ComputeRamps(copy, 32, nullptr, nullptr);
    CommitChanges(copy, true);
    EXPECT_EQ(scope.Count(), 0u);
}

TEST(DspFilterProperties, BlockStartInOnePassMatchesResetThenRamps)
{
    // A filter with parameters only (the product chain) takes the one-pass form; one
    // with a string takes ResetDirty and ComputeRamps as they are. Both must leave the
    // flags, the pending values and the change lists as the two calls do.
    CRecordingFilter withString;
    DspChainTest::CProductChain chain(2);
    enum EChange { kNothing, kParamMoves, kParamLimited, kCurrentFlagLeft, kStringOnly };
    const EChange changes[] = {kNothing, kParamMoves, kParamLimited, kCurrentFlagLeft, kStringOnly};
    for (const IFilter* filter : {static_cast<const IFilter*>(&withString), static_cast<const IFilter*>(&chain.top)}) {
        const int params = filter->GetParams().GetCount();
        const bool strings = filter->GetStrings().GetCount() > 0;
        CDynamicParamsValues rise(params), fall(params);
        rise.SetValue(params - 1, 0.001);
        for (EChange change : changes) {
            if (change == kStringOnly && !strings)
                continue;
            CFilterPropertiesVariations fused, separate;
            for (CFilterPropertiesVariations* pair : {&fused, &separate}) {
                InitForFilter(*pair, *filter, 1);
                CommitChanges(*pair, true);
                CFilterProperties& pending = pair->GetPendingSet();
                if (change == kParamMoves)
                    pending.SetParam(0, pending.m_params.GetValue(0) + 1.0);
                if (change == kParamLimited)
                    pending.SetParam(params - 1, pending.m_params.GetValue(params - 1) + 1.0);
                if (change == kCurrentFlagLeft)
                    pair->GetCurrentSet().m_dirty[kKindParams].GetAt(params - 1)->SetDirty();
                if (change == kStringOnly)
                    pending.m_dirty[kKindStrings].GetAt(0)->SetDirty();
            }
            ResetDirtyAndComputeRamps(fused, 64, &rise, &fall);
            ResetDirty(separate.GetCurrentSet());
            ComputeRamps(separate, 64, &rise, &fall);
            const std::string where = std::to_string(params) + " params, change " + std::to_string(int(change));
            for (int k = 0; k < kKindsCount; ++k) {
                const IConstChangeList& a = fused.GetChangeList(k);
                const IConstChangeList& b = separate.GetChangeList(k);
                ASSERT_EQ(a.GetCount(), b.GetCount()) << where << " kind " << k;
                for (int e = 0; e < a.GetCount(); ++e)
                    for (int i = 0; i < a.GetAt(e)->GetCount(); ++i)
                        EXPECT_EQ(a.GetAt(e)->GetValue(i), b.GetAt(e)->GetValue(i)) << where;
                for (bool current : {true, false}) {
                    const IConstFilterProperties& x = current ? fused.GetCurrent() : fused.GetPending();
                    const IConstFilterProperties& y = current ? separate.GetCurrent() : separate.GetPending();
                    for (int i = 0; i < x.GetDirtyFlags(k).GetCount(); ++i)
                        EXPECT_EQ(x.GetDirtyFlags(k).GetAt(i)->IsDirty(), y.GetDirtyFlags(k).GetAt(i)->IsDirty())
                            << where << " kind " << k << " flag " << i;
                }
            }
            for (int i = 0; i < params; ++i)
                EXPECT_EQ(fused.GetPending().GetParamsValues().GetValue(i),
                          separate.GetPending().GetParamsValues().GetValue(i))
                    << where;
        }
    }
}

TEST(DspFilterProperties, InitCopyAndShareItems)
{
    CRecordingFilter filter;
    CFilterProperties set;
    InitFromFilter(set, filter);
    EXPECT_EQ(set.GetParamsValues().GetValue(1), 2.0);
    ASSERT_NE(set.GetStringsValues().GetValue(0), nullptr);
    EXPECT_STREQ(set.GetStringsValues().GetValue(0)->GetItem(), "hello");
    EXPECT_TRUE(IsKindDirty(set, kKindStrings));

    CFilterProperties copy(set); // shares the string item
    EXPECT_EQ(copy.GetStringsValues().GetValue(0), set.GetStringsValues().GetValue(0));
    EXPECT_EQ(set.GetStringsValues().GetValue(0)->GetRefCount(), 2);
    ReleaseValues(copy);
    EXPECT_EQ(copy.GetStringsValues().GetValue(0), nullptr);
    EXPECT_EQ(set.GetStringsValues().GetValue(0)->GetRefCount(), 1);

    // CopyDirtyValues only copies flagged values at common indexes.
    CFilterProperties small;
    int32_t counts[kKindsCount] = {1, 0, 0, 0, 0};
    small.Resize(counts);
    ResetDirty(set);
    EXPECT_FALSE(CopyDirtyValues(small, set));
    set.SetParam(0, 9.0);
    set.SetParam(1, 8.0);
    EXPECT_TRUE(CopyDirtyValues(small, set));
    EXPECT_EQ(small.GetParamsValues().GetValue(0), 9.0);
    EXPECT_TRUE(small.GetDirtyFlags(kKindParams).GetAt(0)->IsDirty());
}

TEST(DspFilterProperties, TrimChangeList)
{
    CChangeList list;
    auto& s = list.GetStorage();
    s.SetSize(3, false);
    for (int e = 0; e < 3; ++e)
        s.data[e] = CDynamicParamsValues(2);
    s.data[0].SetValue(1, 0.5);
    TrimChangeList(list);
    EXPECT_EQ(list.GetCount(), 1);
    s.data[0].SetValue(1, 0.0);
    TrimChangeList(list);
    EXPECT_EQ(list.GetCount(), 0);
}
