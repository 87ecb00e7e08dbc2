// SVG icons: parse and raster of a 50-element icon at 64 x 64. Counter:
//   x_direct  CPU time of one run over the same 50 shapes drawn with direct
//             cairo calls onto a fresh 64 x 64 surface, measured in the same run
#include "bench/BenchClock.h"
#include "graphics/svg/SVGParser.h"
#include "graphics/svg/SVGRenderer.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Velk::Graphics::SVG;

namespace {

using VelkBench::ThreadSeconds;

constexpr int kSize = 64;

enum class EKind
{
    Rect,
    RoundRect,
    Circle,
    Curve,
    Triangle,
};

struct CIconShape
{
    EKind kind;
    double a, b, c, d;  // x, y, width/radius, height
    uint32_t rgb;
    double alpha;
    bool stroke;
};

// Fifty shapes of every kind, spread over the icon.
std::vector<CIconShape> IconShapes()
{
    std::vector<CIconShape> shapes;
    for (int i = 0; i < 50; ++i) {
        const double x = (i * 37 % 52) + 2.0;
        const double y = (i * 23 % 50) + 2.0;
        const double size = 4.0 + i % 9;
        const uint32_t rgb = uint32_t(i * 0x2F1B07u + 0x103050u) & 0xFFFFFFu;
        shapes.push_back({EKind(i % 5), x, y, size, size * 0.75, rgb, 0.5 + (i % 5) * 0.1, i % 7 == 3});
    }
    return shapes;
}

std::string IconText(const std::vector<CIconShape>& shapes)
{
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
    char line[256];
    for (const CIconShape& s : shapes) {
        char paint[96];
        if (s.stroke)
            std::snprintf(paint, sizeof paint, "fill=\"none\" stroke=\"#%06x\" stroke-width=\"1.5\" stroke-opacity=\"%g\"",
                          s.rgb, s.alpha);
        else
            std::snprintf(paint, sizeof paint, "fill=\"#%06x\" fill-opacity=\"%g\"", s.rgb, s.alpha);
        switch (s.kind) {
        case EKind::Rect:
            std::snprintf(line, sizeof line, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" %s/>\n", s.a, s.b, s.c,
                          s.d, paint);
            break;
        case EKind::RoundRect:
            std::snprintf(line, sizeof line, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"1.5\" %s/>\n", s.a,
                          s.b, s.c, s.d, paint);
            break;
        case EKind::Circle:
            std::snprintf(line, sizeof line, "<circle cx=\"%g\" cy=\"%g\" r=\"%g\" %s/>\n", s.a, s.b, s.c / 2, paint);
            break;
        case EKind::Curve:
            std::snprintf(line, sizeof line, "<path d=\"M%g %g c%g %g %g %g %g 0 z\" %s/>\n", s.a, s.b, s.c / 3, -s.d,
                          s.c * 2 / 3, s.d, s.c, paint);
            break;
        case EKind::Triangle:
            std::snprintf(line, sizeof line, "<polygon points=\"%g,%g %g,%g %g,%g\" %s/>\n", s.a, s.b + s.d,
                          s.a + s.c / 2, s.b, s.a + s.c, s.b + s.d, paint);
            break;
        }
        text += line;
    }
    return text + "</svg>\n";
}

// The same shapes with cairo alone.
void DrawDirect(cairo_t* cr, const std::vector<CIconShape>& shapes)
{
    for (const CIconShape& s : shapes) {
        switch (s.kind) {
        case EKind::Rect:
            cairo_rectangle(cr, s.a, s.b, s.c, s.d);
            break;
        case EKind::RoundRect: {
            const double r = 1.5;
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.a + s.c - r, s.b + r, r, -M_PI / 2, 0);
            cairo_arc(cr, s.a + s.c - r, s.b + s.d - r, r, 0, M_PI / 2);
            cairo_arc(cr, s.a + r, s.b + s.d - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, s.a + r, s.b + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
        case EKind::Circle:
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.a, s.b, s.c / 2, 0, 2 * M_PI);
            cairo_close_path(cr);
            break;
        case EKind::Curve:
            cairo_move_to(cr, s.a, s.b);
            cairo_rel_curve_to(cr, s.c / 3, -s.d, s.c * 2 / 3, s.d, s.c, 0);
            cairo_close_path(cr);
            break;
        case EKind::Triangle:
            cairo_move_to(cr, s.a, s.b + s.d);
            cairo_line_to(cr, s.a + s.c / 2, s.b);
            cairo_line_to(cr, s.a + s.c, s.b + s.d);
            cairo_close_path(cr);
            break;
        }
        cairo_set_source_rgba(cr, (s.rgb >> 16 & 0xFF) / 255.0, (s.rgb >> 8 & 0xFF) / 255.0, (s.rgb & 0xFF) / 255.0,
                              s.alpha);
        if (s.stroke) {
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
}

void DirectRun(const std::vector<CIconShape>& shapes)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    DrawDirect(cr, shapes);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
}

// Seconds of one direct run, the baseline of every counter.
double DirectSeconds(const std::vector<CIconShape>& shapes)
{
    const int rounds = 500;
    DirectRun(shapes);
    const double start = ThreadSeconds();
    for (int r = 0; r < rounds; ++r)
        DirectRun(shapes);
    return (ThreadSeconds() - start) / rounds;
}

void Raster(const CParsedImage& image)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kSize / double(image.width), kSize / double(image.height));
    DrawShapes(cr, image);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
}

template <class TBody>
void Measure(benchmark::State& state, TBody body)
{
    const std::vector<CIconShape> shapes = IconShapes();
    const double direct = DirectSeconds(shapes);
    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        body(shapes);
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    state.counters["x_direct"] = direct > 0.0 ? each / direct : 0.0;
}

void BM_DirectCairo(benchmark::State& state)
{
    Measure(state, [](const std::vector<CIconShape>& shapes) { DirectRun(shapes); });
}

void BM_SvgParseAndRaster(benchmark::State& state)
{
    const std::string text = IconText(IconShapes());
    Measure(state, [&](const std::vector<CIconShape>&) {
        auto image = Parse(text);
        if (!image || image->shapes.size() != 50)
            std::abort();
        Raster(*image);
    });
}

void BM_SvgParse(benchmark::State& state)
{
    const std::string text = IconText(IconShapes());
    Measure(state, [&](const std::vector<CIconShape>&) { benchmark::DoNotOptimize(Parse(text)); });
}

void BM_SvgRaster(benchmark::State& state)
{
    const auto image = Parse(IconText(IconShapes()));
    Measure(state, [&](const std::vector<CIconShape>&) { Raster(*image); });
}

} // namespace

BENCHMARK(BM_DirectCairo)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SvgParseAndRaster)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SvgParse)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SvgRaster)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
