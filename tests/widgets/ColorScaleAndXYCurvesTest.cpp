// The colour scale (gradient samples stretched over the strip, opacity in
// premultiplied cells) and the XY curves graph (points, dots and segments,
// orientation of its axes, bounded points count).
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/plots/CColorScaleGraphics.h"
#include "widgets/plots/CXYCurvesGraphics.h"
#include "widgets/plots/PlotAttributes.h"
#include "tests/graphics/RecordingSurface.h"
#include "tests/widgets/PlotTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DSize;
using Velk::DataModel::Controls::CParamViewerConfig;
using Velk::Test::CRecordingSurface;
using VelkPlotsTest::CCanvas;
using VelkPlotsTest::CRecordingCurveViewer;
using VelkPlotsTest::Near;
using VelkPlotsTest::Premultiplied;
using Calls = std::vector<std::string>;

namespace {

size_t Count(const Calls& calls, const std::string& prefix)
{
    return VelkPlotsTest::Matching(calls, prefix).size();
}

struct ColorScale
{
    ColorScale(int width, int height, int positions) : info(kParamTypeContinuous, 0, 10, 0), drawer(config)
    {
        config.SetParamInfo(&info);
        config.SetPositionsCount(positions);
        drawer.SetSize(C2DSize(width, height));
    }
    CParamInfo info;
    CParamViewerConfig config;
    CColorScaleGraphics drawer;
};

TEST(ColorScaleGraphicsTest, SamplesRunFromTheLowToTheHighColour)
{
    struct Case
    {
        const char* name;
        Velk::Graphics::CColor3 low, high;
        uint32_t middle;
    } cases[] = {
        {"defaults: black, grey 127, white", {0, 0, 0}, {255, 255, 255}, 0xFF7F7F7Fu},
        {"red to white", {255, 0, 0}, {255, 255, 255}, 0xFFFF7F7Fu},
        {"blue to red passes green", {0, 0, 255}, {255, 0, 0}, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        ColorScale scale(101, 8, 3);
        if (c.low != Velk::Graphics::CColor3{0, 0, 0}) {
            scale.drawer.SetLowColor(c.low);
            scale.drawer.SetHighColor(c.high);
        }
        CCanvas canvas(101, 8);
        canvas.Draw(scale.drawer);
        EXPECT_EQ(canvas.Pixel(50, 4), c.middle) << c.name << std::hex << " " << canvas.Pixel(50, 4);
    }

    // A vertical scale has the high colour at the top; samples blend.
    ColorScale vertical(6, 101, 3);
    vertical.drawer.SetVertical(1);
    CCanvas canvas(6, 101);
    canvas.Draw(vertical.drawer);
    canvas.Save("color-scale-vertical");
    EXPECT_TRUE(Near(canvas.Pixel(3, 17), 0xFFFFFFFFu, 6)) << std::hex << canvas.Pixel(3, 17);
    EXPECT_EQ(canvas.Pixel(3, 50), 0xFF7F7F7Fu);
    EXPECT_TRUE(Near(canvas.Pixel(3, 84), 0xFF000000u, 6)) << std::hex << canvas.Pixel(3, 84);
    EXPECT_GT(canvas.Pixel(3, 30) & 0xFF, canvas.Pixel(3, 40) & 0xFF) << "a smooth ramp";
}

TEST(ColorScaleGraphicsTest, OpacityIsPremultipliedIntoTheCells)
{
    // A continuous axis: one sample per pixel, so pixels are the cells.
    ColorScale scale(101, 4, -1);
    scale.drawer.SetOpacity(0.5);
    CCanvas canvas(101, 4);
    canvas.Draw(scale.drawer);
    EXPECT_EQ(canvas.Alpha(50, 1), 128);
    EXPECT_EQ(canvas.Pixel(50, 1), Premultiplied(127, 127, 127, 128));
    EXPECT_EQ(canvas.Pixel(100, 1), Premultiplied(255, 255, 255, 128));
}

TEST(ColorScaleGraphicsTest, NothingWithoutDescriptionAndRedrawsOnChanges)
{
    CParamViewerConfig config;
    CColorScaleGraphics drawer(config);
    drawer.SetSize(C2DSize(50, 5));
    CRecordingSurface surface;
    drawer.Draw(surface);
    EXPECT_TRUE(surface.calls.empty());

    struct CCount : Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>
    {
        int count = 0;
        void Notify(const Velk::Core::C2DRectangle&) override { ++count; }
    } redraws;
    drawer.GetInvalidateEvent()->AddListener(&redraws);
    drawer.SetLowColor({0, 0, 0});
    drawer.SetLowColor({0, 0, 0});
    EXPECT_EQ(redraws.count, 2) << "colours redraw even when unchanged";
    config.SetZoom(2);
    EXPECT_EQ(redraws.count, 3);
    drawer.SetVertical(0);
    EXPECT_EQ(redraws.count, 3);
    Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>* listener = &redraws;
    drawer.GetInvalidateEvent()->RemoveListener(listener, false);

    // A published positions count of 2^31 - 1 computes a few samples per pixel.
    ColorScale crowded(50, 5, INT_MAX);
    crowded.drawer.Draw(surface);
    EXPECT_EQ(surface.calls.back(), "RestoreState");
}

struct XYCurves
{
    XYCurves(int width, int height, std::function<double(double)> fx, std::function<double(double)> fy)
        : x(std::move(fx))
        , y(std::move(fy))
        , drawer(x, y)
    {
        drawer.SetSize(C2DSize(width, height));
    }
    CRecordingCurveViewer x;
    CRecordingCurveViewer y;
    CXYCurvesGraphics drawer;
};

TEST(XYCurvesGraphicsTest, DotsOrSegmentsAtEveryValueOfT)
{
    XYCurves graph(100, 50, [](double t) { return t; }, [](double t) { return t; });
    CRecordingSurface surface;
    graph.drawer.Draw(surface);
    EXPECT_EQ(Count(surface.calls, "Rectangle"), 1024u) << "1024 dots by default";
    EXPECT_EQ(Count(surface.calls, "FillPath"), 1u);
    EXPECT_EQ(graph.x.positions.size(), 1024u);
    EXPECT_NEAR(graph.x.positions.back(), 1.0, 1e-9) << "t advances by 1/1023";
    EXPECT_FALSE(graph.x.clamps.front()) << "unclamped evaluations";

    graph.drawer.SetGraphStyle(CXYCurvesGraphics::kCurve);
    surface.calls.clear();
    graph.drawer.Draw(surface);
    EXPECT_EQ(Count(surface.calls, "StrokePath"), 1023u);
    EXPECT_EQ(Count(surface.calls, "MoveTo 0 49"), 1u) << "t = 0 at the bottom-left pixel";
    EXPECT_EQ(Count(surface.calls, "LineTo 99 "), 1u) << "t = 1 at the right edge";

    graph.drawer.SetPointsCount(1);
    surface.calls.clear();
    graph.drawer.Draw(surface);
    EXPECT_TRUE(surface.calls.empty());
    graph.drawer.SetPointsCount(INT_MAX);
    EXPECT_EQ(graph.drawer.GetPointsCount(), 1 << 20) << "a published count is kept to what a draw can use";
}

TEST(XYCurvesGraphicsTest, DotsAreSquaresOfTheLineWidthInPixels)
{
    XYCurves graph(30, 20, [](double t) { return t; }, [](double t) { return t; });
    graph.drawer.SetPointsCount(2);
    graph.drawer.SetLineWidth(3);
    CCanvas canvas(30, 20);
    canvas.Draw(graph.drawer);
    // Points lie on pixel corners: without anti-aliasing a 3 x 3 dot fills the
    // pixels whose centres it covers.
    EXPECT_EQ(canvas.Alpha(0, 19), 255) << "(0, 0) at the bottom-left pixel";
    EXPECT_EQ(canvas.Alpha(0, 18), 255);
    EXPECT_EQ(canvas.Alpha(1, 18), 0);
    EXPECT_EQ(canvas.Alpha(29, 0), 255) << "(1, 1) at the top-right pixel";
    EXPECT_EQ(canvas.Alpha(28, 0), 255);
    EXPECT_EQ(canvas.Alpha(27, 2), 0);
    EXPECT_EQ(canvas.Alpha(15, 10), 0);

    // Non-finite values lie beyond the edges, as on a curve graph.
    graph.y.SetFunction([](double) { return std::nan(""); });
    CRecordingSurface surface;
    graph.drawer.Draw(surface);
    EXPECT_EQ(Count(surface.calls, "Rectangle 27.5 -20.5 3 3"), 1u);
}

TEST(XYCurvesGraphicsTest, TwoSinesAQuarterApartDrawACircle)
{
    const double pi = std::acos(-1.0);
    XYCurves graph(101, 101, [pi](double t) { return 0.5 + 0.5 * std::cos(2 * pi * t); },
                   [pi](double t) { return 0.5 + 0.5 * std::sin(2 * pi * t); });
    Velk::Containers::CNamedAttributes element;
    element.SetValue("graph_style", "curve");
    element.SetValue("line_width", "1");
    ApplyXYCurvesOptions(graph.drawer, element, 2.0);
    EXPECT_EQ(graph.drawer.GetGraphStyle(), CXYCurvesGraphics::kCurve);
    EXPECT_EQ(graph.drawer.GetPointsCount(), 1024);
    EXPECT_TRUE(graph.drawer.IsAntiAlias());
    graph.drawer.SetColor({0, 120, 0});
    CCanvas canvas(101, 101);
    canvas.Fill(1, 1, 1);
    canvas.Draw(graph.drawer);
    canvas.Save("xy-circle");
    for (auto [x, y] : {std::pair{100, 50}, {50, 0}, {0, 50}, {50, 100}, {85, 15}})
        EXPECT_LT(canvas.Pixel(x, y) & 0xFF, 220u) << x << "," << y;
    EXPECT_EQ(canvas.Pixel(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFFFFFFFFu);

    element.SetValue("graph_style", "filled");
    ApplyXYCurvesOptions(graph.drawer, element, 1.0);
    EXPECT_EQ(graph.drawer.GetGraphStyle(), CXYCurvesGraphics::kDots);
}

TEST(XYCurvesGraphicsTest, ExtraPixelsFollowEachCurvesValueAxis)
{
    XYCurves graph(100, 50, [](double t) { return t; }, [](double t) { return t; });
    VelkWidgetsTest::CEventRecorder events;
    events.Watch(graph.drawer.GetExtraPixelsChangedEvent(), "extra");
    graph.x.y.SetZoom(3);
    graph.y.y.SetZoom(2);
    graph.x.zoomChanged.Notify();
    graph.y.zoomChanged.Notify();
    EXPECT_EQ(events.Take().size(), 2u);
    EXPECT_EQ(graph.drawer.GetXExtraPixels(), 200);
    EXPECT_EQ(graph.drawer.GetYExtraPixels(), 50);
}

} // namespace

namespace {

TEST(PlotAttributesTest, VocabulariesMatchExactWordsOnly)
{
    struct Case
    {
        int (*read)(const char*);
        const char* word;
        int expected;
    } cases[] = {
        {PenStyleOf, "dash", 1},          {PenStyleOf, "dot", 2},           {PenStyleOf, "dash_dot", 3},
        {PenStyleOf, "dash_dot_dot", 4},  {PenStyleOf, "Dash", 0},          {PenStyleOf, "", 0},
        {PenStyleOf, nullptr, 0},         {CurveGraphStyleOf, "bargraph", 1}, {CurveGraphStyleOf, "filled", 2},
        {CurveGraphStyleOf, "curve", 0},  {XYGraphStyleOf, "curve", 1},     {XYGraphStyleOf, "filled", 0},
        {AntiAliasModeOf, "fast", 4},     {AntiAliasModeOf, "best", 6},     {AntiAliasModeOf, nullptr, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.word), c.expected) << (c.word ? c.word : "(none)");
}

} // namespace
