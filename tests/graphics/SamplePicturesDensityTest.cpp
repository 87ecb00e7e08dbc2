// The sample skins' bitmap pictures at 200 %: each has its picture drawn at
// twice the density beside it, the zoomed drawing shows that picture (not an
// upscale of the 1x one) with edges as sharp as at 100 %, and the picture
// program still draws the kept files byte for byte.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/graphics/PixelProbes.h"
#include "tests/support/StandInFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Graphics;
using Velk::Core::C2DSize;
using VelkGraphicsTest::Near;
using VelkGraphicsTest::Probe;

namespace {

const std::string kSamples = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/";
constexpr uint32_t kBackground = 0xFF2050A0;
constexpr int kMargin = 3; // device pixels of background around the picture

// A PNG file's pixels over the background, 0xAARRGGBB.
struct SFilePicture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

SFilePicture ReadOverBackground(const std::string& path)
{
    SFilePicture out;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        out.width = cairo_image_surface_get_width(image);
        out.height = cairo_image_surface_get_height(image);
        cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
        cairo_t* cr = cairo_create(flat);
        cairo_set_source_rgb(cr, ((kBackground >> 16) & 0xFF) / 255.0, ((kBackground >> 8) & 0xFF) / 255.0,
                             (kBackground & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(flat);
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(flat) +
                                                                y * cairo_image_surface_get_stride(flat));
            out.pixels.insert(out.pixels.end(), row, row + out.width);
        }
        cairo_surface_destroy(flat);
    }
    cairo_surface_destroy(image);
    return out;
}

// The largest step of any colour channel between neighbouring pixels inside
// the drawn picture (its outer edge against the background left out).
int SharpestInnerStep(const IBitmap& canvas, int width, int height)
{
    int sharpest = 0;
    for (int y = kMargin + 1; y < kMargin + height - 1; ++y)
        for (int x = kMargin + 1; x < kMargin + width - 1; ++x)
            for (const uint32_t next : {Probe(canvas, x + 1, y), Probe(canvas, x, y + 1)})
                for (int shift = 0; shift < 24; shift += 8)
                    sharpest = std::max(sharpest, std::abs(int((Probe(canvas, x, y) >> shift) & 0xFF) -
                                                           int((next >> shift) & 0xFF)));
    return sharpest;
}

class SamplePicturesDensityTest : public Velk::Test::StandInTest
{
};

TEST_F(SamplePicturesDensityTest, ZoomedSamplePicturesComeFromTheirTwiceDensePicturesAndStaySharp)
{
    const char* const pictures[] = {"controls/button",  "controls/thumb",  "controls/track",
                                    "controls/track_full", "controls/knob", "slot/knob",
                                    "allcontrols/dot", "allcontrols/menu", "allcontrols/menu_pushed"};
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        const std::string path = kSamples + name + ".png", dense = kSamples + name + "@2x.png";
        EXPECT_EQ(DensePicturePath(path.c_str(), 2.0), dense);
        const SFilePicture one = ReadOverBackground(path), two = ReadOverBackground(dense);
        ASSERT_GT(one.width, 0);
        ASSERT_EQ(two.width, 2 * one.width);
        ASSERT_EQ(two.height, 2 * one.height);

        int sharpest[3] = {};
        for (const int scale : {1, 2}) {
            CGraphicResourcesManager cache;
            CImageGraphics drawer;
            drawer.SetImage(cache.CreateImageResource(path.c_str(), 1.0));
            drawer.FitToImage();
            ASSERT_EQ(drawer.GetImageSize(), C2DSize(one.width, one.height));
            const int width = one.width * scale, height = one.height * scale;
            CDIBBitmap canvas(C2DSize(width + 2 * kMargin, height + 2 * kMargin), 32);
            {
                std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
                ASSERT_TRUE(surface);
                surface->GetSource().SetRGB(((kBackground >> 16) & 0xFF) / 255.0, ((kBackground >> 8) & 0xFF) / 255.0,
                                            (kBackground & 0xFF) / 255.0);
                surface->Paint();
                surface->GetTransform().Scale(scale, scale);
                surface->GetTransform().Translate(double(kMargin) / scale, double(kMargin) / scale);
                drawer.Draw(*surface);
            }
            // At 200 % the drawing is the dense picture itself.
            const SFilePicture& shown = scale == 1 ? one : two;
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (!Near(Probe(canvas, kMargin + x, kMargin + y), shown.pixels[size_t(y * width + x)], 2) &&
                        ++differing <= 3)
                        ADD_FAILURE() << "at " << scale * 100 << " %, " << x << "," << y << ": drawn " << std::hex
                                      << Probe(canvas, kMargin + x, kMargin + y) << ", the picture has "
                                      << shown.pixels[size_t(y * width + x)];
            EXPECT_EQ(differing, 0) << "pixels at " << scale * 100 << " % not the picture's";
            sharpest[scale] = SharpestInnerStep(canvas, width, height);
        }
        // An upscale would spread each step over two pixels.
        EXPECT_GE(sharpest[2] * 10, sharpest[1] * 8)
            << "sharpest step " << sharpest[2] << " at 200 %, " << sharpest[1] << " at 100 %";
    }
}

TEST_F(SamplePicturesDensityTest, ThePictureProgramDrawsTheKeptPicturesByteForByte)
{
    Velk::Test::CTempFolder folder;
    namespace fs = std::filesystem;
    for (const char* sub : {"panel/images", "controls", "slot", "allcontrols"})
        fs::create_directories(folder.Path(sub));
    const std::string program = VELK_BINARY_DIR "/tools/sample-art/sample-art";
    ASSERT_EQ(std::system(("\"" + program + "\" \"" + folder.Path("") + "\"").c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path(""))) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), folder.Path(""));
        std::ifstream a(entry.path(), std::ios::binary), b(kSamples + relative.string(), std::ios::binary);
        const std::string drawn((std::istreambuf_iterator<char>(a)), {}), kept((std::istreambuf_iterator<char>(b)), {});
        EXPECT_FALSE(drawn.empty()) << relative;
        EXPECT_EQ(drawn, kept) << relative << ": run sample-art tools/samples/skin after changing it";
        ++compared;
    }
    EXPECT_EQ(compared, 13);
}

} // namespace
