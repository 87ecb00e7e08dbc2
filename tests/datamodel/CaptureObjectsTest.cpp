#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamValueToText.h"
#include "math/functions/TFunction.h"

#include "tests/datamodel/CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Velk::DataModel::Objects;
using VelkCaptureTest::CCountingCommand;
using VelkCaptureTest::CLoggingCommand;
using VelkCaptureTest::CNumberPropertyValue;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string TakeText(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// A parameter with its change and set listeners attached.
struct ParamFixture
{
    ParamFixture(double min, double max, bool clip)
    {
        param.GetWritableInfo().SetMin(min);
        param.GetWritableInfo().SetMax(max);
        param.m_clip = clip;
        param.GetValueChangedEventProvider().AddListener(&changes);
        param.GetSetEventProvider().AddListener(&sets);
    }
    ~ParamFixture()
    {
        param.GetValueChangedEventProvider().RemoveListener(&changes);
        param.GetSetEventProvider().RemoveListener(&sets);
    }
    CCaptureParam param;
    CCountingCommand changes;
    CCountingCommand sets;
};

} // namespace

TEST(CaptureParamTest, NewParameterReadsZeroAndClipsToItsEmptyRange)
{
    CCaptureParam param;
    EXPECT_EQ(param.GetValue(), 0.0);
    param.SetValue(5.0);
    EXPECT_EQ(param.GetValue(), 0.0);
    param.SetValue(-5.0);
    EXPECT_EQ(param.GetValue(), 0.0);
}

struct ClampCase
{
    double min, max;
    bool clip;
    double written, expected;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << "[" << c.min << "," << c.max << (c.clip ? "] clip " : "] ") << c.written;
}

class CaptureParamClampTest : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(CaptureParamClampTest, StoresTheClampedValue)
{
    const ClampCase& c = GetParam();
    ParamFixture f(c.min, c.max, c.clip);
    f.param.SetValue(c.written);
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(f.param.GetValue()));
    else
        EXPECT_EQ(f.param.GetValue(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureParamClampTest,
                         ::testing::Values(ClampCase {0, 1, true, 5, 1}, ClampCase {0, 1, false, 5, 5},
                                           ClampCase {0, 1, true, -2, 0}, ClampCase {0, 1, true, 0.25, 0.25},
                                           ClampCase {0, 1, true, kNaN, 1}, ClampCase {0, 1, false, kNaN, kNaN},
                                           // Minimum above maximum: the maximum, whatever is written.
                                           ClampCase {5, 2, true, 0, 2}, ClampCase {5, 2, true, 3, 2},
                                           ClampCase {5, 2, true, 10, 2}, ClampCase {5, 2, true, kNaN, 2}));

TEST(CaptureParamTest, NaNNotifiesOnEverySetOnlyWithoutClipping)
{
    ParamFixture clipped(0, 1, true);
    clipped.param.SetValue(kNaN); // becomes 1: a change
    clipped.param.SetValue(kNaN); // 1 again: no change
    EXPECT_EQ(clipped.changes.count, 1);
    EXPECT_EQ(clipped.sets.count, 2);

    ParamFixture unclipped(0, 1, false);
    unclipped.param.SetValue(kNaN);
    unclipped.param.SetValue(kNaN);
    EXPECT_EQ(unclipped.changes.count, 2);
}

TEST(CaptureParamTest, EqualSetNotifiesSetListenersOnlyAndChangesComeFirst)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10);
    std::vector<std::string> log;
    CLoggingCommand change(log, "change");
    CLoggingCommand set(log, "set");
    param.GetSetEventProvider().AddListener(&set);
    param.GetValueChangedEventProvider().AddListener(&change);

    param.SetValue(3);
    param.SetValue(3);
    // -0.0 equals +0.0: no change either.
    param.SetValue(0.0);
    param.SetValue(-0.0);
    EXPECT_EQ(log, (std::vector<std::string> {"change", "set", "set", "change", "set", "set"}));

    param.GetSetEventProvider().RemoveListener(&set);
    param.GetValueChangedEventProvider().RemoveListener(&change);
}

TEST(CaptureParamTest, RangeChangeKeepsTheValueSilentlyUntilTheNextSet)
{
    ParamFixture f(0, 10, true);
    f.param.SetValue(8);
    f.changes.count = 0;
    f.param.GetWritableInfo().SetMax(5);
    EXPECT_EQ(f.param.GetValue(), 8);
    EXPECT_EQ(f.changes.count, 0);
    f.param.SetValue(8);
    EXPECT_EQ(f.param.GetValue(), 5);
    EXPECT_EQ(f.changes.count, 1);
}

TEST(CaptureParamTest, StoredNaNIsStoredAgainOnRangeChange)
{
    ParamFixture f(0, 1, false);
    f.param.SetValue(kNaN);
    f.changes.count = 0;
    f.param.GetWritableInfo().SetMax(2);
    EXPECT_EQ(f.changes.count, 1);
    EXPECT_EQ(f.sets.count, 1);
}

TEST(CaptureParamTest, ValueAsTextAndFromText)
{
    CCaptureParam param;
    CParamInfo& info = param.GetWritableInfo();
    info.SetMin(-20);
    info.SetMax(10);
    info.SetValueToText(new CParamValueToText("%.1f"), true);
    param.SetValue(-6);
    info.SetUnit("dB");
    EXPECT_EQ(TakeText(param.GetValueAsText()), "-6.0 dB");
    info.SetUnit("");
    EXPECT_EQ(TakeText(param.GetValueAsText()), "-6.0");

    CCountingCommand changes;
    param.GetValueChangedEventProvider().AddListener(&changes);
    param.SetValueFromText("12"); // clamped to the range even without the clip flag
    param.m_clip = false;
    EXPECT_EQ(param.GetValue(), 10);
    param.SetValueFromText("-50");
    EXPECT_EQ(param.GetValue(), -20);
    EXPECT_EQ(changes.count, 2);
    param.SetValueFromText("not a number");
    param.SetValueFromText(nullptr);
    EXPECT_EQ(param.GetValue(), -20);
    EXPECT_EQ(changes.count, 2);
    param.GetValueChangedEventProvider().RemoveListener(&changes);
}

TEST(CaptureParamTest, TypedDecimalCommasReadAsTheNumberShownOrChangeNothing)
{
    struct SCase
    {
        const char* text;
        double expected; // the value before, 1.5, when refused
    };
    const SCase cases[] = {
        {"-2,5", -2.5},      {" -2,5 dB", -2.5}, {"0,25", 0.25},   {"+3,75k", 3.75}, {"-2.5", -2.5},
        {"4, 5", 4},         {"7,", 7},          {",5", 0.5},      {"-,5", -0.5},    {".5", 0.5},
        // Two separators: one would be a thousands mark, and the number cut short at it.
        {"1,000.5", 1.5},    {"1,2,3", 1.5},     {"1.000,5", 1.5}, {"-1.5,5", 1.5},  {"1.2.3", 1.5},
        {"-1.000,5 dB", 1.5},
        // A blank as the thousands mark; a unit after the blank stays a unit.
        {"1 000,5", 1.5},    {"1 000", 1.5},     {"-2 500.5", 1.5}, {"2 ,5", 1.5},    {"3 dB", 3},
        // Other thousands marks the reader does not take for one: apostrophes,
        // an underscore, no-break, narrow no-break and thin spaces.
        {"1'500", 1.5},      {"1\u2019500", 1.5}, {"1_500", 1.5},    {"-2'500.5", 1.5}, {"1\u00A0500", 1.5},
        {"1\u202F500", 1.5}, {"1\u2009500", 1.5}, {"1\u202F500,5 dB", 1.5}, {"2_,5", 1.5}, {"3'", 3},
        {"3\u00A0dB", 3},
    };
    for (const SCase& c : cases) {
        CCaptureParam param;
        param.GetWritableInfo().SetMin(-20);
        param.GetWritableInfo().SetMax(10);
        param.GetWritableInfo().SetValueToText(new CParamValueToText("%.2f"), true);
        param.SetValue(1.5);
        param.SetValueFromText(c.text);
        EXPECT_EQ(param.GetValue(), c.expected) << c.text;
    }

    // An enumeration's own item that looks like a number with a comma stays that item.
    CCaptureParam choice;
    choice.GetWritableInfo().SetMax(2);
    choice.GetWritableInfo().SetValueToText(new Velk::DataModel::Objects::CEnumToText("Off;1,5;2,5"), true);
    choice.SetValueFromText("2,5");
    EXPECT_EQ(choice.GetValue(), 2);
}

TEST(CaptureTest, CapturesDoNotNestAndNotifyRealTransitionsOnly)
{
    CCaptureParam param;
    CCountingCommand begins, ends;
    param.GetBeginCaptureEventProvider().AddListener(&begins);
    param.GetEndCaptureEventProvider().AddListener(&ends);

    param.EndCapture();
    EXPECT_EQ(ends.count, 0);
    param.BeginCapture();
    param.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_EQ(begins.count, 1);
    param.SetValue(0.0); // values do not depend on the capture state
    param.EndCapture();
    param.EndCapture();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(ends.count, 1);
    param.BeginCapture();
    EXPECT_EQ(begins.count, 2);

    param.GetBeginCaptureEventProvider().RemoveListener(&begins);
    param.GetEndCaptureEventProvider().RemoveListener(&ends);
}

TEST(CaptureStringTest, NullIsAValueDistinctFromEmpty)
{
    CCaptureString text(nullptr);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");

    CCountingCommand changes, sets;
    text.GetValueChangedEventProvider().AddListener(&changes);
    text.GetSetEventProvider().AddListener(&sets);
    text.SetValue(nullptr);
    EXPECT_EQ(text.GetValue(), nullptr);
    EXPECT_EQ(TakeText(text.GetValueAsText()), "<null>");
    text.SetValue(nullptr);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(sets.count, 2);

    text.SetValueFromText("abc");
    EXPECT_STREQ(text.GetValue(), "abc");
    EXPECT_EQ(TakeText(text.GetValueAsText()), "abc");
    // Setting the held text itself is no change and survives the aliasing.
    text.SetValue(text.GetValue());
    EXPECT_EQ(changes.count, 2);
    text.GetValueChangedEventProvider().RemoveListener(&changes);
    text.GetSetEventProvider().RemoveListener(&sets);
}

TEST(CaptureCurveTest, HeldObjectIsNoChangeAnyOtherObjectIsCloned)
{
    CCaptureCurve curve(nullptr, false);
    EXPECT_EQ(curve.GetValue().Evaluate(3.5), 3.5);

    CCountingCommand changes;
    curve.GetValueChangedEventProvider().AddListener(&changes);
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changes.count, 0);

    Velk::Math::CConstantFunction two(2.0);
    curve.SetValue(two);
    EXPECT_EQ(changes.count, 1);
    EXPECT_NE(&curve.GetValue(), &two);
    EXPECT_EQ(curve.GetValue().Evaluate(0), 2.0);
    // An identical but distinct object is a change too.
    Velk::Math::CConstantFunction twoAgain(2.0);
    curve.SetValue(twoAgain);
    EXPECT_EQ(changes.count, 2);
    curve.GetValueChangedEventProvider().RemoveListener(&changes);

    curve.GetWritableInfo().SetName("Response");
    curve.SetValueFromText("x*2");
    EXPECT_EQ(curve.GetValue().Evaluate(5), 2.0);
    EXPECT_EQ(TakeText(curve.GetValueAsText()), "Response");
}

TEST(CaptureCurveTest, GivenFunctionIsHeldItselfAndNotOwnedWhenSaid)
{
    auto function = std::make_unique<Velk::Math::CConstantFunction>(4.0);
    {
        CCaptureCurve curve(function.get(), false);
        EXPECT_EQ(&curve.GetValue(), function.get());
        curve.SetValue(Velk::Math::CConstantFunction(5.0));
        EXPECT_EQ(curve.GetValue().Evaluate(0), 5.0);
    }
    // Still alive: the curve never destroyed it (ASan would report otherwise).
    EXPECT_EQ(function->Evaluate(0), 4.0);
}

TEST(CaptureSurfaceTest, DefaultsToTheDescriptionsSurfaceAndClonesOnSet)
{
    CCaptureSurface surface;
    EXPECT_EQ(surface.GetValue().Evaluate(1, 2), 0.0);
    CCountingCommand changes;
    surface.GetValueChangedEventProvider().AddListener(&changes);
    Velk::Math::CConstantBinaryFunction three(3.0);
    surface.SetValue(three);
    surface.SetValue(surface.GetValue());
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(surface.GetValue().Evaluate(0, 0), 3.0);
    surface.GetValueChangedEventProvider().RemoveListener(&changes);
}

namespace {

// Multiplies every adapted number by ten and counts what it is told.
struct TenfoldAdapter : ICustomPropertyAdapter
{
    explicit TenfoldAdapter(int& prepares)
        : prepares(prepares)
    {
    }
    void Prepare(const IConstCustomPropertyInfo&) override { ++prepares; }
    void Adapt(IDynamicPropertyValue* value) override { static_cast<CNumberPropertyValue*>(value)->number *= 10; }
    int& prepares;
};

struct TenfoldSource : ICustomPropertyAdapterSource
{
    ICustomPropertyAdapter* CreateAdapter() override
    {
        ++created;
        return new TenfoldAdapter(prepares);
    }
    int created = 0;
    int prepares = 0;
};

int NumberOf(const IDynamicPropertyValue& value)
{
    return static_cast<const CNumberPropertyValue&>(value).number;
}

} // namespace

TEST(CaptureCustomPropertyTest, StoresClonesAndNotifiesOnlyUnequalValues)
{
    CCaptureCustomProperty property;
    CCountingCommand changes;
    property.GetValueChangedEventProvider().AddListener(&changes);
    CNumberPropertyValue seven(7);
    property.SetValue(seven);
    EXPECT_EQ(changes.count, 1);
    EXPECT_NE(&property.GetValue(), &seven);
    CNumberPropertyValue sevenAgain(7);
    property.SetValue(sevenAgain);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(NumberOf(property.GetValue()), 7);
    property.GetValueChangedEventProvider().RemoveListener(&changes);
}

TEST(CaptureCustomPropertyTest, AdapterIsMadeOnceAndAdaptsEachValue)
{
    TenfoldSource source;
    CCaptureCustomProperty property(&source);
    CCountingCommand changes;
    property.GetValueChangedEventProvider().AddListener(&changes);

    property.SetValue(CNumberPropertyValue(2));
    EXPECT_EQ(NumberOf(property.GetValue()), 20);
    property.SetValue(CNumberPropertyValue(3));
    EXPECT_EQ(NumberOf(property.GetValue()), 30);
    // Adapted to an equal value: stored, but no change to report.
    property.SetValue(CNumberPropertyValue(3));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(source.created, 1);
    EXPECT_EQ(source.prepares, 1);
    property.GetValueChangedEventProvider().RemoveListener(&changes);
}
