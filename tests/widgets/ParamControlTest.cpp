// Param viewers and controls: the position that follows the parameter,
// writes through the mapping, captures around gestures, the enable flag and
// fine mode.
#include "widgets/controls/CParamControl.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Velk::DataModel::Objects;
using Velk::DataModel::Controls::CParamControl;
using Velk::DataModel::Controls::CParamViewer;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;
using VelkWidgetsTest::MakeParam;

namespace {

TEST(ParamControlTest, ThePositionFollowsTheValueWithinZeroToOne)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 0, 2.5, false);
    CParamViewer viewer(param.get());
    CEventRecorder events;
    events.Watch(viewer.GetPositionChangedEvent(), "moved");
    EXPECT_EQ(viewer.GetPosition(), 0.25);
    EXPECT_FALSE(viewer.IsValueOutOfRange());
    EXPECT_TRUE(viewer.IsPositionInRange());

    param->SetValue(12);
    EXPECT_EQ(viewer.GetPosition(), 1) << "clamped";
    EXPECT_TRUE(viewer.IsValueOutOfRange());
    EXPECT_FALSE(viewer.IsPositionInRange());
    param->SetValue(15);
    EXPECT_EQ(events.Take(), Events{"moved"}) << "the clamped position did not move again";
    param->SetValue(-1);
    EXPECT_EQ(viewer.GetPosition(), 0);
    EXPECT_TRUE(viewer.IsValueOutOfRange());

    param->SetValue(5);
    events.Take();
    viewer.SetZoom(2);
    EXPECT_EQ(viewer.GetPosition(), 1) << "zoom 2 around offset 0 shows 0..5";
    EXPECT_EQ(events.Take(), Events{"moved"});
    param->SetValue(7);
    EXPECT_FALSE(viewer.IsPositionInRange()) << "outside the zoomed window";
    EXPECT_FALSE(viewer.IsValueOutOfRange());
}

TEST(ParamControlTest, ConnectingFollowsOnlyTheNewParameter)
{
    auto first = MakeParam(kParamTypeContinuous, 0, 1, 0, 0.5);
    auto second = MakeParam(kParamTypeInteger, 0, 4, 0, 1);
    CParamViewer viewer;
    EXPECT_FALSE(viewer.IsPositionInRange()) << "no parameter";
    EXPECT_FALSE(viewer.IsValueOutOfRange());
    viewer.Update(); // nothing to follow
    viewer.Connect(first.get());
    EXPECT_EQ(viewer.GetPosition(), 0.5);
    viewer.Connect(second.get());
    EXPECT_EQ(viewer.GetPositionsCount(), 5) << "the new description's natural count";
    EXPECT_EQ(viewer.GetPosition(), 0.25);
    first->SetValue(1);
    EXPECT_EQ(viewer.GetPosition(), 0.25) << "the old parameter is no longer followed";
    first->GetWritableInfo().SetMax(5);
    EXPECT_EQ(viewer.GetPositionsCount(), 5);
    viewer.Disconnect();
    second->SetValue(4);
    EXPECT_EQ(viewer.GetPosition(), 0.25);
    EXPECT_EQ(viewer.GetParam(), nullptr);
}

TEST(ParamControlTest, AControlTellsEachChangeOfItsParameterOnly)
{
    // What was opened over a control's parameter follows it through this
    // event, to another parameter or to none.
    auto first = MakeParam(kParamTypeContinuous, 0, 1, 0, 0.5);
    auto second = MakeParam(kParamTypeContinuous, 0, 1, 0, 0.5);
    CParamControl control(first.get());
    CEventRecorder events;
    events.Watch(control.GetParamConnectionEvent(), "param");
    events.Watch(control.GetParamInfoChangedEvent(), "info");
    control.Connect(first.get());
    EXPECT_EQ(events.Take(), Events{"info"}) << "the same parameter is no change of it";
    control.Connect(second.get());
    EXPECT_EQ(events.Take(), (Events{"info", "param"}));
    EXPECT_EQ(control.GetWritableParam(), second.get());
    control.Disconnect();
    EXPECT_EQ(events.Take(), Events{"param"}) << "no description raises no connection";
    EXPECT_EQ(control.GetWritableParam(), nullptr);
    control.Disconnect();
    control.Connect(nullptr);
    EXPECT_TRUE(events.Take().empty());
    control.Connect(first.get());
    EXPECT_EQ(events.Take(), (Events{"info", "param"}));
}

TEST(ParamControlTest, CapturesBracketGesturesOnce)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 1, 0.5, 0.5);
    CParamControl control(param.get());
    CEventRecorder events;
    events.Watch(control.GetBeginCaptureEventProvider(), "begin");
    events.Watch(control.GetEndCaptureEventProvider(), "end");
    events.Watch(param->GetBeginCaptureEventProvider(), "param begin");
    events.Watch(param->GetEndCaptureEventProvider(), "param end");
    events.Watch(param->GetValueChangedEventProvider(), "value");

    control.EndCapture();
    EXPECT_TRUE(events.Take().empty()) << "no capture to end";
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_TRUE(control.GetParamCaptureState().IsCaptured()) << "mirrors the parameter";
    control.SetPosition(0.75);
    control.SetPosition(0.8);
    control.EndCapture();
    control.EndCapture();
    EXPECT_EQ(events.Take(), (Events{"begin", "param begin", "value", "value", "param end", "end"}));
    EXPECT_FALSE(control.GetParamCaptureState().IsCaptured());

    // The parameter's captures by anyone else show in the capture state only.
    param->BeginCapture();
    EXPECT_TRUE(control.GetParamCaptureState().IsCaptured());
    EXPECT_FALSE(control.IsCaptured());
    param->EndCapture();
    EXPECT_FALSE(control.GetParamCaptureState().IsCaptured());
}

TEST(ParamControlTest, WritesGoThroughTheMappingAndIgnoreNonFiniteInput)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 3.3, 5);
    CParamControl control(param.get());
    control.SetPosition(1.7);
    EXPECT_EQ(param->GetValue(), 10) << "limited to position 1";
    control.SetPosition(-2);
    EXPECT_EQ(param->GetValue(), 0);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        control.SetPosition(bad);
        EXPECT_EQ(param->GetValue(), 0) << "NaN never reaches the parameter";
    }

    control.SetPositionsCount(5);
    control.SetPosition(0.3);
    EXPECT_EQ(param->GetValue(), 2.5) << "quantised to quarters";
    control.ResetToDefault();
    EXPECT_EQ(param->GetValue(), 3.3) << "the default as it is, not quantised";

    control.Enable(false);
    control.SetPosition(1);
    control.ResetToDefault();
    control.BeginCapture();
    EXPECT_EQ(param->GetValue(), 3.3) << "a disabled control ignores writes";
    EXPECT_TRUE(param->IsCaptured()) << "but still captures";
    control.EndCapture();
    EXPECT_FALSE(param->IsCaptured());

    control.Enable(true);
    control.Disconnect();
    control.SetPosition(1);
    control.ResetToDefault();
    EXPECT_EQ(param->GetValue(), 3.3) << "disconnected";
    EXPECT_EQ(control.GetWritableParam(), nullptr);
    control.Connect(param.get());
    control.SetPosition(1);
    EXPECT_EQ(param->GetValue(), 10);
}

TEST(ParamControlTest, FineModeMultipliesThePositions)
{
    auto continuous = MakeParam(kParamTypeContinuous, 0, 1);
    CParamControl control(continuous.get());
    control.SetPositionsCount(128);
    control.SetFineMode(true);
    EXPECT_TRUE(control.IsFineMode());
    EXPECT_EQ(control.GetPositionsCount(), 1271);
    control.SetFineRatio(4);
    EXPECT_EQ(control.GetPositionsCount(), 127 * 4 + 1) << "recomputed with the new ratio";
    control.SetFineMode(false);
    EXPECT_EQ(control.GetPositionsCount(), 128);

    control.SetFineRatio(0);
    EXPECT_EQ(control.GetFineRatio(), 1);
    control.SetFineRatio(-5);
    EXPECT_EQ(control.GetFineRatio(), 1);

    CParamControl unlimited(continuous.get());
    unlimited.SetFineMode(true);
    EXPECT_TRUE(unlimited.IsFineMode());
    EXPECT_EQ(unlimited.GetPositionsCount(), -1) << "continuous display stays continuous";

    auto integer = MakeParam(kParamTypeInteger, 0, 10);
    CParamControl discrete(integer.get());
    discrete.SetFineMode(true);
    EXPECT_FALSE(discrete.IsFineMode()) << "refused: already at the natural count";
    EXPECT_EQ(discrete.GetPositionsCount(), 11);
    discrete.SetPositionsCount(1);
    discrete.SetFineMode(true);
    EXPECT_TRUE(discrete.IsFineMode()) << "one position stays one";
    EXPECT_EQ(discrete.GetPageStepRatio(), 5.0);
}

} // namespace
