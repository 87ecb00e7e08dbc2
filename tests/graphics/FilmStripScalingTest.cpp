// Film-strip frames at fractional and whole scales, through a device scale
// and through a resource scale: every frame shows its own edge rows and
// nothing of its neighbours.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/graphics/PixelProbes.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Velk::Graphics;
using VelkGraphicsTest::Near;
using VelkGraphicsTest::Probe;
using Velk::Core::C2DSize;

namespace {

constexpr int kFrames = 4;
constexpr int kSide = 20;

// Frame k: a top row, a body and a bottom row of its own colours.
uint32_t TopOf(int k)
{
    return 0xFF000000u | uint32_t(200) << 16 | uint32_t(60 * k) << 8;
}
uint32_t BottomOf(int k)
{
    return 0xFF000000u | uint32_t(60 * k) << 8 | uint32_t(200);
}
uint32_t BodyOf(int k)
{
    const uint32_t grey = uint32_t(90 + 40 * k);
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

class FilmStripScalingTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        Velk::Test::PrimeProcessWideGraphics();
        m_leaks = Velk::Test::CStandInLeakCheck();
        Velk::Test::PngSpec spec;
        spec.width = kSide;
        spec.height = kSide * kFrames;
        spec.colorType = 6;
        for (int k = 0; k < kFrames; ++k)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    spec.pixels.push_back(y == 0 ? TopOf(k) : y == kSide - 1 ? BottomOf(k) : BodyOf(k));
        Velk::Test::WriteFile(m_strip, Velk::Test::MakePng(spec));
    }

    Velk::Test::CTempFolder m_folder;
    const std::string m_strip = m_folder.Path("strip.png");
};

TEST_F(FilmStripScalingTest, FramesKeepTheirOwnEdgesAtEveryScale)
{
    struct Case
    {
        double scale;
        bool throughDevice; // a scaled surface, else a resource loaded at the scale
    };
    const Case cases[] = {{1, true}, {1.25, true}, {1.5, true}, {2, true}, {1.25, false}, {1.5, false}, {2, false}};
    const char* keep = std::getenv("VELK_TEST_OUTPUT_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.throughDevice ? " (device)" : " (resource)"));
        CGraphicResourcesManager cache;
        CMultiFilmStripDrawer strip;
        strip.SetElement(0, cache.CreateImageResource(m_strip.c_str(), c.throughDevice ? 1.0 : c.scale));
        strip.SetFrameCount(kFrames);
        strip.UpdateSize();
        const int side = int(std::lround(kSide * c.scale)); // device pixels of a frame
        constexpr int kPitch = 60;
        CDIBBitmap canvas(C2DSize(kPitch * kFrames, kPitch), 32);
        {
            std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
            ASSERT_TRUE(surface);
            surface->GetSource().SetRGB(1, 1, 1);
            surface->Paint();
            const double device = c.throughDevice ? c.scale : 1.0;
            surface->GetTransform().Scale(device, device);
            for (int k = 0; k < kFrames; ++k) {
                strip.SetFrame(k);
                surface->SaveState();
                // Whole device pixels: the frame's own rows are all that shows.
                surface->GetTransform().Translate(k * kPitch / device, 10 / device);
                strip.Draw(*surface);
                surface->RestoreState();
            }
        }
        if (keep) {
            char name[64];
            std::snprintf(name, sizeof(name), "/film-strip-%s-%.2f.png", c.throughDevice ? "device" : "resource",
                          c.scale);
            WriteBitmapToPNG(canvas, (std::string(keep) + name).c_str());
        }
        for (int k = 0; k < kFrames; ++k) {
            const int x = k * kPitch + side / 2;
            EXPECT_TRUE(Near(Probe(canvas, x, 10), TopOf(k), 1))
                << "frame " << k << " top: " << std::hex << Probe(canvas, x, 10);
            EXPECT_TRUE(Near(Probe(canvas, x, 10 + side - 1), BottomOf(k), 1))
                << "frame " << k << " bottom: " << std::hex << Probe(canvas, x, 10 + side - 1);
            EXPECT_TRUE(Near(Probe(canvas, x, 10 + side / 2), BodyOf(k), 1)) << "frame " << k << " body";
            EXPECT_EQ(Probe(canvas, x, 9), 0xFFFFFFFFu) << "nothing above frame " << k;
            EXPECT_EQ(Probe(canvas, x, 10 + side), 0xFFFFFFFFu) << "nothing below frame " << k;
            EXPECT_EQ(Probe(canvas, k * kPitch + side, 10 + side / 2), 0xFFFFFFFFu) << "nothing right of frame " << k;
        }
    }
}

// A strip drawn at twice the density beside the picture ("@2x"): zoomed
// frames are cut from it (its own colours show, not an upscale of the 1x
// one) and still keep to their own rows; at 100 % the 1x picture is used.
TEST_F(FilmStripScalingTest, ZoomedFramesComeFromTheDenserPictureBesideIt)
{
    const auto denseBody = [](int k) { return 0xFF000000u | uint32_t(30 + 50 * k) << 16 | uint32_t(160) << 8 | 40u; };
    Velk::Test::PngSpec spec;
    spec.width = 2 * kSide;
    spec.height = 2 * kSide * kFrames;
    spec.colorType = 6;
    for (int k = 0; k < kFrames; ++k)
        for (int y = 0; y < 2 * kSide; ++y)
            for (int x = 0; x < 2 * kSide; ++x)
                spec.pixels.push_back(y < 2 ? TopOf(k) : y >= 2 * kSide - 2 ? BottomOf(k) : denseBody(k));
    Velk::Test::WriteFile(m_folder.Path("strip@2x.png"), Velk::Test::MakePng(spec));
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        CGraphicResourcesManager cache;
        CMultiFilmStripDrawer strip;
        strip.SetElement(0, cache.CreateImageResource(m_strip.c_str(), 1.0));
        strip.SetFrameCount(kFrames);
        strip.UpdateSize();
        const int side = int(std::lround(kSide * scale));
        constexpr int kPitch = 60;
        CDIBBitmap canvas(C2DSize(kPitch * kFrames, kPitch), 32);
        {
            std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
            ASSERT_TRUE(surface);
            surface->GetSource().SetRGB(1, 1, 1);
            surface->Paint();
            surface->GetTransform().Scale(scale, scale);
            for (int k = 0; k < kFrames; ++k) {
                strip.SetFrame(k);
                surface->SaveState();
                surface->GetTransform().Translate(k * kPitch / scale, 10 / scale);
                strip.Draw(*surface);
                surface->RestoreState();
            }
        }
        for (int k = 0; k < kFrames; ++k) {
            const int x = k * kPitch + side / 2;
            const uint32_t body = scale == 1.0 ? BodyOf(k) : denseBody(k);
            EXPECT_TRUE(Near(Probe(canvas, x, 10 + side / 2), body, 1))
                << "frame " << k << " body: " << std::hex << Probe(canvas, x, 10 + side / 2);
            EXPECT_TRUE(Near(Probe(canvas, x, 10), TopOf(k), 1)) << "frame " << k << " top";
            EXPECT_TRUE(Near(Probe(canvas, x, 10 + side - 1), BottomOf(k), 1)) << "frame " << k << " bottom";
            EXPECT_EQ(Probe(canvas, x, 9), 0xFFFFFFFFu) << "nothing above frame " << k;
            EXPECT_EQ(Probe(canvas, x, 10 + side), 0xFFFFFFFFu) << "nothing below frame " << k;
        }
    }
}

} // namespace
