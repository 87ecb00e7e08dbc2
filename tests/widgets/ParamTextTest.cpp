// Param text viewer and control: the number format chosen at construction,
// rendering through the template, typed text parsed into the parameter, and
// captures.
#include "widgets/controls/CParamTextControl.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::DataModel::Objects;
using Velk::DataModel::Controls::CParamTextControl;
using Velk::DataModel::Controls::CParamTextViewer;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;
using VelkWidgetsTest::MakeParam;

namespace {

const char* FormatOf(CParamTextViewer& viewer)
{
    return viewer.GetTextConverter().m_converter.GetFormat();
}

TEST(ParamTextTest, WholeNumbersOnlyForDiscreteParametersGivenAtConstruction)
{
    const std::pair<int, const char*> cases[] = {{kParamTypeBoolean, "%.0f"},
                                                 {kParamTypeInteger, "%.0f"},
                                                 {kParamTypeTwoState, "%.0f"},
                                                 {kParamTypeContinuous, "%.1f"}};
    for (auto [type, format] : cases) {
        auto param = MakeParam(type, 0, 10, 0, 1);
        CParamTextViewer given(param.get());
        EXPECT_STREQ(FormatOf(given), format) << "type " << type;
        CParamTextViewer later;
        later.Connect(param.get());
        EXPECT_STREQ(FormatOf(later), "%.1f") << "connected later, type " << type;
        later.GetTextConverter().SetTemplate("{value}");
        EXPECT_STREQ(later.GetValue(), "1.0");
    }
    auto integer = MakeParam(kParamTypeInteger, 0, 10, 0, 3);
    CParamTextViewer viewer(integer.get());
    viewer.GetTextConverter().SetTemplate("{value} of {max}");
    EXPECT_STREQ(viewer.GetValue(), "3 of 10");
}

TEST(ParamTextTest, TheTextFollowsValueDescriptionAndTemplate)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 0, 2.5);
    CParamTextViewer viewer;
    EXPECT_STREQ(viewer.GetValue(), "") << "never null";
    CEventRecorder events;
    events.Watch(viewer.GetValueChangedEventProvider(), "text");
    viewer.Connect(param.get());
    EXPECT_STREQ(viewer.GetValue(), "2.50") << "the parameter's own text";
    EXPECT_EQ(events.Take(), Events{"text"});

    param->GetWritableInfo().SetUnit("Hz");
    EXPECT_STREQ(viewer.GetValue(), "2.50 Hz");
    viewer.GetTextConverter().SetTemplate("{value}");
    EXPECT_STREQ(viewer.GetValue(), "2.5");
    EXPECT_EQ(events.Take(), (Events{"text", "text"}));

    param->SetValue(2.52);
    viewer.Update();
    EXPECT_TRUE(events.Take().empty()) << "the same text is not raised again";
    param->SetValue(3);
    EXPECT_STREQ(viewer.GetValue(), "3.0");
    EXPECT_EQ(events.Take(), Events{"text"});

    EXPECT_EQ(viewer.GetParamInfo(), &param->GetInfo());
    EXPECT_STREQ(viewer.GetTextOfValue(7.25).GetString(), "7.25 Hz") << "a value the parameter does not hold";

    viewer.Disconnect();
    EXPECT_EQ(viewer.GetParamInfo(), nullptr);
    EXPECT_STREQ(viewer.GetTextOfValue(1).GetString(), "");
    param->SetValue(4);
    param->GetWritableInfo().SetUnit("dB");
    EXPECT_STREQ(viewer.GetValue(), "3.0") << "no longer following";
    EXPECT_TRUE(viewer.UpdateText());
    EXPECT_TRUE(events.Take().empty());
}

TEST(ParamTextTest, TypedTextIsParsedAndShownAsTheParameterHoldsIt)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 0, 2.5);
    CParamTextControl control(param.get());
    CEventRecorder events;
    events.Watch(control.GetValueChangedEventProvider(), "text");

    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
        Events raised;
    } cases[] = {
        {"7.25", 7.25, "7.25", {"text"}},       // the typed text is the rendering
        {"7.250", 7.25, "7.25", {"text", "text"}}, // shown as typed, then as held
        {"99", 10, "10.00", {"text", "text"}},  // clamped to the range
        {"abc", 10, "10.00", {"text", "text"}}, // not a number: nothing written
        {nullptr, 10, "10.00", {"text", "text"}},
    };
    for (const Case& c : cases) {
        control.SetValue(c.typed);
        EXPECT_EQ(param->GetValue(), c.value) << (c.typed ? c.typed : "null");
        EXPECT_STREQ(control.GetValue(), c.shown) << (c.typed ? c.typed : "null");
        EXPECT_EQ(events.Take(), c.raised) << (c.typed ? c.typed : "null");
    }

    control.Disconnect();
    EXPECT_EQ(control.GetWritableParam(), nullptr);
    control.SetValue("1");
    EXPECT_EQ(param->GetValue(), 10) << "writes to no parameter";
    EXPECT_STREQ(control.GetValue(), "1") << "shows the typed text until the next rendering";
}

TEST(ParamTextTest, CapturesAreForwardedOnce)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10);
    CParamTextControl control(param.get());
    CEventRecorder events;
    events.Watch(control.GetBeginCaptureEventProvider(), "begin");
    events.Watch(control.GetEndCaptureEventProvider(), "end");
    events.Watch(param->GetBeginCaptureEventProvider(), "param begin");
    events.Watch(param->GetEndCaptureEventProvider(), "param end");
    control.EndCapture();
    EXPECT_TRUE(events.Take().empty());
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(events.Take(), (Events{"begin", "param begin", "param end", "end"}));
    EXPECT_FALSE(control.IsCaptured());
}

} // namespace
