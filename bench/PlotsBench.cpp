// The plot drawers against cairo itself, measured in the same run: every
// iteration draws the plot and then fills the same area with one cairo_paint,
// each timed on the thread's CPU clock. Counters:
//   x_cairo_fill  CPU time of the draw divided by that of the one paint
//   curve graph   a 2,000 x 300 line plot of a curve through its control
//                 (x axis continuous, one sample per pixel, anti-aliased)
//   surface map   the colour map of a 512 x 512 surface through its control
//                 (one cell per pixel, every cell evaluated and coloured)
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CCurveGraphics.h"
#include "widgets/plots/CGUISurfaceColorMapDrawer.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <ctime>
#include <memory>

using namespace Velk::DataModel::Objects;
using Velk::Core::C2DSize;
using Velk::DataModel::GUIWidgets::CCurveGraphics;
using Velk::DataModel::GUIWidgets::CGUISurfaceColorMapDrawer;

namespace {

double CpuNow()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// An image of the plot's size with a drawing surface on it.
struct CTarget
{
    CTarget(int width, int height)
        : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , context(cairo_create(image))
        , surface(std::make_unique<Velk::Graphics::CairoDrawSurface>(context))
    {
    }
    ~CTarget()
    {
        surface.reset();
        cairo_destroy(context);
        cairo_surface_destroy(image);
    }
    cairo_surface_t* image;
    cairo_t* context;
    std::unique_ptr<Velk::Graphics::CairoDrawSurface> surface;
};

// Draws, then paints the area once with cairo, each iteration; the counter is
// the ratio of the two CPU times.
template <class TDrawer>
void DrawAgainstOnePaint(benchmark::State& state, TDrawer& drawer, CTarget& target)
{
    double drawing = 0, painting = 0;
    for (auto _ : state) {
        const double start = CpuNow();
        target.surface->SaveState();
        drawer.Draw(*target.surface);
        target.surface->RestoreState();
        const double drawn = CpuNow();
        cairo_set_source_rgb(target.context, 0.5, 0.5, 0.5);
        cairo_paint(target.context);
        painting += CpuNow() - drawn;
        drawing += drawn - start;
    }
    state.counters["x_cairo_fill"] = painting > 0 ? drawing / painting : 0.0;
}

void BM_CurveGraph2000(benchmark::State& state)
{
    CCaptureCurve curve(Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Sin>::GetInstance()->Clone(), true);
    curve.GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 40).get());
    curve.GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, -1, 1).get());
    Velk::DataModel::Controls::CCurveViewer viewer(&curve);
    CCurveGraphics drawer(viewer);
    drawer.SetSize(C2DSize(2000, 300));
    drawer.SetAntiAlias(true);
    CTarget target(2000, 300);
    DrawAgainstOnePaint(state, drawer, target);
}
BENCHMARK(BM_CurveGraph2000);

void BM_SurfaceColorMap512(benchmark::State& state)
{
    CCaptureSurface surface(Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Sum>::GetInstance()->Clone(),
                            true);
    CSurfaceInfo& info = surface.GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 2).get());
    Velk::DataModel::Controls::CSurfaceViewer viewer(&surface);
    CGUISurfaceColorMapDrawer drawer(viewer);
    drawer.SetLowColor({0, 0, 255});
    drawer.SetHighColor({255, 0, 0});
    drawer.SetSize(C2DSize(512, 512));
    CTarget target(512, 512);
    DrawAgainstOnePaint(state, drawer, target);
}
BENCHMARK(BM_SurfaceColorMap512);

} // namespace

BENCHMARK_MAIN();
