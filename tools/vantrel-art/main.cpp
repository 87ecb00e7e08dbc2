// vantrel-art: draws the pictures of the product's factory skin (film strips
// of the knobs, meters, the light, switch and button faces, the panel
// background) into a folder. Run at build time; it draws with fixed numbers
// only (no fonts, no clock), so every run writes the same bytes.
#include "tools/art-common/CairoShapes.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using VelkArt::kPi;
using VelkArt::RoundedRectangle;

struct SColor
{
    double r, g, b;
};

// The product's palette.
constexpr SColor kPanel {0.110, 0.122, 0.141};
constexpr SColor kPanelLight {0.169, 0.184, 0.212};
constexpr SColor kBand {0.075, 0.082, 0.098};
constexpr SColor kLine {0.243, 0.263, 0.302};
constexpr SColor kAccent {0.965, 0.627, 0.208};
constexpr SColor kTeal {0.271, 0.761, 0.741};
constexpr SColor kFace {0.784, 0.804, 0.835};

void SetColor(cairo_t* cr, SColor c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The density the pictures are drawn at: 1, then 2 for the "@2x" set that
// zoomed windows use.
int g_density = 1;

bool Write(cairo_surface_t* surface, const std::string& folder, const char* name)
{
    std::string file = name;
    if (g_density != 1) {
        const size_t dot = file.rfind('.');
        file.insert(dot == std::string::npos ? file.size() : dot, "@" + std::to_string(g_density) + "x");
    }
    const std::string path = folder + "/" + file;
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        std::fprintf(stderr, "vantrel-art: cannot write %s\n", path.c_str());
    return ok;
}

// A picture of w x h drawn by `draw` and written as `name`.
bool Picture(const std::string& folder, const char* name, int w, int h, const std::function<void(cairo_t*)>& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * g_density, h * g_density);
    cairo_t* cr = cairo_create(surface);
    // Drawn in the 1x picture's units: the denser set is the same drawing.
    cairo_scale(cr, g_density, g_density);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = Write(surface, folder, name);
    cairo_surface_destroy(surface);
    return ok;
}

// A vertical film strip of `frames` frames of size x size, frame i drawn by `draw`.
bool Strip(const std::string& folder, const char* name, int w, int h, int frames,
           const std::function<void(cairo_t*, double)>& draw)
{
    return Picture(folder, name, w, h * frames, [&](cairo_t* cr) {
        for (int i = 0; i < frames; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 0, double(h) * i);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_clip(cr);
            draw(cr, frames > 1 ? double(i) / (frames - 1) : 0.0);
            cairo_restore(cr);
        }
    });
}

// A knob at position v (0..1) over a 270 degree travel, lit in `accent`.
void Knob(cairo_t* cr, double size, double v, SColor accent)
{
    const double c = size / 2;
    const double start = kPi * 0.75;
    const double end = kPi * 2.25;
    const double angle = start + v * (end - start);
    const double track = size * 0.44;
    const double ring = std::max(2.0, size * 0.055);

    // Track, then the lit arc from the bottom left to the value.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, ring);
    SetColor(cr, kBand);
    cairo_arc(cr, c, c, track, start, end);
    cairo_stroke(cr);
    if (v > 0.0) {
        SetColor(cr, accent);
        cairo_arc(cr, c, c, track, start, angle);
        cairo_stroke(cr);
    }

    // Body: a soft shadow, then a brushed face lit from above.
    const double body = size * 0.34;
    cairo_pattern_t* shadow = cairo_pattern_create_radial(c, c + size * 0.03, body * 0.8, c, c + size * 0.03, body * 1.2);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, c, c + size * 0.03, body * 1.2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    cairo_pattern_t* face = cairo_pattern_create_linear(0, c - body, 0, c + body);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.345, 0.365, 0.400);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.176, 0.188, 0.212);
    cairo_set_source(cr, face);
    cairo_arc(cr, c, c, body, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, std::max(1.0, size * 0.015));
    SetColor(cr, kBand);
    cairo_stroke(cr);

    cairo_pattern_t* cap = cairo_pattern_create_linear(0, c - body * 0.8, 0, c + body * 0.8);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.275, 0.290, 0.322);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.212, 0.224, 0.251);
    cairo_set_source(cr, cap);
    cairo_arc(cr, c, c, body * 0.8, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    // Pointer.
    cairo_set_line_width(cr, std::max(1.5, size * 0.045));
    SetColor(cr, kFace);
    cairo_move_to(cr, c + std::cos(angle) * body * 0.25, c + std::sin(angle) * body * 0.25);
    cairo_line_to(cr, c + std::cos(angle) * body * 0.88, c + std::sin(angle) * body * 0.88);
    cairo_stroke(cr);
}

// A vertical segment meter showing level v (0..1).
void Meter(cairo_t* cr, double w, double h, double v)
{
    RoundedRectangle(cr, 0, 0, w, h, 2);
    SetColor(cr, kBand);
    cairo_fill(cr);
    const int segments = 24;
    const double gap = 1.0;
    const double pad = 2.0;
    const double seg = (h - 2 * pad - gap * (segments - 1)) / segments;
    const int lit = int(std::lround(v * segments));
    for (int i = 0; i < segments; ++i) {
        const double y = h - pad - (i + 1) * seg - i * gap;
        const double t = double(i) / (segments - 1);
        SColor color = t < 0.70 ? kTeal : t < 0.90 ? kAccent : SColor {0.910, 0.271, 0.235};
        SetColor(cr, color, i < lit ? 1.0 : 0.13);
        cairo_rectangle(cr, pad, y, w - 2 * pad, seg);
        cairo_fill(cr);
    }
}

void Led(cairo_t* cr, double size, bool on)
{
    const double c = size / 2;
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
        cairo_pattern_add_color_stop_rgba(glow, 0, kTeal.r, kTeal.g, kTeal.b, 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 1, kTeal.r, kTeal.g, kTeal.b, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, c, c, size * 0.28, 0, 2 * kPi);
    SetColor(cr, on ? SColor {0.70, 1.0, 0.98} : kBand);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, on ? kTeal : kLine);
    cairo_stroke(cr);
}

// A sliding switch: the thumb at the right and lit when on.
void Switch(cairo_t* cr, double w, double h, bool on, SColor accent)
{
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
    SetColor(cr, on ? accent : kBand, on ? 0.9 : 1.0);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kLine);
    cairo_stroke(cr);
    const double r = h / 2 - 3;
    const double x = on ? w - 3 - r : 3 + r;
    cairo_arc(cr, x, h / 2, r, 0, 2 * kPi);
    SetColor(cr, kFace);
    cairo_fill(cr);
}

// A small square button face with an icon drawn by `icon` in the given colour.
void ButtonFace(cairo_t* cr, double size, int state, const std::function<void(cairo_t*)>& icon)
{
    RoundedRectangle(cr, 0.5, 0.5, size - 1, size - 1, 4);
    SetColor(cr, state == 2 ? kBand : kPanelLight);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, state == 1 ? kAccent : kLine);
    cairo_stroke(cr);
    SetColor(cr, state == 0 ? kFace : kAccent);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    icon(cr);
}

bool Button(const std::string& folder, const std::string& name, int size, const std::function<void(cairo_t*)>& icon)
{
    static const char* const kStates[] = {"", "_hover", "_pushed"};
    bool ok = true;
    for (int state = 0; state < 3; ++state) {
        const std::string file = name + kStates[state] + ".png";
        ok = Picture(folder, file.c_str(), size, size, [&](cairo_t* cr) { ButtonFace(cr, size, state, icon); }) && ok;
    }
    return ok;
}

// The window's background: header and footer bands and three column panels.
void Background(cairo_t* cr, int w, int h)
{
    cairo_pattern_t* back = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(back, 0, kPanel.r + 0.02, kPanel.g + 0.02, kPanel.b + 0.02);
    cairo_pattern_add_color_stop_rgb(back, 1, kPanel.r - 0.02, kPanel.g - 0.02, kPanel.b - 0.02);
    cairo_set_source(cr, back);
    cairo_paint(cr);
    cairo_pattern_destroy(back);

    SetColor(cr, kBand);
    cairo_rectangle(cr, 0, 0, w, 48);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 32, w, 32);
    cairo_fill(cr);
    SetColor(cr, kAccent);
    cairo_rectangle(cr, 0, 47, w, 1);
    cairo_fill(cr);
    SetColor(cr, kLine);
    cairo_rectangle(cr, 0, h - 33, w, 1);
    cairo_fill(cr);

    const double top = 60, bottom = h - 44, margin = 12, gap = 9;
    const double cw = (w - 2 * margin - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i) {
        const double x = margin + i * (cw + gap);
        RoundedRectangle(cr, x + 0.5, top + 0.5, cw - 1, bottom - top - 1, 6);
        SetColor(cr, kPanelLight);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColor(cr, kLine);
        cairo_stroke(cr);
        // Title rule.
        SetColor(cr, i == 2 ? kTeal : kAccent, 0.8);
        cairo_rectangle(cr, x + 14, top + 30, cw - 28, 1);
        cairo_fill(cr);
    }
}

// Every picture of the factory skin at the current density.
bool DrawAll(const std::string& out)
{
    const int kKnobFrames = 61;
    bool ok = true;
    ok = Picture(out, "background.png", 600, 400, [](cairo_t* cr) { Background(cr, 600, 400); }) && ok;
    ok = Strip(out, "knob.png", 84, 84, kKnobFrames, [](cairo_t* cr, double v) { Knob(cr, 84, v, kAccent); }) && ok;
    ok = Strip(out, "knob_out.png", 84, 84, kKnobFrames, [](cairo_t* cr, double v) { Knob(cr, 84, v, kTeal); }) && ok;
    ok = Strip(out, "knob_small.png", 44, 44, kKnobFrames, [](cairo_t* cr, double v) { Knob(cr, 44, v, kAccent); }) &&
         ok;
    ok = Strip(out, "meter.png", 10, 150, 25, [](cairo_t* cr, double v) { Meter(cr, 10, 150, v); }) && ok;
    ok = Strip(out, "led.png", 14, 14, 2, [](cairo_t* cr, double v) { Led(cr, 14, v > 0.5); }) && ok;
    // Two-frame strips of the latching switches: off, then on.
    ok = Strip(out, "switch.png", 36, 18, 2, [](cairo_t* cr, double v) { Switch(cr, 36, 18, v > 0.5, kAccent); }) && ok;
    ok = Strip(out, "switch_teal.png", 36, 18, 2, [](cairo_t* cr, double v) { Switch(cr, 36, 18, v > 0.5, kTeal); }) &&
         ok;

    const int b = 26;
    ok = Button(out, "previous", b, [](cairo_t* cr) {
        cairo_move_to(cr, 15, 8);
        cairo_line_to(cr, 10, 13);
        cairo_line_to(cr, 15, 18);
        cairo_stroke(cr);
    }) && ok;
    ok = Button(out, "next", b, [](cairo_t* cr) {
        cairo_move_to(cr, 11, 8);
        cairo_line_to(cr, 16, 13);
        cairo_line_to(cr, 11, 18);
        cairo_stroke(cr);
    }) && ok;
    ok = Button(out, "menu", b, [](cairo_t* cr) {
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 8, 9 + 4 * i);
            cairo_line_to(cr, 18, 9 + 4 * i);
        }
        cairo_stroke(cr);
    }) && ok;
    ok = Button(out, "presets", b, [](cairo_t* cr) {
        cairo_move_to(cr, 8, 11);
        cairo_line_to(cr, 13, 16);
        cairo_line_to(cr, 18, 11);
        cairo_stroke(cr);
    }) && ok;
    ok = Button(out, "undo", b, [](cairo_t* cr) {
        cairo_arc(cr, 13, 14, 5, -kPi, kPi * 0.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 5, 11);
        cairo_line_to(cr, 8, 15);
        cairo_line_to(cr, 11, 11);
        cairo_stroke(cr);
    }) && ok;
    ok = Button(out, "redo", b, [](cairo_t* cr) {
        cairo_arc_negative(cr, 13, 14, 5, 0, kPi * 0.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 15, 11);
        cairo_line_to(cr, 18, 15);
        cairo_line_to(cr, 21, 11);
        cairo_stroke(cr);
    }) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-art FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    bool ok = true;
    for (int density : {1, 2}) {
        g_density = density;
        ok = DrawAll(out) && ok;
    }
    return ok ? 0 : 1;
}
