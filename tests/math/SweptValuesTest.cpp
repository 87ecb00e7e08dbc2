#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/serialization/CMemDataObject.h"
#include "math/functions/CConstantFunction.h"
#include "math/functions/CSweptCurvesFunction.h"
#include "math/functions/CSweptValues.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TFunction.h"
#include "tests/math/MathTestStreams.h"

using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

// Capacity 4 with (0, 10), (1, 20), (2, 30).
class SweptValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        swept.SetCapacity(4);
        swept.SetDefaultValue(-1.0);
        ASSERT_TRUE(swept.AddPoint(0.0, 10.0));
        ASSERT_TRUE(swept.AddPoint(1.0, 20.0));
        ASSERT_TRUE(swept.AddPoint(2.0, 30.0));
    }

    // Rewrites one stored field, as a damaged or hostile record would hold it.
    template <class F>
    bool ReadPatched(CSweptValues& target, F patch)
    {
        CMemDataObject stream;
        EXPECT_TRUE(swept.SerializeTo(stream));
        patch(stream);
        return target.DeSerializeFrom(stream);
    }

    CSweptValues swept;
};

} // namespace

TEST(SweptCapacityTest, TableLengthIsNextPowerOfTwo)
{
    const std::pair<unsigned, int32_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {1000, 1024}};
    for (const auto& [n, length] : cases) {
        CSweptValues v;
        v.SetCapacity(n);
        EXPECT_EQ(length, v.GetTableLength()) << n;
        EXPECT_EQ(length - 1, v.GetMask()) << n;
        EXPECT_EQ(-1, v.GetCurrentIndex());
        EXPECT_EQ(0, v.GetPointsCount());
    }
    CSweptValues empty;
    EXPECT_FALSE(empty.AddPoint(0.0, 1.0));
    EXPECT_EQ(0.0, empty.Evaluate(0.0));
}

TEST_F(SweptValuesTest, InterpolatesRecordedPoints)
{
    EXPECT_EQ(30.0, swept.Evaluate(0.0));
    EXPECT_EQ(30.0, swept.Evaluate(5.0));
    EXPECT_EQ(20.0, swept.Evaluate(-1.0));
    EXPECT_EQ(25.0, swept.Evaluate(-0.5));
    EXPECT_EQ(10.0, swept.Evaluate(-2.0));
    EXPECT_EQ(-1.0, swept.Evaluate(-2.5));
    EXPECT_EQ(1.0, swept.GetPointsPerSecond());
    EXPECT_TRUE(std::isnan(swept.Evaluate(std::nan(""))));
}

TEST_F(SweptValuesTest, RefusesTimesThatDoNotIncrease)
{
    EXPECT_FALSE(swept.AddPoint(2.0, 40.0));
    EXPECT_FALSE(swept.AddPoint(1.5, 40.0));
    EXPECT_FALSE(swept.AddPoint(std::nan(""), 40.0));
    EXPECT_EQ(30.0, swept.Evaluate(0.0));
    EXPECT_EQ(3, swept.GetPointsCount());
}

TEST_F(SweptValuesTest, OldestPointIsOverwritten)
{
    ASSERT_TRUE(swept.AddPoint(3.0, 40.0));
    ASSERT_TRUE(swept.AddPoint(4.0, 50.0));
    EXPECT_EQ(4, swept.GetPointsCount());
    EXPECT_EQ(-1.0, swept.Evaluate(-4.0));
    EXPECT_EQ(20.0, swept.Evaluate(-3.0));
    EXPECT_EQ(45.0, swept.Evaluate(-0.5));

    // Irregular spacing: the rate guess is only a starting point.
    CSweptValues irregular;
    irregular.SetCapacity(16);
    const double times[] = {0.0, 0.1, 0.2, 5.0, 5.05, 9.0, 9.5, 10.0};
    for (double t : times)
        ASSERT_TRUE(irregular.AddPoint(t, t * 2.0));
    for (double x = -10.0; x <= 0.0; x += 0.01)
        EXPECT_NEAR(2.0 * (10.0 + x), irregular.Evaluate(x), 1e-9) << x;
}

TEST(SweptSinglePointTest, OnePointGivesDefaultInThePast)
{
    CSweptValues v;
    v.SetCapacity(2);
    v.SetDefaultValue(7.0);
    ASSERT_TRUE(v.AddPoint(1.0, 3.0));
    EXPECT_EQ(3.0, v.Evaluate(0.0));
    EXPECT_EQ(7.0, v.Evaluate(-1.0));
}

TEST_F(SweptValuesTest, RoundTripAndCopies)
{
    CMemDataObject stream;
    ASSERT_TRUE(swept.SerializeTo(stream));
    CSweptValues read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    std::unique_ptr<IFunction> copy(swept.Clone());
    for (double x = -3.0; x <= 0.5; x += 0.25) {
        EXPECT_EQ(swept.Evaluate(x), read.Evaluate(x)) << x;
        EXPECT_EQ(swept.Evaluate(x), copy->Evaluate(x)) << x;
    }
    // A table that never had a capacity does not read back from a complete stream.
    CSweptValues never;
    CMemDataObject neverStream;
    never.SerializeTo(neverStream);
    CSweptValues target;
    EXPECT_FALSE(target.DeSerializeFrom(neverStream));
}

TEST_F(SweptValuesTest, BadRecordsResetAndFail)
{
    struct Case
    {
        const char* what;
        void (*patch)(CMemDataObject&);
    };
    const Case cases[] = {
        {"mask 6", [](CMemDataObject& s) { s.WriteInt("mask", 6); }},
        {"currentIndex past table", [](CMemDataObject& s) { s.WriteInt("currentIndex", 9); }},
        {"negative currentIndex", [](CMemDataObject& s) { s.WriteInt("currentIndex", -5); }},
        {"pointsCount past table", [](CMemDataObject& s) { s.WriteInt("pointsCount", 5); }},
        {"negative pointsCount", [](CMemDataObject& s) { s.WriteInt("pointsCount", -1); }},
        {"huge mask", [](CMemDataObject& s) { s.WriteInt("mask", 0x7FFFFFFF); }},
        {"times shorter", [](CMemDataObject& s) {
             s.WriteObject("times", VelkMathTest::CIntFields{{"timeCount", 2}});
         }},
        {"both tables of another length", [](CMemDataObject& s) {
             s.WriteObject("times", VelkMathTest::CIntFields{{"timeCount", 8}});
             s.WriteObject("values", VelkMathTest::CIntFields{{"valueCount", 8}});
         }},
        {"negative count", [](CMemDataObject& s) {
             s.WriteObject("values", VelkMathTest::CIntFields{{"valueCount", -3}});
         }},
        {"giant count", [](CMemDataObject& s) {
             s.WriteObject("values", VelkMathTest::CIntFields{{"valueCount", 0x7FFFFFFF}});
             s.WriteObject("times", VelkMathTest::CIntFields{{"timeCount", 0x7FFFFFFF}});
             s.WriteInt("mask", 0x7FFFFFFE);
         }},
    };
    for (const Case& c : cases) {
        CSweptValues target;
        target.SetCapacity(8);
        target.AddPoint(0.0, 5.0);
        EXPECT_FALSE(ReadPatched(target, c.patch)) << c.what;
        EXPECT_EQ(0, target.GetMask()) << c.what;
        EXPECT_EQ(0, target.GetPointsCount()) << c.what;
        EXPECT_EQ(0, target.GetCurrentIndex()) << c.what;
        EXPECT_EQ(0.0, target.Evaluate(-0.5)) << c.what;
        EXPECT_EQ(0.0, target.Evaluate(0.0)) << c.what;
        EXPECT_FALSE(target.AddPoint(10.0, 1.0)) << c.what;
    }

    // A stored rate of NaN or infinity still evaluates within the table.
    for (double rate : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
        CSweptValues target;
        ASSERT_TRUE(ReadPatched(target, [rate](CMemDataObject& s) { s.WriteDouble("pointsPerSecond", rate); }));
        EXPECT_EQ(25.0, target.Evaluate(-0.5));
        EXPECT_EQ(10.0, target.Evaluate(-2.0));
    }
}

TEST_F(SweptValuesTest, IncrementalReadKeepsMissingFields)
{
    CMemDataObject changes;
    changes.WriteDouble("defaultValue", 9.0);
    VelkMathTest::CIncrementalView view(changes);
    EXPECT_TRUE(swept.DeSerializeFrom(view));
    EXPECT_EQ(9.0, swept.GetDefaultValue());
    EXPECT_EQ(25.0, swept.Evaluate(-0.5));
    EXPECT_EQ(3, swept.GetPointsCount());
}

TEST(SweptCurvesTest, InterpolatesCurvesInTime)
{
    CSweptCurvesFunction curves;
    curves.SetCapacity(4);
    const IFunction& c1 = *TFunction<&FunctionsLibrary::Square>::GetInstance();
    const IFunction& c2 = *TFunction<&FunctionsLibrary::Exp>::GetInstance();
    EXPECT_EQ(0.0, curves.Evaluate(0.0, 3.0));  // the constant default
    ASSERT_TRUE(curves.AddCurve(0.0, c1));
    ASSERT_TRUE(curves.AddCurve(1.0, c2));
    EXPECT_FALSE(curves.AddCurve(1.0, c1));
    for (double y : {-1.0, 0.0, 0.5, 2.0}) {
        EXPECT_NEAR(0.75 * c2.Evaluate(y) + 0.25 * c1.Evaluate(y), curves.Evaluate(-0.25, y), 1e-12);
        EXPECT_EQ(c2.Evaluate(y), curves.Evaluate(0.0, y));
        EXPECT_EQ(0.0, curves.Evaluate(-2.0, y));
    }
    curves.SetDefaultCurve(Velk::Math::CConstantFunction(4.0));
    EXPECT_EQ(4.0, curves.Evaluate(-2.0, 1.0));

    CMemDataObject stream;
    ASSERT_TRUE(curves.SerializeTo(stream));
    CSweptCurvesFunction read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    std::unique_ptr<IBinaryFunction> copy(curves.Clone());
    for (double t : {-2.0, -0.75, -0.25, 0.0})
        for (double y : {-1.0, 0.5, 2.0}) {
            EXPECT_EQ(curves.Evaluate(t, y), read.Evaluate(t, y));
            EXPECT_EQ(curves.Evaluate(t, y), copy->Evaluate(t, y));
        }
}

TEST(SweptCurvesTest, EmptySlotsOfValidPointsAreRejected)
{
    CSweptCurvesFunction curves;
    curves.SetCapacity(4);
    curves.AddCurve(0.0, *TFunction<&FunctionsLibrary::Square>::GetInstance());
    curves.AddCurve(1.0, *TFunction<&FunctionsLibrary::Exp>::GetInstance());
    CMemDataObject stream;
    ASSERT_TRUE(curves.SerializeTo(stream));
    // Claim four points although two slots are empty.
    stream.WriteInt("pointsCount", 4);
    CSweptCurvesFunction read;
    EXPECT_FALSE(read.DeSerializeFrom(stream));
    EXPECT_EQ(0, read.GetPointsCount());
    EXPECT_EQ(0, read.GetTableLength());
    EXPECT_EQ(0.0, read.Evaluate(-0.5, 1.0));

    // A default stored as null leaves a usable default.
    CMemDataObject nullDefault;
    ASSERT_TRUE(curves.SerializeTo(nullDefault));
    WriteTypedObject(nullDefault, "defaultValue", static_cast<const IFunction*>(nullptr));
    CSweptCurvesFunction withNull;
    EXPECT_FALSE(withNull.DeSerializeFrom(nullDefault));
    ASSERT_NE(nullptr, withNull.GetDefaultCurve());
    EXPECT_EQ(0.0, withNull.Evaluate(-5.0, 1.0));
}
