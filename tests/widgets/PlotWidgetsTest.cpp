// The plot widgets: each one in a window-less tree hosted by a window shows
// exactly its drawer's picture; model changes reach the screen only as
// invalidations; the skin options reach the binding objects and the drawer;
// the curve-over-time map scrolls on the window's timers.
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TIArgCommand.h"
#include "core/system/CManualPerformanceClock.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/plotwidgets/CGUIColorScaleViewer.h"
#include "widgets/plotwidgets/CGUICurveGridViewer.h"
#include "widgets/plotwidgets/CGUICurveOverTimeColorMap.h"
#include "widgets/plotwidgets/CGUICurveViewer.h"
#include "widgets/plotwidgets/CGUIGrid.h"
#include "widgets/plotwidgets/CGUIRuler.h"
#include "widgets/plotwidgets/CGUISurfaceColorMap.h"
#include "widgets/plotwidgets/CXYCurvesViewer.h"
#include "graphics/fonts/CFontDescription.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/PlotTestSupport.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::GUI::CLightWidgetAdapter;
using Velk::GUI::ILightWidget;
using VelkPlotsTest::CCanvas;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr double kTwoPi = 6.283185307179586;

template <Velk::Math::UnaryLibraryFunction F>
std::unique_ptr<CCaptureCurve> MakeCurve(double xMin, double xMax, double yMin, double yMax, double yDefault = 0)
{
    auto curve = std::make_unique<CCaptureCurve>(Velk::Math::TFunction<F>::GetInstance()->Clone(), true);
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, xMin, xMax, xMin).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, yMin, yMax, yDefault).get());
    return curve;
}

// z = x + y over the unit square, z from 0 to 2.
std::unique_ptr<CCaptureSurface> MakeSumSurface()
{
    auto surface = std::make_unique<CCaptureSurface>(
        Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Sum>::GetInstance()->Clone(), true);
    CSurfaceInfo& info = surface->GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 2).get());
    return surface;
}

Velk::Graphics::CFontDescription LabelFont()
{
    Velk::Graphics::CFontDescription font;
    font.SetFaceName("DejaVu Sans");
    font.SetSize(9, Velk::Graphics::kFontSizeEm);
    return font;
}

// A white panel hosted by a window in a frame; widgets are placed on it.
class PlotWidgetsTest : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        LightGuiTest::SetUp();
        panel = new Velk::Test::CTestLightWidget("panel", &log, C2DSize(10, 10), {255, 255, 255});
        adapter = std::make_unique<CLightWidgetAdapter>(panel, true);
    }

    void TearDown() override
    {
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        if (picture)
            cairo_surface_destroy(picture);
        GuiTest::TearDown();
    }

    template <class TWidget>
    TWidget* Place(TWidget* widget, int x, int y, const C2DSize& size)
    {
        widget->SetSize(size);
        widget->SetPosition(C2DPoint(x, y));
        panel->AddChild(widget, true, nullptr);
        placed.push_back(widget);
        return widget;
    }

    void Show(const C2DSize& size)
    {
        panel->SetSize(size);
        frame.SetPosition(C2DPoint(100, 100));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
    }

    // Captures the hosted tree into a PNG of the test's folder, and keeps the
    // picture for PixelAt.
    void Capture(const std::string& name)
    {
        const std::string path = OutputPath(name + ".png");
        ASSERT_TRUE(StandIn::CaptureWindow(adapter->GetHandle(), path.c_str()));
        if (picture)
            cairo_surface_destroy(picture);
        picture = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    }

    uint32_t PixelAt(ILightWidget* widget, int x, int y)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        return *reinterpret_cast<const uint32_t*>(data + size_t(p.y + y) * size_t(stride) + size_t(p.x + x) * 4);
    }

    // The widget's area of the window, written to a PNG of the test's folder.
    void SaveWidget(ILightWidget* widget, const std::string& name)
    {
        C2DSize size;
        widget->GetSize(size);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = PixelAt(widget, x, y);
        cairo_surface_mark_dirty(image);
        cairo_surface_write_to_png(image, OutputPath(name + ".png").c_str());
        cairo_surface_destroy(image);
    }

    // Pixels where the window differs from the widget's drawer drawn alone
    // on white, by more than a tolerance; the count of non-white pixels.
    struct CComparison
    {
        int differing = 0;
        int inked = 0;
    };
    CComparison CompareWithDrawer(ILightWidget* widget, int tolerance)
    {
        C2DSize size;
        widget->GetSize(size);
        CCanvas canvas(size.width, size.height);
        canvas.Fill(1, 1, 1);
        canvas.Draw(*widget->GetGraphics());
        CComparison result;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const uint32_t shown = PixelAt(widget, x, y);
                result.differing += VelkPlotsTest::Near(shown, canvas.Pixel(x, y), tolerance) ? 0 : 1;
                result.inked += shown != 0xFFFFFFFFu;
            }
        return result;
    }

    // The models outlive the widgets, which go in TearDown.
    std::unique_ptr<CCaptureCurve> sine = MakeCurve<&Velk::Math::FunctionsLibrary::Sin>(0, kTwoPi, -1, 1);
    std::unique_ptr<CCaptureCurve> cosine = MakeCurve<&Velk::Math::FunctionsLibrary::Cos>(0, kTwoPi, -1, 1);
    std::unique_ptr<CCaptureSurface> surface = MakeSumSurface();
    CParamInfo unit{kParamTypeContinuous, 0, 1, 0};
    CParamInfo centred{kParamTypeContinuous, 0, 1, 0.5};
    CParamInfo percent{kParamTypeContinuous, 0, 100, 0};
    Velk::System::CManualPerformanceClock clock;

    Velk::Test::CLog log;
    Velk::Test::CTestLightWidget* panel = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    Velk::GUI::CFrameWindow frame;
    std::vector<ILightWidget*> placed;
    cairo_surface_t* picture = nullptr;
};

TEST_F(PlotWidgetsTest, EveryWidgetShowsItsDrawersPictureInAHostedTree)
{
    auto* graph = Place(new CGUICurveViewer(sine.get()), 10, 10, C2DSize(200, 100));
    graph->GetDrawer().SetColor({200, 0, 0});
    graph->GetDrawer().SetLineWidth(2);

    auto* grid = Place(new CGUIGrid, 220, 10, C2DSize(101, 101));
    grid->SetXParamInfo(&unit);
    grid->SetYParamInfo(&centred);
    grid->GetXConfig().SetPositionsCount(11);
    grid->GetYConfig().SetPositionsCount(3);
    grid->GetDrawer().SetColor({160, 160, 160});
    grid->GetDrawer().SetOriginColor({0, 0, 200});
    grid->GetDrawer().SetSubdivColor({220, 220, 220});
    grid->GetDrawer().SetXSubdivCount(1);

    auto* xy = Place(new CXYCurvesViewer(sine.get(), cosine.get()), 330, 10, C2DSize(100, 100));
    xy->GetDrawer().SetGraphStyle(CXYCurvesGraphics::kCurve);
    xy->GetDrawer().SetColor({0, 150, 0});
    xy->GetDrawer().SetAntiAlias(true);

    auto* map = Place(new CGUISurfaceColorMap(surface.get()), 440, 10, C2DSize(120, 80));
    map->GetSurfaceViewer().GetXConfig().SetPositionsCount(5);
    map->GetSurfaceViewer().GetYConfig().SetPositionsCount(5);
    map->GetDrawer().SetLowColor({0, 0, 255});
    map->GetDrawer().SetHighColor({255, 0, 0});

    auto* ruler = Place(new CGUIRuler, 10, 120, C2DSize(201, 16));
    ruler->GetConfig().SetParamInfo(&percent);
    ruler->GetConfig().SetPositionsCount(5);
    ruler->GetDrawer().SetFont(LabelFont());
    ruler->GetDrawer().SetTextColor({0, 0, 0});

    auto* scale = Place(new CGUIColorScaleViewer, 220, 120, C2DSize(200, 16));
    scale->GetConfig().SetParamInfo(&unit);
    scale->GetConfig().SetPositionsCount(3);
    scale->GetDrawer().SetLowColor({255, 0, 0});
    scale->GetDrawer().SetHighColor({0, 0, 255});

    auto* curveGrid = Place(new CGUICurveGridViewer(sine.get()), 10, 150, C2DSize(101, 81));
    curveGrid->GetCurveViewer().GetXConfig().SetPositionsCount(5);
    curveGrid->GetCurveViewer().GetYConfig().SetPositionsCount(5);
    curveGrid->GetDrawer().SetColor({120, 120, 120});
    curveGrid->GetDrawer().SetOriginColor({200, 0, 200});

    auto* xRuler = Place(new CGUIXCurveRuler(sine.get()), 120, 150, C2DSize(200, 16));
    xRuler->GetCurveViewer().GetXConfig().SetPositionsCount(5);
    xRuler->GetDrawer().SetFont(LabelFont());
    xRuler->GetDrawer().SetTextColor({0, 0, 120});

    auto* yRuler = Place(new CGUIYCurveRuler(sine.get()), 330, 150, C2DSize(40, 81));
    yRuler->GetCurveViewer().GetYConfig().SetPositionsCount(3);
    yRuler->GetDrawer().SetFont(LabelFont());
    yRuler->GetDrawer().SetTextColor({120, 0, 0});
    yRuler->GetDrawer().SetMargin(6);

    auto* history = Place(new CGUICurveOverTimeColorMap(adapter->GetTimerProvider(), sine.get(), &clock), 380, 150,
                          C2DSize(100, 60));
    history->GetDrawer().SetDuration(1000);
    history->GetDrawer().SetHighColor({255, 200, 0});

    Show(C2DSize(580, 240));
    // Half the history: 50 columns of one per 20 ms, on the window's timers.
    for (int tick = 0; tick < 10; ++tick) {
        clock.AdvanceMilliseconds(50);
        StandIn::AdvanceTime(50);
        StandIn::PumpMessages();
    }
    EXPECT_EQ(history->GetDrawer().GetHead(), 50) << "the first line at 0, then five per refresh";
    Capture("plots");

    const char* names[] = {"curve-graph", "grid",        "xy-curves",   "surface-map",  "ruler",
                           "color-scale", "curve-grid", "x-curve-ruler", "y-curve-ruler", "curve-over-time"};
    for (size_t i = 0; i < placed.size(); ++i) {
        SaveWidget(placed[i], names[i]);
        // Text and anti-aliased lines may round differently on the window.
        const CComparison c = CompareWithDrawer(placed[i], 2);
        EXPECT_EQ(c.differing, 0) << names[i];
        EXPECT_GT(c.inked, 30) << names[i] << " drew something";
    }

    // A few pixels that the plots must show.
    EXPECT_EQ(PixelAt(grid, 10, 30), 0xFFA0A0A0u) << "a main line one tenth across";
    EXPECT_EQ(PixelAt(grid, 0, 30), 0xFF0000C8u) << "the X origin on the left edge";
    EXPECT_EQ(PixelAt(grid, 35, 50), 0xFF0000C8u) << "the Y origin across the middle";
    EXPECT_EQ(PixelAt(grid, 5, 30), 0xFFDCDCDCu) << "a sub-division";
    EXPECT_EQ(PixelAt(scale, 0, 8), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(scale, 199, 8), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(map, 0, 79), 0xFF0000FFu) << "the low colour at (0, 0)";
    EXPECT_EQ(PixelAt(map, 119, 0), 0xFFFF0000u) << "the high colour at (1, 1)";
    // sin at the quarter period: the top row, a quarter across.
    EXPECT_TRUE(VelkPlotsTest::Near(PixelAt(graph, 50, 0), 0xFFC80000u, 40)) << std::hex << PixelAt(graph, 50, 0);
    EXPECT_NE(PixelAt(history, 99, 30), 0xFFFFFFFFu) << "the newest column at the right edge";
    EXPECT_EQ(PixelAt(history, 10, 30), 0xFFFFFFFFu) << "the older half is still empty";
}

// Every widget is read-only and draws through its drawer; its size is the
// drawer's.
TEST(PlotWidgetShapeTest, WidgetsDrawThroughTheirDrawerAndIgnoreTheMouse)
{
    struct Case
    {
        const char* name;
        std::function<ILightWidget*()> make;
    };
    const Case cases[] = {
        {"curve graph", [] { return new CGUICurveViewer; }},
        {"grid", [] { return new CGUIGrid; }},
        {"ruler", [] { return new CGUIRuler; }},
        {"colour scale", [] { return new CGUIColorScaleViewer; }},
        {"xy curves", [] { return new CXYCurvesViewer; }},
        {"curve grid", [] { return new CGUICurveGridViewer; }},
        {"x curve ruler", [] { return new CGUIXCurveRuler; }},
        {"y curve ruler", [] { return new CGUIYCurveRuler; }},
        {"surface map", [] { return new CGUISurfaceColorMap; }},
        {"curve over time", [] { return new CGUICurveOverTimeColorMap(nullptr); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ILightWidget> widget(c.make());
        EXPECT_FALSE(widget->IsMouseSensitive()) << c.name;
        widget->SetSize(C2DSize(37, 21));
        C2DSize drawn;
        widget->GetGraphics()->GetSize(drawn);
        EXPECT_EQ(drawn, C2DSize(37, 21)) << c.name;
        // An unconnected widget draws without failing.
        CCanvas canvas(37, 21);
        canvas.Draw(*widget->GetWidgetGraphics());
    }
}

// A change of the curve, of an axis or of an option invalidates the whole
// widget; nothing is drawn until the host paints. Destroying the widget
// leaves the curve free to change.
TEST(PlotWidgetShapeTest, ChangesInvalidateTheWholeWidgetAndStopWithIt)
{
    auto curve = MakeCurve<&Velk::Math::FunctionsLibrary::Sin>(0, kTwoPi, -1, 1);
    auto graph = std::make_unique<CGUICurveViewer>(curve.get());
    graph->SetSize(C2DSize(60, 40));
    std::vector<Velk::Core::C2DRectangle> areas;
    struct CAreaRecorder : Velk::Core::TIArgCommand<const Velk::Core::C2DRectangle&>
    {
        explicit CAreaRecorder(std::vector<Velk::Core::C2DRectangle>& a) : areas(a) {}
        void Execute(const Velk::Core::C2DRectangle& area) override { areas.push_back(area); }
        std::vector<Velk::Core::C2DRectangle>& areas;
    } recorder(areas);
    graph->GetInvalidatedEvent()->AddListener(&recorder);

    curve->SetValue(*Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Cos>::GetInstance());
    graph->GetCurveViewer().GetXConfig().SetZoom(2);
    graph->GetDrawer().SetColor({1, 2, 3});
    graph->GetDrawer().SetColor({1, 2, 3});
    ASSERT_EQ(areas.size(), 3u) << "curve, zoom, colour; an unchanged colour redraws nothing";
    for (const auto& area : areas)
        EXPECT_EQ(area, Velk::Core::C2DRectangle(0, 0, 60, 40));
    graph->GetInvalidatedEvent()->RemoveListener(&recorder);

    graph.reset();
    curve->SetValue(*Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Sin>::GetInstance());
}

TEST(PlotWidgetOptionsTest, SkinOptionsReachTheBindingObjectsAndTheDrawer)
{
    Velk::Containers::CNamedAttributes element;
    element.SetValue("line_width", "1.5");
    element.SetValue("orientation", "vertical");
    element.SetValue("x_positions_count", "5");
    element.SetValue("y_zoom", "2");
    element.SetValue("graph_style", "filled");
    element.SetValue("margin", "4");
    element.SetValue("v_margin", "3");
    element.SetValue("x_curve.y_zoom", "3");
    element.SetValue("y_curve.x_positions_count", "7");
    element.SetValue("positions_count", "10");
    element.SetValue("z_zoom", "4");
    element.SetValue("duration_ms", "2000");

    CGUICurveViewer graph;
    graph.ApplyOptions(element, 2.0);
    EXPECT_EQ(graph.GetDrawer().GetLineWidth(), 3.0) << "1.5 at scale 2";
    EXPECT_EQ(graph.GetDrawer().GetGraphStyle(), CCurveGraphics::kFilled);
    EXPECT_TRUE(graph.GetCurveViewer().IsVertical());
    EXPECT_EQ(graph.GetCurveViewer().GetXConfig().GetPositionsCount(), 5);
    EXPECT_EQ(graph.GetCurveViewer().GetYConfig().GetZoom(), 2.0);

    CGUIRuler ruler;
    ruler.ApplyOptions(element, 2.0);
    EXPECT_TRUE(ruler.GetDrawer().IsVertical());
    EXPECT_EQ(ruler.GetDrawer().GetMargin(), 6) << "the vertical margin, scaled";
    CGUIYCurveRuler yRuler;
    yRuler.ApplyOptions(element);
    EXPECT_EQ(yRuler.GetDrawer().GetMargin(), 3) << "a curve ruler's margin is not scaled";
    EXPECT_TRUE(yRuler.GetDrawer().IsVertical());
    CGUIXCurveRuler xRuler;
    xRuler.ApplyOptions(element);
    EXPECT_EQ(xRuler.GetDrawer().GetMargin(), 0) << "no \"margin\" fallback";
    EXPECT_FALSE(xRuler.GetDrawer().IsVertical());

    CXYCurvesViewer xy;
    xy.ApplyOptions(element, 1.0);
    EXPECT_EQ(xy.GetXCurveViewer().GetYConfig().GetZoom(), 3.0);
    EXPECT_EQ(xy.GetYCurveViewer().GetXConfig().GetPositionsCount(), 7);
    EXPECT_EQ(xy.GetDrawer().GetPointsCount(), 10);

    CGUISurfaceColorMap map;
    map.ApplyOptions(element);
    EXPECT_EQ(map.GetSurfaceViewer().GetZConfig().GetZoom(), 4.0);
    EXPECT_EQ(map.GetSurfaceViewer().GetXConfig().GetPositionsCount(), 5);
    EXPECT_EQ(map.GetDrawer().GetOrientation(), 1);

    CGUICurveOverTimeColorMap history(nullptr);
    history.ApplyOptions(element);
    EXPECT_EQ(history.GetCurveViewer().GetXConfig().GetZoom(), 2.0) << "\"y_\" sets the curve's x axis";
    EXPECT_EQ(history.GetCurveViewer().GetYConfig().GetZoom(), 4.0) << "\"z_\" its values";
    EXPECT_EQ(history.GetDrawer().GetDuration(), 2000);
    EXPECT_EQ(history.GetRefreshPeriod(), 50);

    CGUIColorScaleViewer scale;
    scale.ApplyOptions(element);
    EXPECT_EQ(scale.GetDrawer().IsVertical(), 1);

    // A grid axis without a description is off.
    CParamInfo info(kParamTypeContinuous, 0, 1, 0);
    CGUIGrid grid;
    grid.SetXParamInfo(&info);
    grid.SetYParamInfo(nullptr);
    EXPECT_TRUE(grid.GetDrawer().IsXEnabled());
    EXPECT_FALSE(grid.GetDrawer().IsYEnabled());
    grid.ApplyOptions(element, 2.0);
    EXPECT_EQ(grid.GetXConfig().GetPositionsCount(), 5);
}

} // namespace
