// The surface and curve-over-time colour maps: cell grids from sample rates
// and positions counts, orientation, opacity, the history ring on a driven
// clock (lines per elapsed time, pause, resize, long stalls), the drawing of
// its two parts and the refresh timer.
#include "core/attributes/CNamedAttributes.h"
#include "core/events/ICommand.h"
#include "core/system/CManualPerformanceClock.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/objects/CParamInfo.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TBinaryFunction.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CGUICurveOverTimeColorMapDrawer.h"
#include "widgets/plots/CGUISurfaceColorMapDrawer.h"
#include "widgets/plots/PlotAttributes.h"
#include "tests/graphics/RecordingSurface.h"
#include "tests/widgets/PlotTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DSize;
using Velk::DataModel::Controls::CParamViewerConfig;
using Velk::DataModel::Controls::IParamViewerConfig;
using Velk::Test::CRecordingSurface;
using VelkPlotsTest::CCanvas;
using VelkPlotsTest::CRecordingCurveViewer;
using VelkPlotsTest::Premultiplied;
using Calls = std::vector<std::string>;

namespace {

// A surface viewer over a plain function of the two positions; evaluations
// are counted.
class CRecordingSurfaceViewer : public Velk::DataModel::Controls::ISurfaceViewer
{
public:
    explicit CRecordingSurfaceViewer(std::function<double(double, double)> f) : m_function(std::move(f)) {}

    const IParamViewerConfig& GetXConfig() const override { return x; }
    IParamViewerConfig& GetXConfig() override { return x; }
    const IParamViewerConfig& GetYConfig() const override { return y; }
    IParamViewerConfig& GetYConfig() override { return y; }
    const IParamViewerConfig& GetZConfig() const override { return z; }
    IParamViewerConfig& GetZConfig() override { return z; }
    double GetSurfacePosition(double xPosition, double yPosition, bool) const override
    {
        ++evaluations;
        return m_function(xPosition, yPosition);
    }
    void ResetPositionsCounts() override {}
    Velk::Core::IEventProvider& GetSurfaceChangedEvent() const override { return surfaceChanged; }
    Velk::Core::IEventProvider& GetDisplayChangedEvent() const override { return displayChanged; }
    Velk::Core::IEventProvider& GetZoomChangedEvent() const override { return zoomChanged; }
    Velk::DataModel::Objects::IConstCaptureSurfaceObject* GetSurface() const override { return nullptr; }

    CParamViewerConfig x, y, z;
    mutable int evaluations = 0;
    mutable Velk::Core::CEventProvider surfaceChanged, displayChanged, zoomChanged;

private:
    std::function<double(double, double)> m_function;
};

uint32_t Grey(int v)
{
    return 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// 0xAARRGGBB of a cell of a drawer's bitmap.
uint32_t Cell(const Velk::Graphics::CDIBBitmap& bitmap, int x, int y)
{
    return static_cast<const uint32_t*>(bitmap.GetPixels())[size_t(y) * size_t(bitmap.GetSize().width) + size_t(x)];
}

TEST(SurfaceColorMapTest, CellsFollowTheSampleRateOrThePositionsCounts)
{
    struct Case
    {
        const char* name;
        int width, height;
        float rate;
        int xPositions;
        int columns, rows;
    } cases[] = {
        {"rate 0.5 on 200 x 100", 200, 100, 0.5f, -1, 100, 50},
        {"5 x positions, whatever the width", 200, 100, 1.0f, 5, 5, 100},
        {"huge rate: four cells a pixel", 20, 10, 1e6f, -1, 80, 40},
        {"huge positions count", 20, 10, 1.0f, INT_MAX, 80, 10},
    };
    for (const Case& c : cases) {
        CRecordingSurfaceViewer viewer([](double x, double) { return x; });
        viewer.x.SetPositionsCount(c.xPositions);
        CGUISurfaceColorMapDrawer drawer(viewer);
        drawer.SetSize(C2DSize(c.width, c.height));
        drawer.SetSampleRate(c.rate);
        CRecordingSurface surface;
        drawer.Draw(surface);
        EXPECT_EQ(viewer.evaluations, c.columns * c.rows) << c.name;
        const std::string rectangle = "Rectangle 0 0 " + std::to_string(c.columns) + " " + std::to_string(c.rows);
        EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(), rectangle), surface.calls.end()) << c.name;
        EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(), "SetAntialias 4"), surface.calls.end());
    }
}

TEST(SurfaceColorMapTest, XRunsAcrossAndYUpUnlessExchanged)
{
    CRecordingSurfaceViewer viewer([](double x, double y) { return x < 0.5 ? 0.0 : (y < 0.5 ? 0.5 : 1.0); });
    CGUISurfaceColorMapDrawer drawer(viewer);
    drawer.SetSize(C2DSize(40, 20));
    CCanvas canvas(40, 20);
    canvas.Draw(drawer);
    canvas.Save("surface-map");
    EXPECT_EQ(canvas.Pixel(5, 10), Grey(0)) << "left half: x below 0.5";
    EXPECT_EQ(canvas.Pixel(35, 17), Grey(127)) << "bottom right: y below 0.5";
    EXPECT_EQ(canvas.Pixel(35, 2), Grey(255));
    EXPECT_EQ(canvas.Pixel(0, 0), Grey(0)) << "corners keep their cells' colours";

    drawer.SetOrientation(1);
    canvas.Draw(drawer);
    EXPECT_EQ(canvas.Pixel(20, 17), Grey(0)) << "bottom half: x below 0.5 runs upwards";
    EXPECT_EQ(canvas.Pixel(5, 2), Grey(127)) << "top left: y below 0.5 across";
    EXPECT_EQ(canvas.Pixel(35, 2), Grey(255));
}

TEST(SurfaceColorMapTest, OpacityLowColourAndTooFewCells)
{
    // Unconnected: every cell takes the low colour.
    Velk::DataModel::Controls::CSurfaceViewer none;
    CGUISurfaceColorMapDrawer drawer(none);
    drawer.SetSize(C2DSize(10, 10));
    drawer.SetLowColor({200, 100, 0});
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    CCanvas canvas(10, 10);
    canvas.Draw(drawer);
    EXPECT_EQ(canvas.Pixel(5, 5), Premultiplied(200, 100, 0, 128));
    EXPECT_EQ(Cell(drawer.GetCellImage(), 3, 3), Premultiplied(200, 100, 0, 128)) << "cells are premultiplied";
    drawer.SetOpacity(1.0);
    canvas.Draw(drawer);
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFFC86400u);

    // Fewer than two cells a side: the cells are not computed.
    CRecordingSurfaceViewer viewer([](double, double) { return 1.0; });
    CGUISurfaceColorMapDrawer thin(viewer);
    thin.SetSize(C2DSize(1, 10));
    CCanvas empty(1, 10);
    empty.Draw(thin);
    EXPECT_EQ(viewer.evaluations, 0);
    EXPECT_EQ(empty.Pixel(0, 5), 0u);
}

TEST(SurfaceColorMapTest, OptionsNotifyTheirEventAndRedrawsFollowTheSurface)
{
    CRecordingSurfaceViewer viewer([](double, double) { return 0.0; });
    CGUISurfaceColorMapDrawer drawer(viewer);
    VelkWidgetsTest::CEventRecorder events;
    events.Watch(drawer.GetChangedEvent(), "changed");
    events.Watch(drawer.GetExtraPixelsChangedEvent(), "extra");
    Velk::Containers::CNamedAttributes element;
    element.SetValue("orientation", "vertical");
    element.SetValue("sample_rate", "0.25");
    ApplySurfaceColorMapOptions(drawer, element);
    EXPECT_EQ(drawer.GetOrientation(), 1);
    EXPECT_EQ(drawer.GetSampleRate(), 0.25f);
    drawer.SetHighColor({255, 255, 255});
    drawer.SetSmoothing(true);
    drawer.SetSize(C2DSize(100, 40));
    viewer.x.SetZoom(3);
    viewer.zoomChanged.Notify();
    EXPECT_EQ(events.Take(), (VelkWidgetsTest::Events{"changed", "changed", "extra", "extra"}));
    EXPECT_EQ(drawer.GetXExtraPixels(), 200);
}

// Through the real surface control: x + y over [0, 1] x [0, 1], its values
// 0 to 2, from blue to red, on a 5 x 5 grid of positions.
TEST(SurfaceColorMapTest, MapsAModelSurface)
{
    auto surface = std::make_unique<CCaptureSurface>(
        Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Sum>::GetInstance()->Clone(), true);
    CSurfaceInfo& info = surface->GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 2).get());
    Velk::DataModel::Controls::CSurfaceViewer viewer(surface.get());
    viewer.GetXConfig().SetPositionsCount(5);
    viewer.GetYConfig().SetPositionsCount(5);
    CGUISurfaceColorMapDrawer drawer(viewer);
    drawer.SetLowColor({0, 0, 255});
    drawer.SetHighColor({255, 0, 0});
    drawer.SetSize(C2DSize(120, 80));
    CCanvas canvas(120, 80);
    canvas.Draw(drawer);
    canvas.Save("surface-sum");
    EXPECT_EQ(canvas.Pixel(0, 79), 0xFF0000FFu) << "(0, 0): the low colour at the bottom left";
    EXPECT_EQ(canvas.Pixel(119, 0), 0xFFFF0000u) << "(1, 1): the high colour at the top right";
    EXPECT_TRUE(VelkPlotsTest::Near(canvas.Pixel(60, 40), 0xFF00FF00u, 4)) << std::hex << canvas.Pixel(60, 40);
    EXPECT_EQ(Cell(drawer.GetCellImage(), 4, 0), 0xFFFF0000u);
}

// A curve viewer whose value the test sets; a curve-over-time drawer on a
// clock the test moves.
struct History
{
    History(int width, int height, int orientation = 0)
        : viewer([this](double) { return value; })
        , drawer(viewer, &clock)
    {
        drawer.SetOrientation(orientation);
        drawer.SetSize(C2DSize(width, height));
    }
    void After(double milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        drawer.Refresh();
    }
    uint32_t Line(int line, int sample = 0) const
    {
        const Velk::Graphics::CDIBBitmap& image = *drawer.GetHistoryImage();
        return drawer.GetOrientation() == 0 ? Cell(image, line, image.GetSize().height - 1 - sample)
                                            : Cell(image, sample, line);
    }

    double value = 0.0;
    Velk::System::CManualPerformanceClock clock;
    CRecordingCurveViewer viewer;
    CGUICurveOverTimeColorMapDrawer drawer;
};

TEST(CurveOverTimeColorMapTest, OneLineForEveryDurationOverTheLines)
{
    History history(500, 10);
    history.After(0);
    EXPECT_EQ(history.drawer.GetCellGrid(), C2DSize(500, 10));
    EXPECT_EQ(history.drawer.GetHead(), 0);
    history.After(10);
    EXPECT_EQ(history.drawer.GetHead(), 1) << "5000 ms over 500 columns: a column every 10 ms";
    history.After(4);
    EXPECT_EQ(history.drawer.GetHead(), 1);
    history.After(6);
    EXPECT_EQ(history.drawer.GetHead(), 2);

    // A late refresh: five columns, four of them fading from the last sampling.
    history.value = 1.0;
    history.viewer.positions.clear();
    history.After(50);
    EXPECT_EQ(history.drawer.GetHead(), 7);
    EXPECT_EQ(history.viewer.positions.size(), 10u) << "one sampling; the skipped lines are interpolated";
    EXPECT_EQ(history.viewer.positions.back(), 1.0);
    EXPECT_TRUE(history.viewer.clamps.back());
    EXPECT_EQ(history.Line(2), Grey(0));
    EXPECT_EQ(history.Line(3), Grey(51));
    EXPECT_EQ(history.Line(5), Grey(153));
    EXPECT_EQ(history.Line(6), Grey(204));
    EXPECT_EQ(history.Line(7), Grey(255));
    EXPECT_EQ(history.Line(8), 0u) << "not written yet";
}

TEST(CurveOverTimeColorMapTest, TheNewestLineEndsAtTheRightOrTheBottomEdge)
{
    for (int orientation : {0, 1}) {
        History history(orientation == 0 ? 100 : 8, orientation == 0 ? 8 : 100, orientation);
        history.drawer.SetDuration(1000);
        history.After(0);
        history.value = 1.0;
        history.After(100);
        history.value = 0.5;
        history.After(10);
        EXPECT_EQ(history.drawer.GetHead(), 11);
        CCanvas canvas(orientation == 0 ? 100 : 8, orientation == 0 ? 8 : 100);
        canvas.Draw(history.drawer);
        canvas.Save(orientation == 0 ? "history" : "history-vertical");
        const auto at = [&](int along) { return orientation == 0 ? canvas.Pixel(along, 4) : canvas.Pixel(4, along); };
        EXPECT_EQ(at(99), Grey(127)) << "the newest line at the far edge";
        EXPECT_EQ(at(98), Grey(255));
        EXPECT_EQ(at(95), Grey(178)) << "a line of the fade from the first sampling";
        EXPECT_EQ(at(50), 0u) << "not yet written";
        EXPECT_EQ(at(88), 0u) << "line 0 was never written";
    }
}

TEST(CurveOverTimeColorMapTest, PauseFreezesResumeClearsResizeKeeps)
{
    History history(100, 10);
    history.drawer.SetDuration(1000);
    history.After(0);
    history.value = 1.0;
    history.After(10);
    history.After(290);
    ASSERT_EQ(history.drawer.GetHead(), 30);

    history.drawer.SetPaused(true);
    EXPECT_TRUE(history.drawer.IsPaused());
    history.After(200);
    EXPECT_EQ(history.drawer.GetHead(), 30) << "frozen";
    EXPECT_EQ(history.Line(20), Grey(255));

    history.drawer.SetPaused(false);
    EXPECT_EQ(history.drawer.GetHead(), -1);
    EXPECT_EQ(history.Line(20), 0u) << "resuming starts an empty history";
    CRecordingSurface surface;
    history.drawer.Draw(surface);
    EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "Paint"), 0);

    history.After(0);
    history.After(10);
    history.After(390);
    ASSERT_EQ(history.drawer.GetHead(), 40);
    history.drawer.SetSize(C2DSize(50, 10));
    history.After(0);
    EXPECT_EQ(history.drawer.GetHead(), 20) << "rescaled with the image";
    EXPECT_EQ(history.drawer.GetCellGrid(), C2DSize(50, 10));
    EXPECT_EQ(history.Line(10), Grey(255)) << "the history is kept";
    history.After(20);
    EXPECT_EQ(history.drawer.GetHead(), 21);
}

TEST(CurveOverTimeColorMapTest, AStallRefillsOneRingAtMost)
{
    History history(200, 20);
    history.After(0);
    history.value = 1.0;
    // Thirty years: one refresh, one ring of lines.
    history.After(1e12 + 15);
    const int head = history.drawer.GetHead();
    EXPECT_EQ(head, 1) << "4e10 + 1 lines";
    for (int line = 0; line < 200; ++line)
        ASSERT_EQ(history.Line(line) >> 24, 0xFFu) << "line " << line;
    history.After(25);
    EXPECT_EQ(history.drawer.GetHead(), (head + 1) % 200) << "time keeps its pace afterwards";
}

TEST(CurveOverTimeColorMapTest, NothingAdvancesWithoutRoomOrDuration)
{
    struct Case
    {
        const char* name;
        int width, height, duration;
    } cases[] = {{"one line", 1, 10, 5000}, {"one sample", 100, 1, 5000}, {"no duration", 100, 10, 0}};
    for (const Case& c : cases) {
        History history(c.width, c.height);
        history.drawer.SetDuration(c.duration);
        history.After(0);
        history.After(1000);
        EXPECT_EQ(history.drawer.GetHead(), -1) << c.name;
    }

    // The x axis' positions count sets the samples.
    History positions(100, 50);
    positions.viewer.x.SetPositionsCount(5);
    positions.After(0);
    positions.After(100);
    EXPECT_EQ(positions.drawer.GetCellGrid(), C2DSize(100, 5));
    EXPECT_EQ(positions.viewer.TakeSamples(5), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST(CurveOverTimeColorMapTest, SkinOptionsAndTheRefreshTimer)
{
    History history(100, 10);
    Velk::Containers::CNamedAttributes element;
    element.SetValue("duration_ms", "2000");
    element.SetValue("paused", "1");
    element.SetValue("orientation", "vertical");
    ApplyCurveOverTimeOptions(history.drawer, element);
    EXPECT_EQ(history.drawer.GetDuration(), 2000);
    EXPECT_TRUE(history.drawer.IsPaused());
    EXPECT_EQ(history.drawer.GetOrientation(), 1);

    class CTimers : public Velk::System::ITimerProvider
    {
    public:
        void AddTimer(int periodMs, Velk::Core::ICommand* command) override { timers[command] = periodMs; }
        void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
        {
            timers.erase(command);
            if (deleteCommand)
                delete command;
        }
        std::map<Velk::Core::ICommand*, int> timers;
    } timers;
    history.drawer.SetPaused(false);
    history.drawer.SetDuration(1000);
    history.drawer.SetOrientation(0);
    {
        CCurveOverTimeRefreshTimer refresh(&timers, history.drawer);
        EXPECT_TRUE(timers.timers.empty()) << "nothing runs before a period is set";
        refresh.SetRefreshPeriod(CCurveOverTimeRefreshTimer::kDefaultPeriodMs);
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers.begin()->second, 50);
        timers.timers.begin()->first->Execute();
        history.clock.AdvanceMilliseconds(100);
        timers.timers.begin()->first->Execute();
        EXPECT_EQ(history.drawer.GetHead(), 10) << "the timer's command refreshes";
        refresh.SetRefreshPeriod(50);
        refresh.SetRefreshPeriod(20);
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers.begin()->second, 20);
    }
    EXPECT_TRUE(timers.timers.empty()) << "stopped with its owner";
}

} // namespace
