// Drawing through the framework against cairo itself, measured in the same
// run. Counters:
//   x_show_text   CPU time of drawing a 100-character label with the text
//                 drawer (measure, align, show) divided by one cairo_show_text
//                 of the same label in the same font on the same surface
//   x_cairo_paint CPU time of painting a 1920 x 1080 bitmap over a bitmap of
//                 that size through the drawing surface divided by one
//                 cairo_paint of the same image surfaces
#include "bench/BenchClock.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/TValue.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/DrawingUtilities.h"
#include "graphics/surface/IDrawSurface.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Velk::Graphics;
using Velk::Core::C2DSize;

namespace {

using VelkBench::SecondsPerRun;
using VelkBench::ThreadSeconds;

const char* const kLabel =
    "Corvanel network receive: buffer 42 ms, drift +0.013 %, latency 18.4 ms, dropouts 0, peer 'studio-b' on 7001";

template <class TBody>
void Measure(benchmark::State& state, const char* counter, double baseline, TBody body)
{
    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        body();
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    state.counters[counter] = baseline > 0.0 ? each / baseline : 0.0;
}

class TextValue : public Velk::Core::TValue<const char*, Velk::Core::CEventProvider>
{
};

void BM_TextDrawerLabel(benchmark::State& state)
{
    const std::string label(kLabel, 100);
    CDIBBitmap target(C2DSize(900, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    // cairo's own: the same font at the same size, shown once.
    auto* cr = static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId));
    surface->GetFont().SelectFont(GetSystemMessageFont());
    const double baseline = SecondsPerRun(2000, [&] {
        cairo_move_to(cr, 0, 20);
        cairo_show_text(cr, label.c_str());
    });
    TextValue text;
    text.SetValue(label.c_str());
    CTextDrawer drawer(&text, false);
    drawer.SetSize(C2DSize(900, 40));
    drawer.SetTransparent(true);
    Measure(state, "x_show_text", baseline, [&] { drawer.Draw(*surface); });
}
BENCHMARK(BM_TextDrawerLabel);

void BM_FullSurfaceBlit(benchmark::State& state)
{
    const C2DSize size(1920, 1080);
    CDIBBitmap source(size, 32);
    auto* pixels = static_cast<uint32_t*>(source.GetPixels());
    for (int i = 0; i < size.width * size.height; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    CDIBBitmap target(size, 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    // One cairo_paint of the same image surfaces.
    cairo_surface_t* from = CreateCairoSourceSurfaceForBitmap(source);
    auto* cr = static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId));
    const double baseline = SecondsPerRun(50, [&] {
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_paint(cr);
    });
    cairo_surface_destroy(from);
    Measure(state, "x_cairo_paint", baseline, [&] {
        PaintBitmapArea(*surface, source, Velk::Core::C2DPoint(0, 0), Velk::Core::C2DPoint(0, 0), size);
    });
}
BENCHMARK(BM_FullSurfaceBlit);

} // namespace

BENCHMARK_MAIN();
