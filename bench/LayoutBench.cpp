// Layout and light-widget repaints against peers measured in the same run.
// Counters:
//   ns_per_cell      CPU time of one full layout (every cell dirty) of a tree
//                    of 1,000 leaf cells in nested rows, columns and tables,
//                    per cell of the tree
//   x_per_cell_100   that time per cell divided by the same for a tree of
//                    100 leaf cells: near 1 when layout is linear
//   x_full_tree      CPU time of invalidating one light widget of a tree of
//                    1,000 in a window and repainting, divided by repainting
//                    the whole tree
#include "bench/BenchClock.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Velk::Layout;
using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

using VelkBench::SecondsPerRun;
using VelkBench::ThreadSeconds;

// A leaf of a fixed size.
CGroupLayoutCell* Leaf(int i)
{
    auto* leaf = new CGroupLayoutCell(10 + i % 7, 8 + i % 5, 0, 0, 0, kLayoutVertical);
    leaf->SetAutoSize(false);
    return leaf;
}

CLayoutOptions Options(int i)
{
    CLayoutOptions options;
    options.SetFlex(float(i % 3));
    return options;
}

// Blocks of ten leaves, one a row and the next a 2 x 5 table, ten blocks to
// a column, the columns side by side in the root; the cells of the tree are
// counted.
std::unique_ptr<CGroupLayoutCell> Build(int leaves, int& cells)
{
    auto root = std::make_unique<CGroupLayoutCell>(0, 0, 4, 4, 2, kLayoutHorizontal);
    root->SetAutoUpdate(false, false);
    cells = 1;
    CGroupLayoutCell* column = nullptr;
    for (int block = 0; block * 10 < leaves; ++block) {
        if (block % 10 == 0) {
            column = new CGroupLayoutCell(0, 0, 2, 2, 3, kLayoutVertical);
            root->AddCell(column, CLayoutOptions(), true);
            ++cells;
        }
        if (block % 2 == 0) {
            auto* row = new CGroupLayoutCell(0, 0, 1, 1, 2, kLayoutHorizontal);
            for (int i = 0; i < 10; ++i)
                row->AddCell(Leaf(block * 10 + i), Options(i), true);
            column->AddCell(row, CLayoutOptions(), true);
        } else {
            auto* table = new CTableLayoutCell(0, 0, 1, 1, 2, 2);
            for (int r = 0; r < 2; ++r) {
                table->AddRow(CTableLayoutCell::CRowOptions());
                for (int i = 0; i < 5; ++i)
                    table->AddCell(Leaf(block * 10 + r * 5 + i), Options(i), true);
            }
            column->AddCell(table, CLayoutOptions(), true);
        }
        cells += 11;
    }
    root->SetAutoUpdate(true, false);
    return root;
}

void FullLayout(CGroupLayoutCell& root)
{
    root.MarkLayoutDirty();
    root.SetOrigin(C2DDoublePoint());
}

void BM_LayoutCells(benchmark::State& state)
{
    int smallCells = 0;
    std::unique_ptr<CGroupLayoutCell> small = Build(100, smallCells);
    const double perSmallCell = SecondsPerRun(400, [&] { FullLayout(*small); }) / smallCells;
    int cells = 0;
    std::unique_ptr<CGroupLayoutCell> large = Build(1000, cells);
    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        FullLayout(*large);
        ++runs;
    }
    const double perCell = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1)) / cells;
    state.counters["ns_per_cell"] = perCell * 1e9;
    state.counters["x_per_cell_100"] = perSmallCell > 0.0 ? perCell / perSmallCell : 0.0;
}
BENCHMARK(BM_LayoutCells)->Unit(benchmark::kMicrosecond);

void BM_LightWidgetRepaint(benchmark::State& state)
{
    using namespace Velk::GUI;
    auto* root =
        new LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer({40, 40, 40}, true), true);
    root->SetSize(C2DSize(800, 500));
    std::vector<ILightWidget*> widgets;
    for (int i = 0; i < 1000; ++i) {
        const Velk::Graphics::CColor3 color{uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29)};
        auto* w = new LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer(color, true), true);
        w->SetSize(C2DSize(16, 16));
        w->SetPosition(C2DPoint(2 + (i % 40) * 20, 2 + (i / 40) * 20));
        root->AddChild(w, true, nullptr);
        widgets.push_back(w);
    }
    CFrameWindow frame;
    frame.Create(nullptr);
    CLightWidgetAdapter adapter(root, true);
    adapter.CreateInWindow(&frame);
    StandIn::PumpMessages();
    const double whole = SecondsPerRun(40, [&] {
        root->InvalidateAll();
        UpdateWindow(adapter.GetHandle());
    });
    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        widgets[size_t(runs * 37 % 1000)]->InvalidateAll();
        UpdateWindow(adapter.GetHandle());
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    state.counters["x_full_tree"] = whole > 0.0 ? each / whole : 0.0;
    adapter.DestroySystemObject();
    frame.DestroySystemObject();
}
BENCHMARK(BM_LightWidgetRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
