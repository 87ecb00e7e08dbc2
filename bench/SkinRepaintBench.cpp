// Repainting a skin window: a 1280 x 800 background picture with 200
// widgets (colour fills, texts and pictures) on a light-widget tree in one
// native window, as skins build it. Counters (medians of alternating trials,
// BenchRatio.h):
//   full_x_base   CPU time of repainting the whole window, divided by one
//                 cairo_paint of a 1280 x 800 image onto a 1280 x 800 surface
//                 (asked: within 5)
//   one_x_base    CPU time of changing the text of one widget and updating
//                 the window, divided by the full repaint (asked: below 1/50)
//   one_area      pixels the change repainted, against 1280 x 800
// BM_SkinFileRepaint does the same for a window that a skin file builds in a
// skin widget (full_x_base, and one_x_full: one model string change shown by
// a TEXT, divided by the full repaint).
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "bench/BenchRatio.h"
#include "datamodel/capture/CCaptureText.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/ISharedImageResource.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColumns = 20;
constexpr int kRows = 10;

// A picture written with cairo: a gradient with a translucent disc.
std::string WritePicture(const std::string& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.15, 0.18, 0.22);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.35, 0.30, 0.25);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgba(cr, 0.9, 0.6, 0.2, 0.7);
    cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 3.0, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

// The window: a frame, the native host of the light tree and the tree.
struct CSkinWindow
{
    CSkinWindow()
    {
        char pattern[] = "/tmp/velk-skin-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string background = WritePicture(folder + "/background.png", kWidth, kHeight);
        const std::string knob = WritePicture(folder + "/knob.png", 48, 48);

        root = new LightWidgets::CBitmapLightWidget();
        root->m_imageDrawer.SetImage(resources.CreateImageResource(background.c_str(), 1.0));
        root->SetSize(C2DSize(kWidth, kHeight));
        const int cellWidth = kWidth / kColumns;
        const int cellHeight = kHeight / kRows;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const C2DPoint at((i % kColumns) * cellWidth + 4, (i / kColumns) * cellHeight + 4);
            ILightWidget* widget = nullptr;
            switch (i % 4) {
            case 0: {
                const uint8_t shade = uint8_t(60 + i % 150);
                widget = new LightWidgets::CGraphicsLightWidget(
                    new Velk::Graphics::CColorDrawer({shade, 90, uint8_t(255 - shade)}, true), true);
                widget->SetSize(C2DSize(cellWidth - 8, 20));
                break;
            }
            case 1:
            case 3: {
                auto* text = new LightWidgets::CTextLightWidget(true, false);
                text->m_text.SetValue(("Value " + std::to_string(i)).c_str());
                text->m_textDrawer.SetTextColor({230, 230, 230});
                text->SetSize(C2DSize(cellWidth - 8, 18));
                texts.push_back(text);
                widget = text;
                break;
            }
            default: {
                auto* image = new LightWidgets::CBitmapLightWidget();
                image->m_imageDrawer.SetImage(resources.CreateImageResource(knob.c_str(), 1.0));
                image->m_imageDrawer.FitToImage();
                widget = image;
                break;
            }
            }
            widget->SetPosition(at);
            root->AddChild(widget, true, nullptr);
        }
        adapter = std::make_unique<CLightWidgetAdapter>(root, true);
        frame.SetPosition(C2DPoint(0, 0));
        frame.Create(nullptr);
        adapter->SetSize(C2DSize(kWidth, kHeight));
        adapter->CreateInWindow(&frame);
        frame.Show(true);
        StandIn::PumpMessages();
    }
    ~CSkinWindow()
    {
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Everything is drawn again, not only copied from the window's buffer.
    void RepaintAll()
    {
        root->InvalidateAll();
        UpdateWindow(adapter->GetHandle());
    }

    std::string folder;
    Velk::Graphics::CGraphicResourcesManager resources;
    LightWidgets::CBitmapLightWidget* root = nullptr;
    std::vector<LightWidgets::CTextLightWidget*> texts;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    CFrameWindow frame;
};

// One cairo_paint of a 1280 x 800 image onto a 1280 x 800 surface.
struct CCairoPaint
{
    CCairoPaint()
    {
        target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* fill = cairo_create(source);
        cairo_set_source_rgba(fill, 0.3, 0.5, 0.7, 0.9);
        cairo_paint(fill);
        cairo_destroy(fill);
        cr = cairo_create(target);
        cairo_set_source_surface(cr, source, 0, 0);
    }
    ~CCairoPaint()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_destroy(target);
    }
    void operator()()
    {
        cairo_paint(cr);
        cairo_surface_flush(target);
    }
    cairo_surface_t* target;
    cairo_surface_t* source;
    cairo_t* cr;
};

void BM_SkinWindowRepaint(benchmark::State& state)
{
    StandIn::SetBlockLimit(600000);
    CSkinWindow window;
    CCairoPaint paint;
    VelkBench::MeasureAgainst(state, [&] { window.RepaintAll(); }, [&] { paint(); }, "full_");
}
BENCHMARK(BM_SkinWindowRepaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_SkinOneValueChange(benchmark::State& state)
{
    StandIn::SetBlockLimit(600000);
    CSkinWindow window;
    LightWidgets::CTextLightWidget* text = window.texts[window.texts.size() / 2];
    int value = 0;
    const HWND handle = window.adapter->GetHandle();
    VelkBench::MeasureAgainst(
        state,
        [&] {
            text->m_text.SetValue(value++ % 2 ? "0.5 dB" : "-12.0 dB");
            UpdateWindow(handle);
        },
        [&] { window.RepaintAll(); }, "one_");
    // The area one change repaints.
    text->m_text.SetValue("changed");
    RECT update{};
    GetUpdateRect(handle, &update, FALSE);
    state.counters["one_area"] =
        double(update.right - update.left) * double(update.bottom - update.top) / (double(kWidth) * kHeight);
    UpdateWindow(handle);
}
BENCHMARK(BM_SkinOneValueChange)->Unit(benchmark::kMillisecond)->Iterations(15);

// The same window made by a skin file: a background picture and 200
// elements (WIDGET, TEXT bound to a model string, IMAGE) in rows.
struct CSkinFileWindow
{
    CSkinFileWindow()
    {
        char pattern[] = "/tmp/velk-skin-file-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        WritePicture(folder + "/background.png", kWidth, kHeight);
        WritePicture(folder + "/knob.png", 48, 48);
        std::string skin = "<SKIN width=\"1280\" height=\"800\" background_image=\"background.png\">\n"
                           "<STRING id=\"value\" default=\"-12.0 dB\"/>\n<COLUMN spacing=\"32\">\n";
        for (int row = 0; row < kRows; ++row) {
            skin += "<ROW spacing=\"8\">\n";
            for (int column = 0; column < kColumns; ++column) {
                const int i = row * kColumns + column;
                switch (i % 4) {
                case 0: skin += "<WIDGET width=\"56\" height=\"20\" background_color=\"#5A5AC8\"/>"; break;
                case 1: skin += "<TEXT width=\"56\" height=\"18\" text_color=\"#E6E6E6\" value=\"Value\"/>"; break;
                case 3:
                    skin += i == 103 ? "<TEXT width=\"56\" height=\"18\" text_color=\"#E6E6E6\" string_id=\"value\"/>"
                                     : "<TEXT width=\"56\" height=\"18\" text_color=\"#E6E6E6\" value=\"Gain\"/>";
                    break;
                default: skin += "<IMAGE image=\"knob.png\"/>"; break;
                }
            }
            skin += "</ROW>\n";
        }
        skin += "</COLUMN>\n</SKIN>\n";
        std::ofstream(folder + "/Skin.xml") << skin;
        frame.SetSize(C2DSize(kWidth + 40, kHeight + 80));
        frame.Create(nullptr);
        widget.GetSkinHost().SetShowMessages(false);
        widget.Create(frame.GetHandle());
        loaded = widget.LoadSkin((folder + "/Skin.xml").c_str(), 1.0);
        StandIn::PumpMessages();
        value = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IString>(
            widget.GetSkinData().GetModel().GetObjectsDictionary(), "value", false);
    }
    ~CSkinFileWindow()
    {
        widget.UnloadSkin();
        widget.DestroySystemObject();
        frame.DestroySystemObject();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void RepaintAll()
    {
        widget.InvalidateAll();
        UpdateWindow(widget.GetHandle());
    }

    std::string folder;
    CFrameWindow frame;
    Velk::AppEngine::CGUISkinWidget widget;
    bool loaded = false;
    Velk::DataModel::ModelFaces::IString* value = nullptr;
};

void BM_SkinFileRepaint(benchmark::State& state)
{
    StandIn::SetBlockLimit(600000);
    CSkinFileWindow window;
    if (!window.loaded || !window.value) {
        state.SkipWithError("the skin did not load");
        return;
    }
    CCairoPaint paint;
    const VelkBench::CRatio full =
        VelkBench::MeasureAgainst(state, [&] { window.RepaintAll(); }, [&] { paint(); }, "full_");
    // One string change against the full repaint, in the same run.
    int n = 0;
    const auto change = [&] {
        window.value->SetValue(n++ % 2 ? "0.5 dB" : "-12.0 dB");
        UpdateWindow(window.widget.GetHandle());
    };
    const int calls = VelkBench::CallsFor(change, 2e6);
    std::vector<double> times;
    for (int trial = 0; trial < 15; ++trial)
        times.push_back(VelkBench::TimeCalls(change, calls));
    const double one = VelkBench::Median(times);
    state.counters["one_ns"] = one;
    state.counters["one_x_full"] = full.ns > 0 ? one / full.ns : 0.0;
}
BENCHMARK(BM_SkinFileRepaint)->Unit(benchmark::kMillisecond)->Iterations(15);

// The change alone, for profiles.
void BM_SkinOneValueChangeOnly(benchmark::State& state)
{
    StandIn::SetBlockLimit(600000);
    CSkinWindow window;
    LightWidgets::CTextLightWidget* text = window.texts[window.texts.size() / 2];
    int value = 0;
    const HWND handle = window.adapter->GetHandle();
    for (auto _ : state) {
        text->m_text.SetValue(value++ % 2 ? "0.5 dB" : "-12.0 dB");
        UpdateWindow(handle);
    }
}
BENCHMARK(BM_SkinOneValueChangeOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
