// Draws the sample skins' drawn pictures at 1x and at 2x ("@2x" beside the
// 1x file), so that a zoomed window shows them as sharp as its text. The
// panel skin's logo is a 24-bit BMP with a mask BMP of its own (white shows,
// black hides), as old skins ship their pictures. The other pictures are
// drawn at 2x only: their 1x files are the hand-made ones, whose designs
// (the knob's disc, rim and pointer over 270 degrees; the flat button,
// slider and pad thumb; the rounded menu button with its arrow) these
// follow, in the same units.
#include "tools/art-common/CairoShapes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using VelkArt::kPi;
using VelkArt::RoundedRectangle;

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

// "" for the 1x file, "@2x" for the 2x one beside it.
std::string DensitySuffix(int density)
{
    return density == 1 ? "" : "@" + std::to_string(density) + "x";
}

// A 24-bit bottom-up BMP of the surface's colours, or of its coverage when
// `mask` (white where the picture shows).
bool WriteBmp(cairo_surface_t* surface, const std::string& path, bool mask)
{
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(54 + row * h));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, uint32_t(row * h));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* p = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = p[x];
            const uint8_t a = uint8_t(v >> 24);
            if (mask) {
                const uint8_t m = a >= 128 ? 0xFF : 0x00;
                out.insert(out.end(), {m, m, m});
            } else {
                // Premultiplied inside the picture; the masked-off corners keep the paint's colour.
                const auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, c * 255 / a) : 0); };
                out.push_back(un(v & 0xFF));
                out.push_back(un((v >> 8) & 0xFF));
                out.push_back(un((v >> 16) & 0xFF));
            }
        }
        out.insert(out.end(), size_t(row - w * 3), uint8_t(0));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "sample-art: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// The panel's logo, 48 x 48 units: a disc shading from orange to violet
// with a cream ring.
void Logo(cairo_t* cr)
{
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 48, 48);
    cairo_pattern_add_color_stop_rgb(shade, 0, 240 / 255.0, 120 / 255.0, 40 / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, 55 / 255.0, 38 / 255.0, 163 / 255.0);
    cairo_set_source(cr, shade);
    cairo_arc(cr, 24, 24, 22.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_set_source_rgb(cr, 0xFA / 255.0, 0xF0 / 255.0, 0xC8 / 255.0);
    cairo_set_line_width(cr, 3.5);
    cairo_arc(cr, 24, 24, 15.5, 0, 2 * kPi);
    cairo_stroke(cr);
}

bool Logos(const std::string& folder)
{
    bool ok = true;
    for (int density : {1, 2}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48 * density, 48 * density);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, density, density);
        Logo(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const std::string suffix = DensitySuffix(density);
        ok = WriteBmp(surface, folder + "/logo" + suffix + ".bmp", false) && ok;
        ok = WriteBmp(surface, folder + "/logo_mask" + suffix + ".bmp", true) && ok;
        cairo_surface_destroy(surface);
    }
    return ok;
}

// Writes a picture drawn in 1x units at `density`; false (said on stderr)
// when it cannot be written.
template <class Draw>
bool WritePng(const std::string& path, int width, int height, int density, Draw draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * density, height * density);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, density, density);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        std::fprintf(stderr, "sample-art: cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
    return ok;
}

void SetRgb(cairo_t* cr, uint32_t rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void FillRect(cairo_t* cr, double x, double y, double width, double height, uint32_t rgb)
{
    cairo_rectangle(cr, x, y, width, height);
    SetRgb(cr, rgb);
    cairo_fill(cr);
}

// One 40 x 40 frame of the sample knob at position v (0..1): a dark disc
// with a darker rim and a yellow pointer from the centre, from lower left
// (0) over the top to lower right (1).
void Knob(cairo_t* cr, double v)
{
    cairo_arc(cr, 20, 20, 19, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0x14 / 255.0, 0x14 / 255.0, 0x19 / 255.0);
    cairo_fill(cr);
    cairo_arc(cr, 20, 20, 17, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0x3C / 255.0, 0x3C / 255.0, 0x46 / 255.0);
    cairo_fill(cr);
    const double angle = (135.0 + 270.0 * v) * kPi / 180.0;
    cairo_set_source_rgb(cr, 0xFF / 255.0, 0xC8 / 255.0, 0x28 / 255.0);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, 20 + std::cos(angle) * 1.5, 20 + std::sin(angle) * 1.5);
    cairo_line_to(cr, 20 + std::cos(angle) * 16, 20 + std::sin(angle) * 16);
    cairo_stroke(cr);
}

bool KnobStrip(const std::string& path, int density)
{
    constexpr int kFrames = 16, kSide = 40;
    return WritePng(path, kSide, kSide * kFrames, density, [](cairo_t* cr) {
        for (int i = 0; i < kFrames; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 0, kSide * i);
            Knob(cr, double(i) / (kFrames - 1));
            cairo_restore(cr);
        }
    });
}

// The controls sample's flat pictures, on whole units: the two-frame button
// (48 x 24 each: a 3-unit dark frame around grey when off, green when on),
// the slider's thumb (24 x 12: light with darker 2-unit ends) and its track,
// empty and full (10 x 120).
bool ControlPictures(const std::string& folder, int density)
{
    const std::string suffix = DensitySuffix(density);
    bool ok = WritePng(folder + "/button" + suffix + ".png", 48, 48, density, [](cairo_t* cr) {
        FillRect(cr, 0, 0, 48, 48, 0x141414);
        FillRect(cr, 3, 3, 42, 18, 0x464646);
        FillRect(cr, 3, 27, 42, 18, 0x28C850);
    });
    ok = WritePng(folder + "/thumb" + suffix + ".png", 24, 12, density, [](cairo_t* cr) {
        FillRect(cr, 0, 0, 24, 12, 0x787878);
        FillRect(cr, 0, 2, 24, 8, 0xEBEBEB);
    }) && ok;
    ok = WritePng(folder + "/track" + suffix + ".png", 10, 120, density,
                  [](cairo_t* cr) { FillRect(cr, 0, 0, 10, 120, 0x50505A); }) && ok;
    ok = WritePng(folder + "/track_full" + suffix + ".png", 10, 120, density,
                  [](cairo_t* cr) { FillRect(cr, 0, 0, 10, 120, 0xF0781E); }) && ok;
    return ok;
}

// The all-controls sample's pad thumb (14 x 14: a light disc with an orange
// centre) and its menu button (72 x 24, rounded, a 1-unit border and a
// downward arrow on the right), up and pushed.
bool AllControlsPictures(const std::string& folder, int density)
{
    const std::string suffix = DensitySuffix(density);
    bool ok = WritePng(folder + "/dot" + suffix + ".png", 14, 14, density, [](cairo_t* cr) {
        cairo_arc(cr, 7, 7, 6.5, 0, 2 * kPi);
        SetRgb(cr, 0xF0F0F0);
        cairo_fill(cr);
        cairo_arc(cr, 7, 7, 5, 0, 2 * kPi);
        SetRgb(cr, 0xF0781E);
        cairo_fill(cr);
    });
    struct SMenuLook
    {
        const char* name;
        uint32_t border, face, arrow;
    };
    for (const SMenuLook& look :
         {SMenuLook {"menu", 0x606876, 0x3A3F48, 0xDCE0E6}, SMenuLook {"menu_pushed", 0x8296B4, 0x50607A, 0xFFFFFF}})
        ok = WritePng(folder + "/" + look.name + suffix + ".png", 72, 24, density, [&look](cairo_t* cr) {
            RoundedRectangle(cr, 0, 0, 72, 24, 5);
            SetRgb(cr, look.border);
            cairo_fill(cr);
            RoundedRectangle(cr, 1, 1, 70, 22, 4);
            SetRgb(cr, look.face);
            cairo_fill(cr);
            cairo_move_to(cr, 56.5, 9);
            cairo_line_to(cr, 65.5, 9);
            cairo_line_to(cr, 61, 15);
            cairo_close_path(cr);
            SetRgb(cr, look.arrow);
            cairo_fill(cr);
        }) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-art SAMPLE_SKINS_FOLDER (tools/samples/skin)\n");
        return 2;
    }
    const std::string skins = argv[1];
    bool ok = Logos(skins + "/panel/images");
    for (const char* folder : {"/controls", "/slot"})
        ok = KnobStrip(skins + folder + "/knob@2x.png", 2) && ok;
    ok = ControlPictures(skins + "/controls", 2) && ok;
    ok = AllControlsPictures(skins + "/allcontrols", 2) && ok;
    return ok ? 0 : 1;
}
