#include "datamodel/derived/CCaptureCurveValueParam.h"
#include "datamodel/derived/CCurveFromParamOverTime.h"
#include "datamodel/derived/CParamTextEnumValueBuilderString.h"

#include "core/system/CManualPerformanceClock.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::CCounter;
using VelkLinkTest::CManualTimerProvider;
using VelkLinkTest::MakeParam;

namespace {

std::string TextOf(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

} // namespace

TEST(DerivedBuilder, BuildsNamesAndRangeAndFollowsMinimum)
{
    CParamInfo target(1, 1.0, 1.0, 1.0, "Mode");
    CParamTextEnumValueBuilderString builder(&target);
    builder.SetValue("Low;Mid;High");
    EXPECT_EQ(target.GetMax(), 3.0);
    EXPECT_EQ(TextOf(target, 1.0), "Low");
    EXPECT_EQ(TextOf(target, 3.0), "High");
    target.SetMin(0.0);
    EXPECT_EQ(TextOf(target, 0.0), "Low");
    EXPECT_EQ(target.GetMax(), 3.0);
}

TEST(DerivedBuilder, EmptyTextReinstallsFallbackAndKeepsMaximum)
{
    CParamInfo target(1, 0.0, 0.0, 0.0, "Mode");
    CParamTextEnumValueBuilderString builder(&target, new CParamValueToText("%.0f"));
    EXPECT_EQ(TextOf(target, 2.0), "2");
    builder.SetValue("A;B");
    EXPECT_EQ(target.GetMax(), 1.0);
    EXPECT_EQ(TextOf(target, 1.0), "B");
    builder.SetValue("");
    EXPECT_EQ(target.GetMax(), 1.0);
    EXPECT_EQ(TextOf(target, 1.0), "1");
}

TEST(DerivedBuilder, TargetKeepsWorkingConverterAfterBuilderIsGone)
{
    CParamInfo target(1, 0.0, 0.0, 0.0, "Mode");
    {
        CParamTextEnumValueBuilderString builder(&target, new CParamValueToText("%.0f"));
        builder.SetValue("On;Off");
    }
    // The target's converter is its own copy.
    EXPECT_EQ(TextOf(target, 1.0), "Off");
}

TEST(DerivedValueParam, EvaluatesCurveAtInputOrReadsDefault)
{
    CCaptureCurve curve; // identity
    auto x = MakeParam(0.0, 1.0, 0.25);
    CCaptureCurveValueParam value(&curve, x.get());
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.25);
    CCounter changes;
    value.GetValueChangedEventProvider().AddListener(&changes);
    x->SetValue(0.5);
    EXPECT_EQ(changes.count, 1);
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.5);
    value.SetCurve(nullptr);
    EXPECT_DOUBLE_EQ(value.GetValue(), value.GetInfo().GetDefault());
    value.GetValueChangedEventProvider().RemoveListener(&changes);
}

TEST(DerivedValueParam, CapturesOfInputsMergeIntoOne)
{
    CCaptureCurve curve;
    auto x = MakeParam(0.0, 1.0, 0.25);
    CCaptureCurveValueParam value(&curve, x.get());
    CCounter begins;
    CCounter ends;
    value.GetBeginCaptureEventProvider().AddListener(&begins);
    value.GetEndCaptureEventProvider().AddListener(&ends);
    x->BeginCapture();
    curve.BeginCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(value.IsCaptured());
    x->EndCapture();
    EXPECT_EQ(ends.count, 0);
    curve.EndCapture();
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(value.IsCaptured());
    value.GetBeginCaptureEventProvider().RemoveListener(&begins);
    value.GetEndCaptureEventProvider().RemoveListener(&ends);
}

namespace {

struct RecorderFixture : ::testing::Test
{
    void Period(double ms)
    {
        clock.AdvanceMilliseconds(ms);
        timer.Tick();
    }

    Velk::System::CManualPerformanceClock clock;
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParam> input = MakeParam(0.0, 10.0, 1.0, "Level");
};

} // namespace

TEST_F(RecorderFixture, PointCountFollowsWindowAndPeriod)
{
    CCurveFromParamOverTime recorder(input.get(), timer, &clock);
    EXPECT_EQ(recorder.GetCurve().GetTableLength(), 256);
    EXPECT_EQ(recorder.GetRefreshTime(), 50);
    EXPECT_DOUBLE_EQ(recorder.GetInfo().GetXInfo()->GetMin(), -10.0);
    EXPECT_STREQ(recorder.GetInfo().GetXInfo()->GetUnit(), "s");
    EXPECT_EQ(recorder.GetInfo().GetYInfo()->GetMax(), 10.0);
    recorder.SetWindow(5000);
    EXPECT_EQ(recorder.GetCurve().GetTableLength(), 128);
    recorder.SetRefreshTime(0);
    ASSERT_EQ(timer.timers.size(), 1u);
    EXPECT_EQ(timer.timers[0].period, 0);
    EXPECT_EQ(recorder.GetRefreshTime(), 1);
    EXPECT_EQ(recorder.GetCurve().GetTableLength(), 8192);
}

TEST_F(RecorderFixture, SamplesOverTimeAndPausedAddsNothing)
{
    CCurveFromParamOverTime recorder(input.get(), timer, &clock);
    CCounter changes;
    recorder.GetValueChangedEventProvider().AddListener(&changes);
    for (int i = 0; i < 4; ++i) {
        input->SetValue(i);
        Period(50.0);
    }
    EXPECT_EQ(recorder.GetCurve().GetPointsCount(), 4);
    EXPECT_EQ(changes.count, 4);
    EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(0.0), 3.0);
    recorder.SetPaused(true);
    Period(50.0);
    EXPECT_EQ(recorder.GetCurve().GetPointsCount(), 4);
    recorder.SetPaused(false);
    Period(50.0);
    EXPECT_EQ(recorder.GetCurve().GetPointsCount(), 5);
    recorder.GetValueChangedEventProvider().RemoveListener(&changes);
    EXPECT_FALSE(recorder.IsCaptured());
}

TEST_F(RecorderFixture, SurfaceRecorderKeepsCurves)
{
    CCaptureCurve curve;
    {
        CCaptureSurfaceFromCurveOverTime recorder(&curve, timer, &clock);
        EXPECT_EQ(recorder.GetRefreshTime(), 100);
        EXPECT_EQ(recorder.GetSurface().GetTableLength(), 128);
        Period(100.0);
        Period(100.0);
        EXPECT_EQ(recorder.GetSurface().GetPointsCount(), 2);
        recorder.Disconnect();
        Period(100.0);
        EXPECT_EQ(recorder.GetSurface().GetPointsCount(), 2);
    }
    EXPECT_TRUE(timer.timers.empty());
}

TEST(DerivedValueParam, SurfaceNeedsAllInputs)
{
    CCaptureSurface surface(new Velk::Math::CConstantBinaryFunction(3.0));
    CParamInfo z(kParamTypeContinuous, 0.0, 5.0, 1.5, "z");
    surface.GetWritableInfo().SetZInfo(&z);
    auto x = MakeParam(0.0, 1.0, 0.25);
    auto y = MakeParam(0.0, 1.0, 0.5);
    CCaptureSurfaceValueParam value(&surface, x.get(), nullptr);
    EXPECT_STREQ(value.GetInfo().GetName(), "z");
    EXPECT_DOUBLE_EQ(value.GetValue(), 1.5);
    value.SetYInput(y.get());
    EXPECT_DOUBLE_EQ(value.GetValue(), 3.0);
    CCounter begins;
    value.GetBeginCaptureEventProvider().AddListener(&begins);
    y->BeginCapture();
    x->BeginCapture();
    EXPECT_EQ(begins.count, 1);
    value.Disconnect();
    EXPECT_DOUBLE_EQ(value.GetValue(), 1.5);
    value.GetBeginCaptureEventProvider().RemoveListener(&begins);
}

TEST(DerivedBuilder, CaseSensitivityReachesTheTargetsConverter)
{
    CParamInfo target(1, 0.0, 0.0, 0.0, "Mode");
    CParamTextEnumValueBuilderString builder(&target);
    builder.SetValue("Off;On");
    double value = -1.0;
    EXPECT_TRUE(target.GetValueToText()->TextToValue("on", &value));
    EXPECT_EQ(value, 1.0);
    builder.SetCaseSensitive(true);
    EXPECT_TRUE(builder.IsCaseSensitive());
    EXPECT_FALSE(target.GetValueToText()->TextToValue("on", &value));
    EXPECT_TRUE(target.GetValueToText()->TextToValue("On", &value));
}
