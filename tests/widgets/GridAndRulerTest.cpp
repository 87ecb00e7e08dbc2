// The grid and the ruler: line and label positions from the axis
// configurations, sub-divisions, origins and the order they are drawn in,
// bounds on published counts, skin options and redraws.
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CGUIRulerGraphics.h"
#include "widgets/plots/CGridGraphics.h"
#include "widgets/plots/PlotAttributes.h"
#include "widgets/plotwidgets/CGUICurveGridViewer.h"
#include "graphics/fonts/CFontDescription.h"
#include "tests/graphics/RecordingSurface.h"
#include "tests/widgets/PlotTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DSize;
using Velk::DataModel::Controls::CParamViewerConfig;
using Velk::Test::CRecordingSurface;
using VelkPlotsTest::CCanvas;
using VelkPlotsTest::Matching;
using VelkWidgetsTest::CEventRecorder;
using Calls = std::vector<std::string>;

namespace {

constexpr uint32_t kMain = 0xFF000000u;
constexpr uint32_t kSub = 0xFF00FF00u;
constexpr uint32_t kOrigin = 0xFF0000FFu;

std::vector<int> Range(int first, int last, int step)
{
    std::vector<int> values;
    for (int v = first; v <= last; v += step)
        values.push_back(v);
    return values;
}

struct Grid
{
    Grid(int width, int height) : drawer(x, y)
    {
        drawer.SetSize(C2DSize(width, height));
        drawer.SetSubdivColor({0, 255, 0});
        drawer.SetOriginColor({0, 0, 255});
    }
    // The columns of a row (or rows of a column) in each colour.
    std::vector<int> Columns(CCanvas& canvas, int row, uint32_t color)
    {
        std::vector<int> columns;
        for (int c = 0; c < canvas.Width(); ++c)
            if (canvas.Pixel(c, row) == color)
                columns.push_back(c);
        return columns;
    }
    std::vector<int> Rows(CCanvas& canvas, int column, uint32_t color)
    {
        std::vector<int> rows;
        for (int r = 0; r < canvas.Height(); ++r)
            if (canvas.Pixel(column, r) == color)
                rows.push_back(r);
        return rows;
    }

    CParamViewerConfig x;
    CParamViewerConfig y;
    CGridGraphics drawer;
};

TEST(GridGraphicsTest, VerticalLinesFollowThePositionsAndTheOrigin)
{
    CParamInfo eleven(kParamTypeInteger, 0, 10, 0);
    struct Case
    {
        const char* name;
        int subdivisions;
        double zoom;
        std::vector<int> main, sub;
    } cases[] = {
        {"11 positions from the left end", 0, 1, Range(10, 100, 10), {}},
        {"one sub-division", 1, 1, Range(10, 100, 10), Range(5, 95, 10)},
        {"zoom 2 keeps the value grid, anchored at the origin", 0, 2, Range(20, 100, 20), {}},
    };
    for (const Case& c : cases) {
        Grid grid(101, 20);
        grid.x.SetParamInfo(&eleven);
        grid.x.SetZoom(c.zoom);
        grid.drawer.SetYEnabled(false);
        grid.drawer.SetXSubdivCount(c.subdivisions);
        CCanvas canvas(101, 20);
        canvas.Draw(grid.drawer);
        EXPECT_EQ(grid.Columns(canvas, 10, kMain), c.main) << c.name;
        EXPECT_EQ(grid.Columns(canvas, 10, kSub), c.sub) << c.name;
        EXPECT_EQ(grid.Columns(canvas, 10, kOrigin), std::vector<int>{0}) << c.name;
    }
}

TEST(GridGraphicsTest, HorizontalLinesRiseFromTheBottomRow)
{
    CParamInfo three(kParamTypeInteger, 0, 2, 1);
    CParamInfo continuous(kParamTypeContinuous, 0, 1, 0);
    Grid grid(20, 101);
    grid.y.SetParamInfo(&three);
    grid.drawer.SetXEnabled(false);
    CCanvas canvas(20, 101);
    canvas.Draw(grid.drawer);
    EXPECT_EQ(grid.Rows(canvas, 10, kOrigin), std::vector<int>{50});
    EXPECT_EQ(grid.Rows(canvas, 10, kMain), (std::vector<int>{0, 100}));

    // A continuous axis puts a line on every pixel; the origin's stays its own.
    grid.y.SetParamInfo(&continuous);
    grid.y.SetPositionsCount(-1);
    grid.drawer.SetYSubdivCount(3);
    canvas.Fill(1, 1, 1);
    canvas.Draw(grid.drawer);
    EXPECT_EQ(grid.Rows(canvas, 10, kMain).size(), 101u) << "the main rows cover the origin's too";
    EXPECT_TRUE(grid.Rows(canvas, 10, kOrigin).empty()) << "the origin at the bottom, under its rows";
    EXPECT_TRUE(grid.Rows(canvas, 10, kSub).empty()) << "no room for sub-divisions";
}

TEST(GridGraphicsTest, TheOriginsLieOverTheOtherLinesTheXOriginOverAll)
{
    CParamInfo x(kParamTypeInteger, 0, 4, 2);
    CParamInfo y(kParamTypeInteger, 0, 4, 2);
    Grid grid(41, 41);
    grid.x.SetParamInfo(&x);
    grid.y.SetParamInfo(&y);
    grid.drawer.SetColor({255, 0, 0});
    CCanvas canvas(41, 41);
    canvas.Draw(grid.drawer);
    canvas.Save("grid-origins");
    EXPECT_EQ(canvas.Pixel(20, 10), kOrigin) << "the X origin crosses a main row";
    EXPECT_EQ(canvas.Pixel(20, 20), kOrigin);
    EXPECT_EQ(canvas.Pixel(10, 20), kOrigin) << "the Y origin over a main column";
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(canvas.Pixel(5, 5), 0u);
}

// A skin built at 150 % or 200 %, or drawn on a high-DPI window, widens every
// line to whole device pixels: no line is blurred over half pixels, a line at
// the far edge keeps its width, and the origins of a continuous axis (a line on
// every pixel, as under a pad) stay visible over their wider neighbours. At
// 100 % lines are one-pixel strokes on the pixel grid: a column starts half a
// pixel down, which only the X origin's top pixel shows (the top row covers
// the others).
TEST(GridGraphicsTest, LinesCoverWholeDevicePixelsAtEveryScale)
{
    CParamInfo continuous(kParamTypeContinuous, -1, 1, 0);
    CParamInfo five(kParamTypeInteger, 0, 4, 2);
    struct Case
    {
        const char* name;
        double zoom, deviceScale;
        std::vector<int> originRows, originColumns;
        int band;
        int halfCovered;
    } cases[] = {
        {"100 %", 1, 1, {59}, {60}, 1, 1},
        {"skin at 150 %", 1.5, 1, {89, 90}, {90, 91}, 2, 0},
        {"skin at 200 %", 2, 1, {119, 120}, {120, 121}, 2, 0},
        {"window at 150 %", 1, 1.5, {88, 89}, {90, 91}, 2, 0},
        {"window at 200 %", 1, 2, {118, 119}, {120, 121}, 2, 0},
    };
    for (const Case& c : cases) {
        const int size = int(120 * c.zoom), pixels = int(120 * c.zoom * c.deviceScale);
        Grid grid(size, size);
        Velk::Containers::CNamedAttributes element;
        ApplyGridOptions(grid.drawer, element, c.zoom);
        grid.x.SetParamInfo(&continuous);
        grid.y.SetParamInfo(&continuous);
        CCanvas canvas(pixels, pixels, c.deviceScale);
        canvas.Draw(grid.drawer);
        canvas.Save(std::string("grid-continuous-") + std::to_string(int(c.zoom * c.deviceScale * 100)));
        EXPECT_EQ(grid.Rows(canvas, 10, kOrigin), c.originRows) << c.name;
        EXPECT_EQ(grid.Columns(canvas, 10, kOrigin), c.originColumns) << c.name;
        int others = 0;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x)
                others += canvas.Pixel(x, y) != kMain && canvas.Pixel(x, y) != kOrigin;
        EXPECT_EQ(others, c.halfCovered) << c.name
                                         << ": every pixel covered whole, none twice while its neighbour is left out";

        // Five rows of a stepped axis: bands of whole pixels, the edge ones
        // inside the area, nothing half-covered around them.
        grid.x.SetParamInfo(nullptr);
        grid.drawer.SetXEnabled(false);
        grid.y.SetParamInfo(&five);
        CCanvas stepped(pixels, pixels, c.deviceScale);
        stepped.Draw(grid.drawer);
        std::vector<int> runs;
        bool partial = false;
        for (int y = 0; y < pixels; ++y) {
            const uint32_t pixel = stepped.Pixel(10, y);
            partial = partial || (pixel != 0 && pixel != kMain && pixel != kOrigin);
            if (pixel != 0 && (y == 0 || stepped.Pixel(10, y - 1) == 0))
                runs.push_back(0);
            if (pixel != 0)
                ++runs.back();
        }
        EXPECT_FALSE(partial) << c.name;
        EXPECT_EQ(runs, std::vector<int>(5, c.band)) << c.name;
        EXPECT_EQ(stepped.Pixel(10, 0), kMain) << c.name;
        EXPECT_EQ(stepped.Pixel(10, pixels - 1), kMain) << c.name;
    }
}

// Counts published to skins and scripts reach 2^31 - 1 and zooms have no
// limit: a draw never strokes much more than a line per pixel.
TEST(GridGraphicsTest, HugeCountsAndZoomsAreBoundedByThePixels)
{
    CParamInfo continuous(kParamTypeContinuous, 0, 1, 0);
    struct Case
    {
        const char* name;
        int positions;
        int subdivisions;
        double zoom, offset;
    } cases[] = {
        {"huge sub-division count", 11, 2147483647, 1, 0},
        {"huge positions count", 2147483647, 0, 1, 0},
        {"huge positions count with sub-divisions", 2147483647, 2147483647, 1, 0},
        {"origin a million widths away", 11, 3, 1e6, 1},
        {"origin so far that a step no longer moves the count", 11, 3, 1e30, 1},
    };
    for (const Case& c : cases) {
        Grid grid(101, 101);
        grid.x.SetParamInfo(&continuous);
        grid.y.SetParamInfo(&continuous);
        for (CParamViewerConfig* axis : {&grid.x, &grid.y}) {
            axis->SetPositionsCount(c.positions);
            axis->SetZoom(c.zoom);
            axis->SetOffset(c.offset);
        }
        grid.drawer.SetXSubdivCount(c.subdivisions);
        grid.drawer.SetYSubdivCount(c.subdivisions);
        CRecordingSurface surface;
        grid.drawer.Draw(surface);
        EXPECT_LE(Matching(surface.calls, "StrokePath").size(), 2u * 4 * 101) << c.name;
    }
}

TEST(GridGraphicsTest, SkinOptionsEventsAndExtraPixels)
{
    CParamInfo info(kParamTypeInteger, 0, 2, 0);
    Grid grid(100, 50);
    Velk::Containers::CNamedAttributes element;
    element.SetValue("line_width", "2");
    element.SetValue("subdiv_line_width", "1");
    element.SetValue("x_subdiv_count", "4");
    element.SetValue("pen_style", "dash");
    ApplyGridOptions(grid.drawer, element, 1.5);
    EXPECT_EQ(grid.drawer.GetXSubdivCount(), 4);
    EXPECT_EQ(grid.drawer.GetYSubdivCount(), 0);
    grid.x.SetParamInfo(&info);
    grid.y.SetParamInfo(&info);
    CRecordingSurface surface;
    grid.drawer.Draw(surface);
    EXPECT_EQ(grid.drawer.GetLineWidth(), 3);
    EXPECT_EQ(grid.drawer.GetOriginLineWidth(), 3) << "the origin's defaulting to the main one";
    EXPECT_EQ(grid.drawer.GetSubdivLineWidth(), 1.5);
    // Sub-divisions and main columns, then the rows and the origins, all of
    // main and origin width; each set only when it changes.
    EXPECT_EQ(Matching(surface.calls, "SetLineWidth"),
              (Calls{"SetLineWidth 1", "SetLineWidth 2", "SetLineWidth 3", "SetLineWidth 2", "SetLineWidth 3"}))
        << "sub-divisions 1.5 pixels wide are drawn on 2 whole pixels";

    CEventRecorder events;
    events.Watch(grid.drawer.GetExtraPixelsChangedEvent(), "extra");
    struct CCount : Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>
    {
        int count = 0;
        void Notify(const Velk::Core::C2DRectangle&) override { ++count; }
    } redraws;
    grid.drawer.GetInvalidateEvent()->AddListener(&redraws);
    grid.y.SetZoom(3);
    EXPECT_EQ(events.Take(), VelkWidgetsTest::Events{"extra"});
    EXPECT_EQ(redraws.count, 1) << "the configuration changed";
    EXPECT_EQ(grid.drawer.GetYExtraPixels(), 100);
    grid.drawer.SetXSubdivCount(4);
    grid.drawer.SetOpacity(0.5);
    EXPECT_EQ(redraws.count, 1);
    grid.drawer.SetXEnabled(false);
    EXPECT_EQ(redraws.count, 2);
    Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>* listener = &redraws;
    grid.drawer.GetInvalidateEvent()->RemoveListener(listener, false);
}

// A curve grid: the same drawer over a curve control's configurations.
TEST(GridGraphicsTest, ACurveGridDrawsAsAGridOverTheSameAxes)
{
    auto curve = std::make_unique<CCaptureCurve>();
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    Velk::DataModel::Controls::CCurveViewer viewer(curve.get());
    viewer.GetXConfig().SetPositionsCount(11);
    CGridGraphics curveGrid(viewer.GetXConfig(), viewer.GetYConfig());
    curveGrid.SetSize(C2DSize(101, 10));
    curveGrid.SetYEnabled(false);
    curveGrid.SetOriginColor({0, 0, 255});
    CCanvas canvas(101, 10);
    canvas.Draw(curveGrid);
    EXPECT_EQ(canvas.InkedColumns(5), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// A curve grid in a skin built at 150 % or 200 % widens its lines with the
// rest of the skin, as a grid does; "line_width" reads as a grid's. At 100 % a
// line two pixels wide is a stroke centred on its pixel: half of each
// neighbour too (the edge columns clipped).
TEST(GridGraphicsTest, ACurveGridsLinesWidenWithTheSkinsScale)
{
    auto curve = std::make_unique<CCaptureCurve>();
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    struct Case
    {
        double scale;
        const char* lineWidth;
        std::vector<int> runs;
        int rows;
    } cases[] = {{1, nullptr, std::vector<int>(5, 1), 2},
                 {1.5, nullptr, std::vector<int>(5, 2), 4},
                 {2, nullptr, std::vector<int>(5, 2), 4},
                 {1, "2", {2, 3, 3, 3, 2}, 4},
                 {2, "1.5", std::vector<int>(5, 3), 6}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.scale) + (c.lineWidth ? std::string(" width ") + c.lineWidth : "");
        CGUICurveGridViewer grid(curve.get());
        Velk::Containers::CNamedAttributes element;
        element.SetValue("x_positions_count", "5");
        element.SetValue("y_positions_count", "2");
        if (c.lineWidth)
            element.SetValue("line_width", c.lineWidth);
        grid.ApplyOptions(element, c.scale);
        const int width = int(100 * c.scale), height = int(20 * c.scale);
        grid.GetDrawer().SetSize(C2DSize(width, height));
        CCanvas canvas(width, height);
        canvas.Draw(grid.GetDrawer());
        canvas.Save("curve-grid-" + std::to_string(int(c.scale * 100)));
        std::vector<int> runs;
        const std::vector<int> inked = canvas.InkedColumns(height / 2);
        for (size_t i = 0; i < inked.size(); ++i) {
            if (i == 0 || inked[i] != inked[i - 1] + 1)
                runs.push_back(0);
            ++runs.back();
        }
        EXPECT_EQ(runs, c.runs) << name;
        EXPECT_EQ(canvas.InkedRows(width / 3).size(), size_t(c.rows)) << name << ": the top and bottom rows";
    }
}

// The labels a ruler writes, in order, each with where it was placed.
Calls Labels(CGUIRulerGraphics& drawer)
{
    CRecordingSurface surface;
    surface.clipExtents = {0, 0, 1000, 1000};
    drawer.Draw(surface);
    Calls labels;
    std::string at;
    for (const std::string& call : surface.calls) {
        if (call.rfind("Translate", 0) == 0 && at.empty())
            at = call.substr(10);
        if (call.rfind("WriteText", 0) == 0) {
            labels.push_back(call.substr(10) + " @ " + at);
            at.clear();
        }
    }
    return labels;
}

struct Ruler
{
    Ruler(int width, int height, double min, double max, double defaultValue)
        : info(kParamTypeContinuous, min, max, defaultValue)
        , drawer(config)
    {
        config.SetParamInfo(&info);
        drawer.SetSize(C2DSize(width, height));
        drawer.SetCenterLabels(false);
    }
    Calls Labels() { return ::Labels(drawer); }

    CParamInfo info;
    CParamViewerConfig config;
    CGUIRulerGraphics drawer;
};

TEST(RulerGraphicsTest, LabelsSitAtThePositionsFromTheOriginOutwards)
{
    Ruler ruler(101, 20, 0, 100, 0);
    ruler.config.SetPositionsCount(5);
    const Calls labels = ruler.Labels();
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].substr(labels[0].find('@')), "@ 0 0");
    EXPECT_EQ(labels[1].substr(labels[1].find('@')), "@ 25 0");
    EXPECT_EQ(labels[4].substr(labels[4].find('@')), "@ 100 0");
    EXPECT_EQ(labels[2].substr(0, 2), "50") << labels[2];

    // Origin in the middle: its label first, then upwards, then downwards;
    // 1.5 and -0.5 lie beyond the half-step slack.
    Ruler middle(101, 20, -1, 1, 0);
    middle.config.SetPositionsCount(3);
    const Calls order = middle.Labels();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].substr(order[0].find('@')), "@ 50 0");
    EXPECT_EQ(order[1].substr(order[1].find('@')), "@ 100 0");
    EXPECT_EQ(order[2].substr(order[2].find('@')), "@ 0 0");
    EXPECT_EQ(order[1][0], '1');
    EXPECT_EQ(order[2][0], '-');
}

TEST(RulerGraphicsTest, VerticalRulersCountFromTheBottomInsideTheirMargins)
{
    Ruler ruler(30, 100, 0, 1, 0);
    ruler.config.SetPositionsCount(2);
    ruler.drawer.SetVertical(true);
    ruler.drawer.SetMargin(10);
    const Calls labels = ruler.Labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].substr(labels[0].find('@')), "@ 0 90");
    EXPECT_EQ(labels[1].substr(labels[1].find('@')), "@ 0 11");

    // Centred labels move by half their size.
    ruler.drawer.SetCenterLabels(true);
    const Calls centred = ruler.Labels();
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_NE(centred[0].substr(centred[0].find('@')), "@ 0 90");
}

TEST(RulerGraphicsTest, NothingWithoutDescriptionAndBoundedLabels)
{
    CParamViewerConfig config;
    CGUIRulerGraphics unconnected(config);
    unconnected.SetSize(C2DSize(100, 20));
    CRecordingSurface surface;
    unconnected.Draw(surface);
    EXPECT_TRUE(Matching(surface.calls, "WriteText").empty());

    Ruler crowded(50, 20, 0, 1, 0);
    crowded.config.SetPositionsCount(2147483647);
    EXPECT_LE(crowded.Labels().size(), 51u) << "at most a label per pixel";
    Ruler far(50, 20, 0, 1, 0);
    far.config.SetPositionsCount(11);
    far.config.SetZoom(1e7);
    far.config.SetOffset(1);
    EXPECT_LE(far.Labels().size(), 40u) << "a deep zoom starts near the area";
    far.config.SetZoom(1e30);
    EXPECT_LE(far.Labels().size(), 40u) << "so far that a step no longer moves the count";
}

TEST(RulerGraphicsTest, SkinOptionsAndAPicture)
{
    Ruler ruler(201, 10, 0, 10, 0);
    Velk::Containers::CNamedAttributes element;
    element.SetValue("orientation", "horizontal");
    element.SetValue("margin", "3");
    element.SetValue("text_h_align", "center");
    ApplyRulerOptions(ruler.drawer, element, 2.0);
    EXPECT_EQ(ruler.drawer.GetMargin(), 6);
    EXPECT_TRUE(ruler.drawer.IsCenteringLabels());
    EXPECT_FALSE(ruler.drawer.IsVertical());
    EXPECT_EQ(ruler.drawer.GetTextDrawer().GetTextFormat().verticalAlignment, 0) << "top when not given";

    Velk::Graphics::CFontDescription font;
    font.SetFaceName("DejaVu Sans");
    font.SetSize(11, Velk::Graphics::kFontSizeEm);
    ruler.drawer.SetFont(font);
    ruler.drawer.FitToText();
    C2DSize size;
    ruler.drawer.GetSize(size);
    EXPECT_EQ(size.width, 201);
    EXPECT_GT(size.height, 8);
    EXPECT_LT(size.height, 30);

    ruler.config.SetPositionsCount(6);
    ruler.drawer.SetTextColor({0, 0, 0});
    CCanvas canvas(201, size.height);
    canvas.Fill(1, 1, 1);
    canvas.Draw(ruler.drawer);
    canvas.Save("ruler");
    int ink = 0;
    for (int x = 90; x < 112; ++x)
        for (int y = 0; y < size.height; ++y)
            ink += (canvas.Pixel(x, y) & 0xFF) < 128;
    EXPECT_GT(ink, 5) << "the label of 5 in the middle";
}

// Each label sits on the column of its grid line at every scale: positions
// are reckoned from the origin in pixels as the grid's are, so an origin on a
// half pixel (the middle of an even extent) never puts a label one pixel
// beside its line.
TEST(RulerGraphicsTest, LabelsSitOnTheGridsColumnsAtEveryScale)
{
    CParamInfo info(kParamTypeContinuous, -1, 1, 0);
    for (const double scale : {1.0, 1.5, 2.0}) {
        for (const int positions : {7, 15, 29, 35, 36}) {
            const std::string name = std::to_string(scale) + ", " + std::to_string(positions) + " positions";
            const int margin = int(4 * scale), width = int(120 * scale);
            Grid grid(width, 10);
            grid.x.SetParamInfo(&info);
            grid.x.SetPositionsCount(positions);
            grid.drawer.SetYEnabled(false);
            CCanvas canvas(width, 10);
            canvas.Draw(grid.drawer);
            std::vector<int> lines = grid.Columns(canvas, 5, kMain);
            const std::vector<int> origin = grid.Columns(canvas, 5, kOrigin);
            lines.insert(lines.end(), origin.begin(), origin.end());
            std::sort(lines.begin(), lines.end());

            Ruler ruler(width + 2 * margin, 20, -1, 1, 0);
            ruler.config.SetPositionsCount(positions);
            ruler.drawer.SetMargin(margin);
            std::vector<int> labels;
            for (const std::string& label : ruler.Labels()) {
                // Labels within half a step beyond the ends have no line.
                const int at = std::stoi(label.substr(label.find('@') + 2)) - margin;
                if (at >= 0 && at < width)
                    labels.push_back(at);
            }
            std::sort(labels.begin(), labels.end());
            EXPECT_EQ(labels, lines) << name;
        }
    }
}

// Curve rulers: the ruler over a curve control's axes, so that its labels
// move with the same zoom and offset as the curve's graph; their margins are
// not scaled.
TEST(RulerGraphicsTest, CurveRulersFollowTheCurvesAxes)
{
    auto curve = std::make_unique<CCaptureCurve>();
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 10, 0).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    Velk::DataModel::Controls::CCurveViewer viewer(curve.get());
    viewer.GetXConfig().SetPositionsCount(11);
    viewer.GetXConfig().SetZoom(2);
    CGUIRulerGraphics xRuler(viewer.GetXConfig());
    xRuler.SetSize(C2DSize(101, 20));
    Velk::Containers::CNamedAttributes element;
    element.SetValue("v_margin", "4");
    element.SetValue("margin", "9");
    ApplyCurveRulerOptions(xRuler, element, false);
    EXPECT_EQ(xRuler.GetMargin(), 0) << "no \"margin\" fallback";
    EXPECT_FALSE(xRuler.IsCenteringLabels());
    const Calls labels = Labels(xRuler);
    ASSERT_EQ(labels.size(), 6u) << "values 0 to 5 are visible";
    EXPECT_EQ(labels[0].substr(labels[0].find('@')), "@ 0 0") << "value 0 at the origin";
    EXPECT_EQ(labels[1].substr(labels[1].find('@')), "@ 20 0") << "value 1 at zoom 2, where the graph shows it";
    EXPECT_EQ(labels[1].substr(0, 1), "1");

    CGUIRulerGraphics yRuler(viewer.GetYConfig());
    ApplyCurveRulerOptions(yRuler, element, true);
    EXPECT_EQ(yRuler.GetMargin(), 4);
    EXPECT_TRUE(yRuler.IsVertical());
    viewer.Disconnect();
    yRuler.SetSize(C2DSize(20, 100));
    EXPECT_TRUE(Labels(yRuler).empty()) << "nothing without a curve";
}

} // namespace
