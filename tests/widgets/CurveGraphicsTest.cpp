// The curve graph's drawer: where it samples (continuous and discrete x
// axes, clips, the end point), non-finite values, the bar, filled and
// envelope forms, both orientations in pixels, its options and events.
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CCurveGraphics.h"
#include "widgets/plots/PlotAttributes.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TFunction.h"
#include "tests/graphics/RecordingSurface.h"
#include "tests/widgets/PlotTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Test::CRecordingSurface;
using VelkPlotsTest::CCanvas;
using VelkPlotsTest::Matching;
using VelkPlotsTest::CRecordingCurveViewer;
using VelkWidgetsTest::CEventRecorder;
using Calls = std::vector<std::string>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sample positions as whole pixels (each must be one).
std::vector<int> Pixels(const std::vector<double>& samples)
{
    std::vector<int> pixels;
    for (double s : samples) {
        EXPECT_NEAR(s, std::round(s), 1e-9);
        pixels.push_back(int(std::lround(s)));
    }
    return pixels;
}

std::vector<int> Range(int first, int last, int step = 1)
{
    std::vector<int> values;
    for (int v = first; v <= last; v += step)
        values.push_back(v);
    return values;
}

struct CurveGraph
{
    explicit CurveGraph(int width, int height, std::function<double(double)> f = [](double x) { return x; })
        : viewer(std::move(f))
        , drawer(viewer)
    {
        drawer.SetSize(C2DSize(width, height));
        surface.clipExtents = {0, 0, double(width), double(height)};
    }
    std::vector<int> Draw()
    {
        viewer.positions.clear();
        drawer.Draw(surface);
        return Pixels(viewer.TakeSamples(viewer.IsVertical() ? Size().height : Size().width));
    }
    C2DSize Size() const { return drawer.GetCurrentSize(); }

    CRecordingCurveViewer viewer;
    CCurveGraphics drawer;
    CRecordingSurface surface;
};

TEST(CurveGraphicsTest, SamplesFollowTheSampleRateOrThePositionsCount)
{
    struct Case
    {
        const char* name;
        int width;
        float rate;
        int positions;
        std::vector<int> expected;
    } cases[] = {
        {"continuous, rate 1", 200, 1.0f, -1, Range(0, 199)},
        // 100 samples two pixels apart, then the end point at the curve's end.
        {"continuous, rate 0.5", 200, 0.5f, -1, [] { auto v = Range(0, 198, 2); v.push_back(199); return v; }()},
        {"5 positions, whatever the rate", 101, 3.0f, 5, {0, 25, 50, 75, 100}},
        {"rate 0 draws nothing", 200, 0.0f, -1, {}},
        {"1 position draws nothing", 200, 1.0f, 1, {}},
    };
    for (const Case& c : cases) {
        CurveGraph graph(c.width, 50);
        graph.drawer.SetSampleRate(c.rate);
        graph.viewer.x.SetPositionsCount(c.positions);
        EXPECT_EQ(graph.Draw(), c.expected) << c.name;
    }
}

// Skins and scripts publish the positions count up to 2^31 - 1; a draw takes
// at most four samples per pixel however many are asked for.
TEST(CurveGraphicsTest, HugeCountsAndRatesAreBoundedByThePixels)
{
    CurveGraph graph(100, 50);
    graph.viewer.x.SetPositionsCount(2147483647);
    graph.drawer.Draw(graph.surface);
    EXPECT_LE(graph.viewer.positions.size(), 401u) << "400 samples, and the end point when they fall short by rounding";
    EXPECT_EQ(graph.viewer.positions.back(), 1.0);

    graph.viewer.x.SetPositionsCount(-1);
    graph.drawer.SetSampleRate(1e30f);
    graph.viewer.positions.clear();
    graph.drawer.Draw(graph.surface);
    EXPECT_EQ(graph.viewer.positions.size(), 400u) << "a quarter-pixel step";
    graph.drawer.SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(graph.Draw().empty());
}

TEST(CurveGraphicsTest, LineGraphStopsOnTheCountAndEndsAtTheCurvesEnd)
{
    CurveGraph graph(100, 50, [](double x) { return x / 2; });
    graph.drawer.DrawLineGraph(graph.surface, 100, 1.0);
    EXPECT_EQ(Pixels(graph.viewer.TakeSamples(100)), Range(0, 99)) << "no end point";
    const Calls lines = Matching(graph.surface.calls, "LineTo");
    EXPECT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines.back(), "LineTo 99 24.5");

    graph.surface.calls.clear();
    graph.drawer.DrawLineGraph(graph.surface, 50, 1.0);
    std::vector<int> expected = Range(0, 49);
    expected.push_back(99);
    EXPECT_EQ(Pixels(graph.viewer.TakeSamples(100)), expected);
    EXPECT_EQ(Matching(graph.surface.calls, "LineTo").back(), "LineTo 99 24.5") << "(99, f(1))";
    EXPECT_EQ(Matching(graph.surface.calls, "MoveTo"), Calls{"MoveTo 0 0"});
    EXPECT_EQ(graph.surface.calls.back(), "StrokePath");

    // Only one step left of the clip to one step past it is evaluated.
    graph.surface.clipExtents = {40, 0, 20, 50};
    graph.drawer.DrawLineGraph(graph.surface, 100, 1.0);
    EXPECT_EQ(Pixels(graph.viewer.TakeSamples(100)), Range(39, 60));
}

TEST(CurveGraphicsTest, NonFiniteValuesArePlacedBeyondTheEdges)
{
    const double values[] = {0.25, kNaN, kInf, -kInf, 1e300, -0.5};
    CurveGraph graph(6, 101, [&values](double x) { return values[std::lround(x * 5)]; });
    graph.Draw();
    EXPECT_EQ(Matching(graph.surface.calls, "MoveTo"), Calls{"MoveTo 0 25"});
    EXPECT_EQ(Matching(graph.surface.calls, "LineTo"),
              (Calls{"LineTo 1 200", "LineTo 2 200", "LineTo 3 -100", "LineTo 4 51200", "LineTo 5 -50"}))
        << "NaN and +inf at 2, -inf at -1, huge finite values far but within the surface's range";
}

TEST(CurveGraphicsTest, DrawPreparesColourWidthAntialiasingAndTheTransform)
{
    struct Case
    {
        bool vertical;
        bool antiAlias;
        const char* mode;
        Calls expected;
    } cases[] = {
        {false, false, "fast",
         {"SaveState", "SetRGBA 0.2 0.4 0.6 0.5", "SetLineWidth 3", "SetAntialias 1", "Translate 0 20", "Scale 1 -1",
          "Translate 0.5 0.5"}},
        {false, true, "fast",
         {"SaveState", "SetRGBA 0.2 0.4 0.6 0.5", "SetLineWidth 3", "SetAntialias 4", "Translate 0 20", "Scale 1 -1",
          "Translate 0.5 0.5"}},
        {true, true, "best",
         {"SaveState", "SetRGBA 0.2 0.4 0.6 0.5", "SetLineWidth 3", "SetAntialias 6", "Rotate 90", "Scale 1 -1",
          "Translate 0.5 0.5"}},
    };
    for (const Case& c : cases) {
        CurveGraph graph(10, 20);
        Velk::Containers::CNamedAttributes element;
        element.SetValue("anti_alias", c.antiAlias ? "1" : "0");
        element.SetValue("anti_alias_mode", c.mode);
        element.SetValue("line_width", "1.5");
        ApplyCurveGraphOptions(graph.drawer, element, 2.0);
        EXPECT_EQ(graph.drawer.GetLineWidth(), 3.0) << "1.5 at scale 2";
        graph.drawer.SetColor({51, 102, 153});
        graph.drawer.SetOpacity(0.5);
        graph.viewer.SetVertical(c.vertical);
        graph.Draw();
        const Calls start(graph.surface.calls.begin(), graph.surface.calls.begin() + long(c.expected.size()));
        EXPECT_EQ(start, c.expected);
        EXPECT_EQ(graph.surface.calls.back(), "RestoreState");
    }
}

TEST(CurveGraphicsTest, BarsRiseFromTheDefaultPositionAndSkipSamplesOnIt)
{
    // Default value 25 of 0..100: the baseline is at a quarter of the height.
    CParamInfo y(kParamTypeContinuous, 0, 100, 25);
    CurveGraph graph(5, 41, [](double x) { return x == 0.5 ? 0.25 : (x < 0.5 ? 0.9 : 0); });
    graph.viewer.y.SetParamInfo(&y);
    graph.drawer.SetGraphStyle(CCurveGraphics::kBarGraph);
    graph.Draw();
    EXPECT_EQ(Matching(graph.surface.calls, "MoveTo"), (Calls{"MoveTo 0 10", "MoveTo 1 10", "MoveTo 3 10", "MoveTo 4 10"}))
        << "the sample on the baseline draws no bar";
    EXPECT_EQ(Matching(graph.surface.calls, "LineTo"), (Calls{"LineTo 0 36", "LineTo 1 36", "LineTo 3 0", "LineTo 4 0"}));
    EXPECT_EQ(Matching(graph.surface.calls, "StrokePath").size(), 4u) << "one stroke per bar";
}

TEST(CurveGraphicsTest, FilledAreaClosesOnTheBaseline)
{
    CParamInfo y(kParamTypeContinuous, 0, 1, 0.5);
    CurveGraph graph(3, 11, [](double x) { return x; });
    graph.viewer.y.SetParamInfo(&y);
    graph.drawer.SetGraphStyle(CCurveGraphics::kFilled);
    graph.Draw();
    EXPECT_EQ(Matching(graph.surface.calls, "MoveTo"), Calls{"MoveTo 0 5"});
    EXPECT_EQ(Matching(graph.surface.calls, "LineTo"), (Calls{"LineTo 0 0", "LineTo 1 5", "LineTo 2 10", "LineTo 2 5"}));
    EXPECT_EQ(Matching(graph.surface.calls, "Close").size(), 1u);
    EXPECT_EQ(Matching(graph.surface.calls, "FillPath").size(), 1u);
    EXPECT_TRUE(Matching(graph.surface.calls, "StrokePath").empty());

    // Nothing visible to sample: the empty path is still closed on (0, b).
    graph.surface.calls.clear();
    graph.surface.clipExtents = {50, 0, 10, 11};
    graph.drawer.DrawFilledGraph(graph.surface, 3, 1.0);
    EXPECT_EQ(Matching(graph.surface.calls, "LineTo"), Calls{"LineTo 0 5"});
    EXPECT_EQ(Matching(graph.surface.calls, "FillPath").size(), 1u);
}

TEST(CurveGraphicsTest, EnvelopeStrokesEachColumnFromItsMinimumToItsMaximum)
{
    // Four samples per column: 0, 0.25 (column 0), then 0.5 ... 1.25 (column 1).
    CurveGraph graph(3, 101, [](double x) { return x * 2 > 1 ? 0.1 : x * 2; });
    graph.drawer.DrawLineEnvelope(graph.surface, 12, 0.25);
    const Calls strokes = Matching(graph.surface.calls, "StrokePath");
    const Calls moves = Matching(graph.surface.calls, "MoveTo");
    const Calls lines = Matching(graph.surface.calls, "LineTo");
    ASSERT_EQ(moves.size(), 6u) << "three columns finished: extent and joint each";
    EXPECT_EQ(moves[0], "MoveTo 0 0");
    EXPECT_EQ(lines[0], "LineTo 0.25 25") << "column 0 from its minimum to its maximum";
    EXPECT_EQ(moves[1], "MoveTo 0.25 25");
    EXPECT_EQ(lines[1], "LineTo 0.5 50") << "the joint to the next column";
    EXPECT_EQ(strokes.size(), 6u) << "the last column's extent is not drawn";

    // The drawer picks it for a dense horizontal line when asked to.
    CurveGraph dense(10, 20);
    dense.drawer.SetEnvelope(true);
    dense.drawer.SetSampleRate(3.0f);
    dense.drawer.Draw(dense.surface);
    EXPECT_EQ(Matching(dense.surface.calls, "MoveTo").size(), Matching(dense.surface.calls, "StrokePath").size());
}

TEST(CurveGraphicsTest, LinesLandOnPixelsInBothOrientations)
{
    // A ramp across a 21 x 11 plot: the sample at pixel column x sits at value
    // row x / 2, counted from the bottom. Lines run between pixel centres.
    CurveGraph graph(21, 11);
    graph.drawer.SetColor({0, 0, 255});
    CCanvas canvas(21, 11);
    canvas.Draw(graph.drawer);
    canvas.Save("curve-ramp");
    for (int x : {0, 4, 10, 18})
        EXPECT_EQ(canvas.InkedRows(x), std::vector<int>{10 - x / 2}) << "column " << x;
    EXPECT_EQ(canvas.Pixel(0, 10), 0xFF0000FFu);
    EXPECT_EQ(canvas.Alpha(0, 0), 0);

    // Vertical: the sample axis runs down, values grow to the right.
    CurveGraph vertical(11, 21);
    vertical.viewer.SetVertical(true);
    CCanvas turned(11, 21);
    turned.Draw(vertical.drawer);
    turned.Save("curve-ramp-vertical");
    EXPECT_EQ(turned.InkedColumns(10), std::vector<int>{5});
    EXPECT_EQ(turned.InkedColumns(18), std::vector<int>{9});
    EXPECT_EQ(turned.Alpha(10, 0), 0);
}

TEST(CurveGraphicsTest, LineWidthFromTheSkinIsScaled)
{
    CurveGraph graph(30, 21, [](double) { return 0.5; });
    Velk::Containers::CNamedAttributes element;
    element.SetValue("line_width", "1.5");
    element.SetValue("anti_alias", "false");
    ApplyCurveGraphOptions(graph.drawer, element, 2.0);
    CCanvas canvas(30, 21);
    canvas.Draw(graph.drawer);
    EXPECT_EQ(canvas.InkedRows(15), (std::vector<int>{9, 10, 11})) << "a 3-pixel pen";
    EXPECT_EQ(canvas.Alpha(15, 9), 255) << "without anti-aliasing every pixel is full";
}

TEST(CurveGraphicsTest, HitTestIsTheLineOrTheBandToTheOrigin)
{
    CParamInfo y(kParamTypeContinuous, 0, 1, 0.2);
    CurveGraph graph(11, 11, [](double x) { return x; });
    graph.viewer.y.SetParamInfo(&y);
    // At x = 5 the curve row is 5; the origin row is 8, which belongs to the
    // band only when the curve lies below it.
    struct Case
    {
        int style;
        int y;
        bool hit;
    } cases[] = {
        {0, 2, false}, {0, 3, true}, {0, 6, true}, {0, 7, false}, {1, 4, false}, {1, 5, true},
        {1, 7, true},  {1, 8, false}, {2, 7, true}, {2, 10, false},
    };
    for (const Case& c : cases) {
        graph.drawer.SetGraphStyle(c.style);
        EXPECT_EQ(graph.drawer.HitTest(C2DPoint(5, c.y)), c.hit) << "style " << c.style << " y " << c.y;
    }
    graph.viewer.SetFunction([](double) { return kNaN; });
    graph.drawer.SetGraphStyle(0);
    EXPECT_FALSE(graph.drawer.HitTest(C2DPoint(5, 0))) << "NaN lies above the area";
    graph.drawer.SetSize(C2DSize(0, 5));
    EXPECT_FALSE(graph.drawer.HitTest(C2DPoint(0, 0)));
}

TEST(CurveGraphicsTest, ChangesRedrawAndZoomsMoveTheExtraPixels)
{
    CurveGraph graph(100, 50);
    CEventRecorder events;
    struct CInvalidations : Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>
    {
        int count = 0;
        void Notify(const Velk::Core::C2DRectangle& r) override
        {
            EXPECT_EQ(r.width, 100);
            ++count;
        }
    } redraws;
    graph.drawer.GetInvalidateEvent()->AddListener(&redraws);
    events.Watch(graph.drawer.GetExtraPixelsChangedEvent(), "extra");

    graph.drawer.SetColor({1, 2, 3});
    graph.drawer.SetColor({1, 2, 3});
    graph.drawer.SetGraphStyle(2);
    graph.drawer.SetSampleRate(1.0f);
    graph.drawer.SetOpacity(0.3);
    EXPECT_EQ(redraws.count, 2) << "changed options only; opacity redraws nothing";
    graph.viewer.curveChanged.Notify();
    EXPECT_EQ(redraws.count, 3);

    graph.viewer.x.SetZoom(2.5);
    graph.viewer.zoomChanged.Notify();
    graph.drawer.SetSize(C2DSize(200, 50));
    EXPECT_EQ(events.Take(), (VelkWidgetsTest::Events{"extra", "extra"}));
    EXPECT_EQ(graph.drawer.GetXExtraPixels(), 300);
    EXPECT_EQ(graph.drawer.GetYExtraPixels(), 0);
    Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>* listener = &redraws;
    graph.drawer.GetInvalidateEvent()->RemoveListener(listener, false);
}

// Through the real curve control: a squared curve over its description,
// written to a picture.
TEST(CurveGraphicsTest, PlotsAModelCurve)
{
    auto curve = std::make_unique<CCaptureCurve>(
        Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Square>::GetInstance()->Clone(), true);
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 10, 0).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 100, 0).get());
    Velk::DataModel::Controls::CCurveViewer viewer(curve.get());
    CCurveGraphics drawer(viewer);
    drawer.SetSize(C2DSize(101, 101));
    drawer.SetColor({200, 0, 0});
    drawer.SetAntiAlias(true);
    CCanvas canvas(101, 101);
    canvas.Fill(1, 1, 1);
    canvas.Draw(drawer);
    canvas.Save("curve-square");
    // x = 5 of 10 at column 50 gives 25 of 100: row 75.
    EXPECT_TRUE(VelkPlotsTest::Near(canvas.Pixel(50, 75), 0xFFC80000u, 60)) << std::hex << canvas.Pixel(50, 75);
    EXPECT_EQ(canvas.Pixel(50, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(VelkPlotsTest::Near(canvas.Pixel(90, 19), 0xFFC80000u, 60)) << std::hex << canvas.Pixel(90, 19);

    drawer.SetGraphStyle(CCurveGraphics::kFilled);
    canvas.Fill(1, 1, 1);
    canvas.Draw(drawer);
    canvas.Save("curve-square-filled");
    EXPECT_EQ(canvas.Pixel(50, 90), 0xFFC80000u) << "under the curve";
    EXPECT_EQ(canvas.Pixel(50, 60), 0xFFFFFFFFu) << "above it";
}

} // namespace
