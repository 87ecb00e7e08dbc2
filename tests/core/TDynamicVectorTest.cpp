#include "core/containers/TDynamicVector.h"

#include <gtest/gtest.h>

using namespace Velk::Core;

TEST(TDynamicVector, StepGrowthShrinkAndKeep)
{
    TDynamicVector<int> v(10);
    for (int i = 0; i < 10; ++i)
        v[i] = i;
    v.SetSize(9, true);
    EXPECT_EQ(v.GetCapacity(), 10);
    v.SetSize(8, false);
    EXPECT_EQ(v.GetCapacity(), 10);
    v.SetSize(8, true);
    EXPECT_EQ(v.GetCapacity(), 8);
    v.SetSize(10, false);
    v.SetSize(11, false);
    EXPECT_EQ(v.GetCapacity(), 11);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], i);
    v.SetSize(3, true);
    EXPECT_EQ(v[2], 2);
    v.SetSize(0, true);
    EXPECT_EQ(v.GetCapacity(), 0);
    EXPECT_EQ(v.GetData(), nullptr);
}

TEST(TDynamicVector, ConstructionAndCopy)
{
    TDynamicVector<double, CStepGrowthStrategy, TMemoryCopier<double>> empty(0);
    EXPECT_EQ(empty.GetData(), nullptr);
    const double values[] = {1, 2, 3};
    TDynamicVector<double, CStepGrowthStrategy, TMemoryCopier<double>> v(3, values);
    auto copy = v;
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy[2], 3.0);
    EXPECT_NE(copy.GetData(), v.GetData());
}

TEST(TDynamicVector, FailedGrowthLeavesVectorIntactAndEmptyReleases)
{
    TDynamicVector<int> v(3);
    v[0] = 7;
    EXPECT_THROW(v.SetSize(0x40000000, false), std::bad_alloc);
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_EQ(v.GetCapacity(), 3);
    EXPECT_EQ(v[0], 7);

    TDynamicVector<int> one(1);
    one.SetSize(0, true);
    EXPECT_EQ(one.GetCapacity(), 0);
    EXPECT_EQ(one.GetData(), nullptr);
}
