// The mapping between a parameter's value and its display position: positions
// counts, quantisation, zoom and offset, positions zoom, reverse, response
// curves, log scale and the events of every setting.
#include "datamodel/objects/CParamInfo.h"
#include "widgets/controls/CParamViewerConfig.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velk::DataModel::Objects;
using Velk::DataModel::Controls::CParamViewerConfig;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A parameter curve of its own: position = (value / 100)^2.
class CSquareMapper : public IParamPositionMapper
{
public:
    double ValueToPosition(double value) const override { return (value / 100) * (value / 100); }
    double PositionToValue(double position) const override { return std::sqrt(position) * 100; }
    IParamPositionMapper* Clone() const override { return new CSquareMapper; }
};

TEST(ParamViewerConfigTest, NaturalPositionsCountFollowsTheType)
{
    struct Case
    {
        int type;
        double min, max;
        int expected;
    } cases[] = {
        {kParamTypeBoolean, 0, 1, 2},   {kParamTypeTwoState, -3, 8, 2},   {kParamTypeInteger, 0, 10, 11},
        {kParamTypeInteger, -2, 2.7, 5}, {kParamTypeInteger, 4, 4, 1},     {kParamTypeInteger, 0, kInf, -1},
        {kParamTypeContinuous, 0, 1, -1}, {7, 0, 10, -1},
    };
    for (const Case& c : cases) {
        CParamInfo info(c.type, c.min, c.max);
        CParamViewerConfig config(&info);
        EXPECT_EQ(config.GetNaturalPositionsCount(), c.expected) << "type " << c.type << " max " << c.max;
        EXPECT_EQ(config.GetPositionsCount(), c.expected) << "connecting applies the natural count";
    }
    CParamViewerConfig none;
    EXPECT_EQ(none.GetPositionsCount(), -1);
    EXPECT_EQ(none.GetNaturalPositionsCount(), -1);
}

TEST(ParamViewerConfigTest, BooleanHasTwoPositionsAndHalfWayMapsToTheMaximum)
{
    CParamInfo info(kParamTypeBoolean, 0, 1);
    CParamViewerConfig config(&info);
    EXPECT_EQ(config.GetPositionsCount(), 2);
    EXPECT_EQ(config.ValueToPosition(0, true), 0);
    EXPECT_EQ(config.ValueToPosition(1, true), 1);
    const std::pair<double, double> cases[] = {{0, 0}, {0.2, 0}, {0.49, 0}, {0.5, 1}, {0.51, 1}, {1, 1}};
    for (auto [position, value] : cases)
        EXPECT_EQ(config.PositionToValue(position), value) << "position " << position;
}

TEST(ParamViewerConfigTest, DiscreteCountsAreCappedAndQuantise)
{
    CParamInfo info(kParamTypeInteger, 0, 10);
    CParamViewerConfig config(&info);
    ASSERT_EQ(config.GetPositionsCount(), 11);
    EXPECT_EQ(config.ValueToPosition(3, true), 0.3);
    EXPECT_EQ(config.PositionToValue(0.34), 3);
    EXPECT_EQ(config.PositionToValue(0.36), 4);

    config.SetPositionsCount(20);
    EXPECT_EQ(config.GetPositionsCount(), 11) << "capped at the natural count";
    config.SetPositionsCount(-4);
    EXPECT_EQ(config.GetPositionsCount(), 11) << "a negative count takes the natural one";

    config.SetPositionsCount(5);
    EXPECT_EQ(config.GetPositionsCount(), 5);
    const std::pair<double, double> quarters[] = {{0, 0}, {1, 0}, {2, 0.25}, {3, 0.25}, {4, 0.5}, {9, 1}, {10, 1}};
    for (auto [value, position] : quarters)
        EXPECT_EQ(config.ValueToPosition(value, true), position) << "value " << value;
    EXPECT_EQ(config.PositionToValue(0.3), 3) << "2.5 rounds away from zero";
    EXPECT_EQ(config.PositionToValue(0.6), 5);

    config.SetPositionsCount(0);
    EXPECT_EQ(config.GetPositionsCount(), 1) << "0 stores 1";
    EXPECT_EQ(config.GetZoomedPositionsCount(), 1);
    for (double value : {0.0, 4.0, 10.0, 50.0})
        EXPECT_EQ(config.ValueToPosition(value, false), 0) << "one position, at 0";
    for (double position : {0.0, 0.5, 1.0})
        EXPECT_EQ(config.PositionToValue(position), 0) << "the single position is the minimum";
    config.SetReverse(true);
    EXPECT_EQ(config.PositionToValue(1.0), 0) << "reversed too";
    EXPECT_EQ(config.ValueToPosition(10, false), 0);
}

TEST(ParamViewerConfigTest, ContinuousKeepsAnyCount)
{
    CParamInfo info(kParamTypeContinuous, 0, 1);
    CParamViewerConfig config(&info);
    for (int count : {128, 3, 2, 100000}) {
        config.SetPositionsCount(count);
        EXPECT_EQ(config.GetPositionsCount(), count);
    }
    config.SetPositionsCount(3);
    EXPECT_EQ(config.ValueToPosition(0.3, true), 0.5);
    EXPECT_EQ(config.PositionToValue(0.2), 0);
    config.SetPositionsCount(-7);
    EXPECT_EQ(config.GetPositionsCount(), -1);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(0.3, true), 0.3);
}

TEST(ParamViewerConfigTest, RangeChangesRestoreOnlyTheNaturalCountOfDiscreteParameters)
{
    CParamInfo integer(kParamTypeInteger, 0, 10);
    CParamViewerConfig discrete(&integer);
    discrete.SetPositionsCount(5);
    integer.SetMax(20);
    EXPECT_EQ(discrete.GetPositionsCount(), 21);
    EXPECT_EQ(discrete.ValueToPosition(10, true), 0.5) << "the range cache follows";

    CParamInfo continuous(kParamTypeContinuous, 0, 1);
    CParamViewerConfig skin(&continuous);
    skin.SetPositionsCount(64);
    continuous.SetMax(2);
    EXPECT_EQ(skin.GetPositionsCount(), 64);

    // A continuous parameter that becomes an integer one takes its count.
    continuous.SetType(kParamTypeInteger);
    EXPECT_EQ(skin.GetPositionsCount(), 3);
}

TEST(ParamViewerConfigTest, ZoomIsCentredOnTheOffset)
{
    CParamInfo info(kParamTypeContinuous, 0, 10);
    CParamViewerConfig config(&info);
    config.SetZoom(0.5);
    EXPECT_EQ(config.GetZoom(), 1.0);
    config.SetZoom(kNaN);
    EXPECT_EQ(config.GetZoom(), 1.0) << "never below 1";

    config.SetZoom(2);
    config.SetOffset(0.5);
    EXPECT_EQ(config.ValueToPosition(5, false), 0.5) << "the offset stays in place";
    EXPECT_EQ(config.ValueToPosition(0, false), -0.5);
    EXPECT_EQ(config.ValueToPosition(10, false), 1.5);
    EXPECT_EQ(config.ValueToPosition(0, true), 0);
    EXPECT_EQ(config.ValueToPosition(10, true), 1);
    EXPECT_EQ(config.PositionToValue(0), 2.5);
    EXPECT_EQ(config.PositionToValue(1), 7.5);
    EXPECT_EQ(config.GetMinPosition(false), -0.5);
    EXPECT_EQ(config.GetMaxPosition(true), 1);

    config.SetOffset(2); // unclamped
    EXPECT_EQ(config.GetOffset(), 2);
    EXPECT_EQ(config.ValueToPosition(10, false), 0);
}

TEST(ParamViewerConfigTest, PositionsZoomMultipliesTheCount)
{
    CParamInfo info(kParamTypeContinuous, 0, 1);
    CParamViewerConfig config(&info);
    config.SetPositionsCount(128);
    config.SetZoom(5);
    EXPECT_EQ(config.GetZoomedPositionsCount(), 128) << "not enabled";
    config.EnablePositionsZoom(true);
    EXPECT_EQ(config.GetZoomedPositionsCount(), 5 * 127 + 1) << "base factor 1: the whole zoom";
    config.SetPositionsZoomBaseFactor(2);
    EXPECT_EQ(config.GetZoomedPositionsCount(), 509) << "2^floor(log2 5) = 4";
    EXPECT_DOUBLE_EQ(config.GetVisiblePositionsCount(), 4.0 * 127 / 5 + 1);
    config.SetMaxPositionsZoom(2);
    EXPECT_EQ(config.GetZoomedPositionsCount(), 255);
    config.SetMaxPositionsZoom(-1);
    config.SetPositionsZoomBaseFactor(10);
    config.SetZoom(1000);
    EXPECT_EQ(config.GetPositionsZoomFactor(), 1000) << "an exact power is not rounded down";
    config.SetZoom(1e300);
    config.SetPositionsZoomBaseFactor(1);
    EXPECT_EQ(config.GetZoomedPositionsCount(), std::numeric_limits<int>::max()) << "saturates";
}

TEST(ParamViewerConfigTest, ReversedRunsFromMaximumToMinimum)
{
    CParamInfo info(kParamTypeContinuous, 0, 10, 2.5);
    CParamViewerConfig config(&info);
    config.SetReverse(true);
    EXPECT_TRUE(config.IsReversed());
    EXPECT_EQ(config.ValueToPosition(0, true), 1);
    EXPECT_EQ(config.ValueToPosition(2.5, true), 0.75);
    EXPECT_EQ(config.GetDefaultPosition(true), 0.75);
    EXPECT_EQ(config.PositionToValue(0.25), 7.5);
    EXPECT_EQ(config.GetMinPosition(true), 0) << "still the lower position";
    EXPECT_EQ(config.GetMaxPosition(true), 1);
}

TEST(ParamViewerConfigTest, ResponseCurvesShapeTheMapping)
{
    CParamInfo info(kParamTypeContinuous, 0, 100);
    CParamViewerConfig config(&info);
    config.SetResponseCurve(8); // "square"
    EXPECT_DOUBLE_EQ(config.ValueToPosition(25, true), 0.5);
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), 25);
    for (int linear : {3, 6, 9, 13, -1}) {
        config.SetResponseCurve(linear);
        EXPECT_DOUBLE_EQ(config.ValueToPosition(25, true), 0.25) << "code " << linear;
    }
    config.SetResponseCurveFunctions(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(25, true), 0.25) << "no pair: the straight line";
}

TEST(ParamViewerConfigTest, LogScaleNeedsAStrictlyPositiveRange)
{
    CParamInfo hertz(kParamTypeContinuous, 20, 20000);
    CParamViewerConfig config(&hertz);
    config.SetLogScale(true);
    const double middle = std::sqrt(20.0 * 20000.0);
    EXPECT_NEAR(config.ValueToPosition(middle, true), 0.5, 1e-12);
    EXPECT_NEAR(config.PositionToValue(0.5), middle, 1e-9);
    EXPECT_NEAR(config.PositionToValue(1), 20000, 1e-9);
    EXPECT_EQ(config.ValueToPosition(0, true), 0) << "at or below 0: below the range";
    EXPECT_EQ(config.ValueToPosition(-5, true), 0);

    // Ranges that a logarithm cannot map fall back to the straight line.
    const std::pair<double, double> ranges[] = {{0, 10}, {-10, 10}, {-20, -2}, {5, 5}};
    for (auto [min, max] : ranges) {
        hertz.SetMin(min);
        hertz.SetMax(max);
        const double mid = (min + max) / 2;
        EXPECT_TRUE(std::isfinite(config.ValueToPosition(mid, false))) << min << ".." << max;
        if (min != max) {
            EXPECT_DOUBLE_EQ(config.ValueToPosition(mid, false), 0.5) << min << ".." << max;
            EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), mid) << min << ".." << max;
        }
    }
}

TEST(ParamViewerConfigTest, TheParameterCurveIsUsedUnlessSwitchedOff)
{
    CParamInfo info(kParamTypeContinuous, 0, 100);
    info.SetPositionMapper(new CSquareMapper, true);
    CParamViewerConfig config(&info);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(50, true), 0.25);
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.25), 50);
    config.SetUseParameterCurve(false);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(50, true), 0.5);
}

TEST(ParamViewerConfigTest, EverySettingRaisesItsEventsOnlyOnChange)
{
    CParamInfo info(kParamTypeContinuous, 0, 1);
    CParamViewerConfig config;
    CEventRecorder events;
    events.Watch(config.GetChangedEvent(), "changed");
    events.Watch(config.GetReverseChangedEvent(), "reverse");
    events.Watch(config.GetZoomChangedEvent(), "zoom");
    events.Watch(config.GetOffsetChangedEvent(), "offset");
    events.Watch(config.GetParamInfoChangedEvent(), "connected");

    config.SetParamInfo(&info);
    EXPECT_EQ(events.Take(), (Events{"changed", "connected"}));
    info.SetMax(2);
    EXPECT_EQ(events.Take(), (Events{"changed"}));
    config.SetReverse(true);
    EXPECT_EQ(events.Take(), (Events{"reverse", "changed"}));
    config.SetZoom(3);
    EXPECT_EQ(events.Take(), (Events{"zoom", "changed"}));
    config.SetOffset(0.25);
    EXPECT_EQ(events.Take(), (Events{"offset", "changed"}));
    config.SetLogScale(true);
    config.SetUseParameterCurve(false);
    config.EnablePositionsZoom(true);
    config.SetPositionsZoomBaseFactor(2);
    config.SetMaxPositionsZoom(4);
    config.SetPositionsCount(16);
    config.SetResponseCurve(6);
    EXPECT_EQ(events.Take(), Events(7, "changed"));

    config.SetReverse(true);
    config.SetZoom(3);
    config.SetZoom(0.2); // stores 1
    config.SetZoom(1);
    config.SetOffset(0.25);
    config.SetLogScale(true);
    config.SetUseParameterCurve(false);
    config.EnablePositionsZoom(true);
    config.SetPositionsZoomBaseFactor(2);
    config.SetMaxPositionsZoom(4);
    config.SetPositionsCount(16);
    EXPECT_EQ(events.Take(), (Events{"zoom", "changed"})) << "only the zoom changed";
    config.SetResponseCurve(6);
    EXPECT_EQ(events.Take(), (Events{"changed"})) << "curves are set without comparing";

    config.Disconnect();
    info.SetMax(4);
    config.SetParamInfo(nullptr);
    EXPECT_TRUE(events.Take().empty()) << "no longer following; null raises nothing";

    // Set to no description while following one: nothing is raised and the
    // range of the last stays.
    config.SetParamInfo(&info);
    events.Take();
    const double at = config.ValueToPosition(1.5, false);
    config.SetParamInfo(nullptr);
    EXPECT_TRUE(events.Take().empty()) << "no description raises no connection";
    EXPECT_DOUBLE_EQ(config.ValueToPosition(1.5, false), at) << "the range cache is kept";
    info.SetMax(8);
    EXPECT_TRUE(events.Take().empty()) << "the old description is no longer followed";
}

TEST(ParamViewerConfigTest, WithoutDescriptionTheLastRangeStays)
{
    CParamViewerConfig none;
    EXPECT_EQ(none.PositionToValue(0.7), 0);
    EXPECT_EQ(none.GetDefaultPosition(true), 0);
    EXPECT_EQ(none.GetMinPosition(true), 0);
    EXPECT_EQ(none.GetMaxPosition(true), 0);
    EXPECT_EQ(none.ValueToPosition(5, false), 0) << "an empty range";

    auto info = std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 10, 5);
    CParamViewerConfig config(info.get());
    config.Disconnect();
    info.reset(); // gone: the configuration must not touch it
    EXPECT_EQ(config.GetParamInfo(), nullptr);
    EXPECT_EQ(config.ValueToPosition(5, true), 0.5) << "the range cache keeps the last range";
    EXPECT_EQ(config.PositionToValue(0.5), 0);
}

} // namespace
