// Files through the process-wide cache at scale 1.5, drawn by the drawers
// into one bitmap that is written to PNG and probed; nothing is left behind.
#include "datamodel/capture/TValue.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/images/CResourcesManager.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "core/events/CEventProvider.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/graphics/PixelProbes.h"
#include "tests/support/StandInFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Velk::Graphics;
using VelkGraphicsTest::Near;
using VelkGraphicsTest::Probe;
using Velk::Core::C2DSize;

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/graphics/";

class TextValue : public Velk::Core::TValue<const char*, Velk::Core::CEventProvider>
{
};

// Draws a drawer with its top-left corner at (x, y).
void DrawAt(IDrawSurface& surface, I2DDrawer& drawer, double x, double y)
{
    surface.SaveState();
    surface.GetTransform().Translate(x, y);
    drawer.Draw(surface);
    surface.RestoreState();
}

class GraphicsPipelineTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        Velk::Test::PrimeProcessWideGraphics();
        m_leaks = Velk::Test::CStandInLeakCheck();
    }
};

TEST_F(GraphicsPipelineTest, FilesThroughTheCacheIntoOnePicture)
{
    auto* shared = static_cast<Velk::GUI::CResourcesManager*>(Velk::GUI::CResourcesManager::GetInstance());
    IGraphicResourcesManager* cache = shared->GetGraphicResourcesManager();
    Velk::Test::CTempFolder folder;
    const std::string output = folder.Path("pipeline.png");
    {
        CDIBBitmap canvas(C2DSize(240, 150), 32);
        std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
        ASSERT_TRUE(surface);
        surface->GetSource().SetRGB(1, 1, 1);
        surface->Paint();

        // Fill mode 0: the palette PNG with tRNS (20 x 10 at 1.5 is 30 x 15).
        CImageGraphics palette;
        palette.SetImage(cache->CreateImageResource((kData + "palette.png").c_str(), 1.5));
        palette.FitToImage();
        DrawAt(*surface, palette, 0, 0);
        // Fill mode 0 again: the SVG as vectors.
        CImageGraphics svg;
        svg.SetImage(cache->CreateImageResource((kData + "icon.svg").c_str(), 1.5));
        svg.FitToImage();
        DrawAt(*surface, svg, 40, 0);
        // Fill mode 1: the 24-bit BMP tiled twice and a half across.
        CImageGraphics tiled;
        tiled.SetImage(cache->CreateImageResource((kData + "rgb24.bmp").c_str(), 1.5));
        tiled.SetFillMode(CImageGraphics::kFillRepeat);
        tiled.SetSize(C2DSize(75, 15));
        DrawAt(*surface, tiled, 0, 30);
        // Fill mode 2: the 32-bit BMP scaled to 60 x 30.
        CImageGraphics scaled;
        scaled.SetImage(cache->CreateImageResource((kData + "argb32.bmp").c_str(), 1.5));
        scaled.SetFillMode(CImageGraphics::kFillScaled);
        scaled.SetSize(C2DSize(60, 30));
        DrawAt(*surface, scaled, 100, 30);
        // One frame of a film strip.
        CMultiFilmStripDrawer strip;
        strip.SetElement(0, cache->CreateImageResource((kData + "strip.png").c_str(), 1.5));
        strip.SetFrameCount(4);
        strip.UpdateSize();
        strip.SetFrame(2);
        DrawAt(*surface, strip, 170, 30);
        // A text in the default font.
        TextValue text;
        text.SetValue("Velk 1.5");
        CTextDrawer label(&text, true);
        label.SetTransparent(true);
        DrawAt(*surface, label, 0, 100);
        surface.reset();

        const std::string keep = std::getenv("VELK_TEST_OUTPUT_DIR") ? std::getenv("VELK_TEST_OUTPUT_DIR") : "";
        ASSERT_TRUE(WriteBitmapToPNG(canvas, output.c_str()));
        if (!keep.empty())
            WriteBitmapToPNG(canvas, (keep + "/pipeline.png").c_str());

        C2DSize size;
        palette.GetSize(size);
        EXPECT_EQ(size, C2DSize(30, 15));
        EXPECT_EQ(Probe(canvas, 5, 7), 0xFFFF0000u) << "opaque red half";
        EXPECT_TRUE(Near(Probe(canvas, 25, 7), 0xFF7F7FFFu, 2)) << std::hex << Probe(canvas, 25, 7);
        EXPECT_EQ(Probe(canvas, 45, 2), 0xFFFFCC00u) << "the SVG's background";
        EXPECT_EQ(Probe(canvas, 55, 7), 0xFF0000FFu) << "its circle";
        EXPECT_EQ(Probe(canvas, 0, 30), 0xFFFFFFFFu) << "the BMP's white corner, tile 1";
        EXPECT_TRUE(Near(Probe(canvas, 30, 30), 0xFFFFFFFFu, 8)) << "tile 2";
        EXPECT_EQ(Probe(canvas, 20, 40), 0xFF00A000u);
        EXPECT_EQ(Probe(canvas, 80, 40), 0xFFFFFFFFu) << "nothing beyond the tiled area";
        // (200, 100, 50) at alpha 128 over white, then opaque white below.
        EXPECT_TRUE(Near(Probe(canvas, 130, 35), 0xFFE3B198u, 3)) << std::hex << Probe(canvas, 130, 35);
        EXPECT_EQ(Probe(canvas, 130, 55), 0xFFFFFFFFu);
        strip.GetSize(size);
        EXPECT_EQ(size, C2DSize(60, 60));
        EXPECT_EQ(Probe(canvas, 200, 60), 0xFFB4B4B4u) << "frame 2 is grey 180";
        int ink = 0;
        for (int y = 100; y < 130; ++y)
            for (int x = 0; x < 120; ++x)
                ink += (Probe(canvas, x, y) & 0xFF) < 64;
        EXPECT_GT(ink, 30) << "the label";
    }
    cairo_surface_t* back = cairo_image_surface_create_from_png(output.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(back), 240);
    cairo_surface_destroy(back);
    cache->Purge(false);
    EXPECT_EQ(shared->GetGraphicCache().GetEntryCount(), 0u) << "no cache entry left";
}

} // namespace
