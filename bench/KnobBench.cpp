// A knob dragged by the mouse in a light-widget window against bare
// parameter writes, measured in the same run. Counters:
//   x_param_writes   CPU time of 1,000 mouse moves sent to the window while
//                    the left button is held (each move reaches the knob's
//                    mouse control, maps to a value written to the
//                    parameter, whose change moves the knob's position and
//                    film-strip frame, which invalidates the knob's
//                    rectangle; the window then repaints what is invalid)
//                    divided by 1,000 SetValue calls of a parameter without
//                    listeners
//   px_per_move      pixels of the root widget invalidated per move: the
//                    knob's 48 x 48 rectangle, never the 400 x 300 window
// BM_KnobDragInWindow paints through the platform stand-in's window DC,
// whose cairo bridge copies the window's pixels both ways at every paint;
// BM_KnobDragOffscreen gives the same moves to the knob's mouse target and
// draws the invalidated rectangle of the widget tree on a cairo bitmap, so
// that its x_param_writes is the framework's own cost.
#include "bench/KnobDragSupport.h"
#include "core/events/TArgCommand.h"
#include "datamodel/capture/CCaptureParam.h"
#include "widgets/knob/CGUIImageParamKnob.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/bitmaps/CBitmap.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace Velk::DataModel::GUIWidgets;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CCaptureParam;
namespace StandIn = Velk::Platform::Test;

namespace {

using namespace VelkBench;

constexpr int kFrames = 128;
constexpr int kKnob = 48;

// Dragged from -42, a position of 0.25.
void Describe(CCaptureParam& param)
{
    DescribeGain(param);
    param.GetWritableInfo().SetType(2);
    param.SetValue(-42);
}

// A film strip of solid frames, each a shade of its own, painted from a
// bitmap as image resources are.
class CStripImage : public Velk::Graphics::ISharedImageResource
{
public:
    CStripImage() : m_bitmap(C2DSize(kKnob, kKnob * kFrames), 32)
    {
        std::unique_ptr<Velk::Graphics::IDrawSurface> surface(m_bitmap.CreateDrawSurface());
        for (int f = 0; f < kFrames; ++f) {
            surface->GetPath().Clear();
            surface->GetPath().Rectangle(0, f * kKnob, kKnob, kKnob);
            surface->GetSource().SetRGB(f / double(kFrames), 0.4, 0.6);
            surface->FillPath();
        }
    }
    void Draw(Velk::Graphics::IDrawSurface& surface) override
    {
        surface.GetSource().SetBitmap(&m_bitmap, 0, 0, Velk::Graphics::kExtendNone, Velk::Graphics::kFilterBilinear);
        surface.Paint();
    }
    bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    C2DSize GetSize() const override { return C2DSize(kKnob, kKnob * kFrames); }
    Velk::Graphics::ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return false; }
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override { return this; }

private:
    Velk::Graphics::CDIBBitmap m_bitmap;
};

struct CAreaSum
{
    void Add(const C2DRectangle& area) { pixels += int64_t(area.width) * area.height; }
    int64_t pixels = 0;
};

// One pixel up per move for 30 moves, then down again, over a pixel range
// of 60: a new frame at every move.
std::vector<int> DragPath()
{
    std::vector<int> ys(kMoves);
    for (int i = 0; i < kMoves; ++i)
        ys[i] = 200 - DragTravel(i);
    return ys;
}

// The same moves as values written to a bare parameter.
double BareWrites(const std::vector<int>& ys)
{
    CCaptureParam probe;
    Describe(probe);
    Velk::DataModel::Controls::CParamControl mapping(&probe);
    std::vector<double> values(kMoves);
    for (int i = 0; i < kMoves; ++i)
        values[i] = mapping.PositionToValue(0.25 + (200 - ys[i]) / kPixelRange);
    return BareWritesSeconds(values);
}

// A 400 x 300 panel with a 48 x 48 knob of 128 frames at (176, 176).
struct CKnobPanel
{
    explicit CKnobPanel(CCaptureParam& param)
        : panel(new Velk::GUI::LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer({235, 235, 225}, true),
                                                                  true)),
          adapter(panel, true)
    {
        panel->SetSize(C2DSize(400, 300));
        knob = new CGUIImageParamKnob(&param, adapter.GetTimerProvider());
        panel->AddChild(knob, true, nullptr);
        knob->SetPosition(C2DPoint(176, 176));
        for (int state = 0; state < PushableWidget::kStateCount; ++state)
            knob->GetKnobGraphics().SetImage(state, new CStripImage);
        knob->GetKnobGraphics().SetImagesCount(kFrames);
        knob->GetParamControl().SetPositionsCount(-1);
        knob->GetKnobGraphics().FitSizeToFrames();
        panel->GetInvalidatedEvent()->AddListener(&sum);
    }
    ~CKnobPanel() { panel->GetInvalidatedEvent()->RemoveListener(&sum); }

    Velk::GUI::LightWidgets::CGraphicsLightWidget* panel;
    Velk::GUI::CLightWidgetAdapter adapter;
    CGUIImageParamKnob* knob = nullptr;
    CAreaSum invalidated;
    Velk::Core::TArgCommand<CAreaSum, const C2DRectangle&> sum{&invalidated, &CAreaSum::Add};
};

void BM_KnobDragInWindow(benchmark::State& state)
{
    const std::vector<int> ys = DragPath();
    const double baseline = BareWrites(ys);
    CCaptureParam param;
    Describe(param);
    CKnobPanel tree(param);
    Velk::GUI::CFrameWindow frame;
    frame.Create(nullptr);
    tree.adapter.CreateInWindow(&frame);
    StandIn::PumpMessages();
    const HWND window = tree.adapter.GetHandle();

    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        // Every run drags from the same value.
        param.SetValue(-42);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
        UpdateWindow(window);
        tree.invalidated.pixels = 0;
        for (int y : ys) {
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, y));
            UpdateWindow(window);
        }
        state.counters["px_per_move"] = double(tree.invalidated.pixels) / kMoves;
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
        UpdateWindow(window);
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    state.counters["x_param_writes"] = baseline > 0.0 ? each / baseline : 0.0;
    tree.adapter.DestroySystemObject();
    frame.DestroySystemObject();
}
BENCHMARK(BM_KnobDragInWindow)->Unit(benchmark::kMillisecond);

// Paints the rectangles invalidated since the last call, clipped, from the
// root of the tree down.
struct CRepaint
{
    void Add(const C2DRectangle& area)
    {
        if (pending.IsEmpty()) {
            pending = area;
            return;
        }
        const int32_t left = std::min(pending.x, area.x);
        const int32_t top = std::min(pending.y, area.y);
        const int32_t right = std::max(pending.x + pending.width, area.x + area.width);
        const int32_t bottom = std::max(pending.y + pending.height, area.y + area.height);
        pending = C2DRectangle(left, top, right - left, bottom - top);
    }
    void Paint(Velk::GUI::ILightWidget& root, Velk::Graphics::IDrawSurface& surface)
    {
        if (pending.IsEmpty())
            return;
        surface.SaveState();
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(pending.x, pending.y, pending.width, pending.height);
        surface.ClipWithPath();
        root.GetWidgetGraphics()->Draw(surface);
        surface.RestoreState();
        pending = C2DRectangle();
    }
    C2DRectangle pending;
};

void BM_KnobDragOffscreen(benchmark::State& state)
{
    const std::vector<int> ys = DragPath();
    const double baseline = BareWrites(ys);
    CCaptureParam param;
    Describe(param);
    CKnobPanel tree(param);
    Velk::Graphics::CDIBBitmap screen(C2DSize(400, 300), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(screen.CreateDrawSurface());
    CRepaint repaint;
    Velk::Core::TArgCommand<CRepaint, const C2DRectangle&> collect(&repaint, &CRepaint::Add);
    tree.panel->GetInvalidatedEvent()->AddListener(&collect);
    Velk::GUI::IMouseTarget& mouse = tree.knob->GetMouseTarget();
    const C2DPoint at = tree.knob->GetPosition();

    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        param.SetValue(-42);
        mouse.OnButtonDown(Velk::GUI::CDragDropMouseEvent(MK_LBUTTON, C2DPoint(200 - at.x, 200 - at.y)));
        repaint.Paint(*tree.panel, *surface);
        tree.invalidated.pixels = 0;
        for (int y : ys) {
            mouse.KeepsMouseDrag(Velk::GUI::CDragDropMouseEvent(MK_LBUTTON, C2DPoint(200 - at.x, y - at.y)));
            repaint.Paint(*tree.panel, *surface);
        }
        state.counters["px_per_move"] = double(tree.invalidated.pixels) / kMoves;
        mouse.OnButtonUp(Velk::GUI::CDragDropMouseEvent(0, C2DPoint(200 - at.x, 200 - at.y)));
        repaint.Paint(*tree.panel, *surface);
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    tree.panel->GetInvalidatedEvent()->RemoveListener(&collect);
    state.counters["x_param_writes"] = baseline > 0.0 ? each / baseline : 0.0;
}
BENCHMARK(BM_KnobDragOffscreen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
