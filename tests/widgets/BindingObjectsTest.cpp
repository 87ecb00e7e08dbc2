// The string, action, curve and surface binding objects: connection events,
// writes and captures passed on, and the axis configurations of graphs.
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "widgets/controls/CActionControl.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/controls/CStringControl.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::DataModel::Objects;
using namespace Velk::DataModel::Controls;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;

namespace {

TEST(BindingObjectsTest, StringViewersRaiseOnlyRealTextChanges)
{
    CCaptureString empty("");
    CCaptureString hello("hello");
    CCaptureString same("hello");
    CStringViewer viewer;
    EXPECT_EQ(viewer.GetValue(), nullptr) << "unconnected";
    EXPECT_EQ(viewer.GetValueAsText(), nullptr);
    EXPECT_STREQ(viewer.GetInfo().GetName(), "") << "the empty description";
    CEventRecorder events;
    events.Watch(viewer.GetValueChangedEventProvider(), "changed");

    viewer.Connect(&empty);
    EXPECT_TRUE(events.Take().empty()) << "an empty text on connection";
    viewer.Connect(&hello);
    EXPECT_EQ(events.Take(), Events{"changed"});
    viewer.Connect(&same);
    EXPECT_TRUE(events.Take().empty()) << "the same text";
    EXPECT_STREQ(viewer.GetValue(), "hello");
    char* text = viewer.GetValueAsText();
    EXPECT_STREQ(text, "hello");
    delete[] text;

    hello.SetValue("old");
    EXPECT_TRUE(events.Take().empty()) << "the old string is no longer followed";
    same.SetValue("world");
    EXPECT_EQ(events.Take(), Events{"changed"});
    viewer.Disconnect();
    same.SetValue("again");
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(viewer.GetValue(), nullptr);
}

TEST(BindingObjectsTest, StringControlsWriteAndCapture)
{
    CCaptureString string("a");
    string.GetWritableInfo().SetName("title");
    CStringControl control(&string);
    EXPECT_STREQ(control.GetInfo().GetName(), "title");
    CEventRecorder events;
    events.Watch(control.GetValueChangedEventProvider(), "changed");
    events.Watch(control.GetBeginCaptureEventProvider(), "begin");
    events.Watch(control.GetEndCaptureEventProvider(), "end");
    events.Watch(string.GetBeginCaptureEventProvider(), "string begin");
    events.Watch(string.GetEndCaptureEventProvider(), "string end");

    control.EndCapture();
    control.BeginCapture();
    control.BeginCapture();
    control.SetValue("1");
    control.SetValueFromText("12");
    control.EndCapture();
    EXPECT_EQ(events.Take(), (Events{"begin", "string begin", "changed", "changed", "string end", "end"}));
    EXPECT_STREQ(string.GetValue(), "12");

    control.Disconnect();
    control.SetValue("x");
    control.SetValueFromText("y");
    EXPECT_STREQ(string.GetValue(), "12") << "writes go nowhere";
    EXPECT_EQ(control.GetWritableString(), nullptr);
}

TEST(BindingObjectsTest, ActionControlsFollowEnabledStateAndDescription)
{
    CAction action;
    action.GetWritableInfo().SetName("Reset");
    CActionControl control;
    EXPECT_FALSE(control.IsEnabled()) << "no action";
    CEventRecorder events;
    events.Watch(control.GetActionConnectedEvent(), "connected");
    events.Watch(*control.GetEnabledEventProvider(), "enable");
    events.Watch(control.GetDescriptionChangedEvent(), "description");

    control.Connect(&action);
    EXPECT_EQ(events.Take(), (Events{"connected", "enable", "description"}));
    EXPECT_TRUE(control.IsEnabled());
    EXPECT_EQ(control.GetAction(), &action);
    action.SetEnabled(false);
    EXPECT_EQ(events.Take(), Events{"enable"});
    EXPECT_FALSE(control.IsEnabled());
    action.GetWritableInfo().SetName("Clear");
    EXPECT_EQ(events.Take(), Events{"description"});

    CAction disabled;
    disabled.SetEnabled(false);
    control.Connect(&disabled);
    EXPECT_EQ(events.Take(), (Events{"connected", "description"})) << "still disabled: no enable event";
    action.SetEnabled(true);
    EXPECT_TRUE(events.Take().empty()) << "the old action is no longer followed";
    control.Disconnect();
    EXPECT_TRUE(events.Take().empty());
    EXPECT_FALSE(control.IsEnabled());

    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_FALSE(control.IsCaptured());
}

// A curve y = x^2 over x in [0, 10], y in [0, 100].
std::unique_ptr<CCaptureCurve> MakeSquareCurve()
{
    auto curve = std::make_unique<CCaptureCurve>(
        Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Square>::GetInstance()->Clone(), true);
    CCurveInfo& info = curve->GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 10, 5).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 100, 40).get());
    return curve;
}

TEST(BindingObjectsTest, CurveViewersMapTheCurveThroughBothAxes)
{
    CCurveViewer viewer;
    EXPECT_EQ(viewer.GetCurvePosition(0.5, false), 0) << "no curve, no description: 0";
    auto curve = MakeSquareCurve();
    CEventRecorder events;
    events.Watch(viewer.GetCurveChangedEvent(), "curve");
    events.Watch(viewer.GetDisplayChangedEvent(), "display");
    events.Watch(viewer.GetZoomChangedEvent(), "zoom");
    events.Watch(viewer.GetBeginCaptureEventProvider(), "begin");
    events.Watch(viewer.GetEndCaptureEventProvider(), "end");

    viewer.Connect(curve.get());
    EXPECT_EQ(events.Take(), (Events{"display", "curve", "display", "curve", "curve"}))
        << "each configuration, then the connection";
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.5, false), 0.25) << "x = 5, y = 25 of 100";
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(1, true), 1);
    EXPECT_EQ(&viewer.GetValueAxisConfig(), &viewer.GetYConfig());

    viewer.GetXConfig().SetZoom(2);
    EXPECT_EQ(events.Take(), (Events{"zoom", "display", "curve"}));
    viewer.SetVertical(true);
    viewer.SetVertical(true);
    EXPECT_EQ(events.Take(), (Events{"display", "curve"}));

    curve->SetValue(*Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Identity>::GetInstance());
    curve->BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    curve->EndCapture();
    EXPECT_EQ(events.Take(), (Events{"curve", "begin", "end"}));

    auto other = MakeSquareCurve();
    viewer.Connect(other.get());
    events.Take();
    curve->SetValue(*Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Square>::GetInstance());
    curve->BeginCapture();
    EXPECT_TRUE(events.Take().empty()) << "the old curve is no longer followed";
    EXPECT_FALSE(viewer.IsCaptured());
    curve->EndCapture();

    viewer.Disconnect();
    EXPECT_TRUE(events.Take().empty()) << "disconnecting raises nothing";
    EXPECT_EQ(viewer.GetXConfig().GetParamInfo(), nullptr);
    EXPECT_FALSE(viewer.IsCaptured());
}

TEST(BindingObjectsTest, WithoutCurveTheDefaultPositionIsShown)
{
    auto curve = MakeSquareCurve();
    CCurveViewer viewer;
    viewer.GetYConfig().SetZoom(4);
    viewer.Connect(curve.get());
    viewer.Disconnect();
    // The Y configuration keeps its last range (0..100) but no description.
    EXPECT_EQ(viewer.GetCurvePosition(0.5, false), 0) << "the default position needs a description";

    CParamInfo y(kParamTypeContinuous, 0, 100, 80);
    auto& yConfig = dynamic_cast<CParamViewerConfig&>(viewer.GetYConfig());
    yConfig.SetParamInfo(&y);
    EXPECT_EQ(viewer.GetCurvePosition(0.3, false), 1) << "80 at zoom 4 is 3.2, clamped";
    yConfig.SetParamInfo(nullptr);

    viewer.Connect(curve.get());
    viewer.GetXConfig().SetPositionsCount(4);
    viewer.GetYConfig().SetPositionsCount(8);
    viewer.ResetPositionsCounts();
    EXPECT_EQ(viewer.GetXConfig().GetPositionsCount(), -1);
    EXPECT_EQ(viewer.GetYConfig().GetPositionsCount(), -1);
}

TEST(BindingObjectsTest, SurfaceViewersMapTheSurfaceThroughThreeAxes)
{
    auto surface = std::make_unique<CCaptureSurface>(
        Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Sum>::GetInstance()->Clone(), true);
    CSurfaceInfo& info = surface->GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 2).get());

    CSurfaceViewer viewer;
    EXPECT_EQ(viewer.GetSurfacePosition(0.5, 0.5, true), 0) << "no surface";
    CEventRecorder events;
    events.Watch(viewer.GetSurfaceChangedEvent(), "surface");
    events.Watch(viewer.GetDisplayChangedEvent(), "display");
    events.Watch(viewer.GetZoomChangedEvent(), "zoom");
    viewer.Connect(surface.get());
    EXPECT_EQ(events.Take(), (Events{"display", "surface", "display", "surface", "display", "surface", "surface"}));
    EXPECT_DOUBLE_EQ(viewer.GetSurfacePosition(0.5, 0.25, false), 0.375);
    EXPECT_EQ(viewer.GetSurface(), surface.get());
    viewer.GetZConfig().SetZoom(2);
    EXPECT_EQ(events.Take(), (Events{"zoom", "display", "surface"}));
    viewer.GetZConfig().SetReverse(true);
    EXPECT_EQ(events.Take(), (Events{"display", "surface"}));

    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 4).get());
    EXPECT_EQ(events.Take(), (Events{"display", "surface"})) << "an axis description changed";
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetSurfacePosition(0.5, 0.5, true), 0);
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 8).get());
    EXPECT_TRUE(events.Take().empty());
}

} // namespace
