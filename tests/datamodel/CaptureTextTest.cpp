#include "datamodel/capture/CCapture.h"
#include "datamodel/capture/CCaptureText.h"
#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"

#include "tests/datamodel/CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using VelkCaptureTest::CCountingCommand;

TEST(CaptureStateTest, BeginTwiceNotifiesOnceAndEndWithoutBeginNobody)
{
    Velk::Core::CCapture capture;
    CCountingCommand begins, ends, changes;
    capture.GetBeginCaptureEventProvider().AddListener(&begins);
    capture.GetEndCaptureEventProvider().AddListener(&ends);
    capture.GetChangeEventProvider().AddListener(&changes);

    capture.EndCapture();
    capture.BeginCapture();
    capture.BeginCapture();
    EXPECT_TRUE(capture.IsCaptured());
    capture.EndCapture();
    EXPECT_FALSE(capture.IsCaptured());
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(changes.count, 0);

    capture.GetBeginCaptureEventProvider().RemoveListener(&begins);
    capture.GetEndCaptureEventProvider().RemoveListener(&ends);
    capture.GetChangeEventProvider().RemoveListener(&changes);
}

TEST(CaptureTextTest, NeverNullAndEverySetNotifies)
{
    Velk::DataModel::CCaptureText text(nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    CCountingCommand changes, begins;
    text.GetValueChangedEventProvider().AddListener(&changes);
    text.GetBeginCaptureEventProvider().AddListener(&begins);

    text.SetValue("hello");
    text.SetValue("hello");
    text.SetValue(text.GetValue());
    EXPECT_STREQ(text.GetValue(), "hello");
    text.SetValue(nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    EXPECT_EQ(changes.count, 4);

    text.BeginCapture();
    text.BeginCapture();
    EXPECT_EQ(begins.count, 1);

    text.GetValueChangedEventProvider().RemoveListener(&changes);
    text.GetBeginCaptureEventProvider().RemoveListener(&begins);
}

TEST(CaptureValueTextTest, ParamTextIsConverterTextAndUnit)
{
    using namespace Velk::DataModel;
    Objects::CParamInfo info(Objects::kParamTypeContinuous, -20, 10, 0, "Gain", "dB", nullptr,
                             new Objects::CParamValueToText("%.1f"));
    std::unique_ptr<char[]> text(ParamValueAsText(info, -6));
    EXPECT_STREQ(text.get(), "-6.0 dB");
    info.SetUnit(nullptr);
    text.reset(ParamValueAsText(info, -6));
    EXPECT_STREQ(text.get(), "-6.0");

    text.reset(ObjectNameAsText(info));
    EXPECT_STREQ(text.get(), "Gain");
    EXPECT_EQ(StringValueAsText(nullptr), nullptr);
    text.reset(StringValueAsText(""));
    ASSERT_NE(text.get(), nullptr);
    EXPECT_STREQ(text.get(), "");
}
