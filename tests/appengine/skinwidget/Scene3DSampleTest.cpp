// velk-host skin on the sample 3D scene, as a skin author runs it: the
// surface and the scripted marker in the view, and the host's custom meter
// following its parameter.
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using VelkTest::RunHost;

namespace {

const std::string kSample = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Scene3D.xml";

// Pixels of the PNG near the colour (0xRRGGBB), within the rows [top, bottom).
int CountColour(const std::string& path, uint32_t colour, int top, int bottom, int tolerance = 24)
{
    HBITMAP bitmap = Velk::Graphics::LoadPNGFile(path.c_str());
    if (!bitmap)
        return -1;
    const Velk::Core::C2DSize size = Velk::Graphics::GetBitmapSize(bitmap);
    const auto* words = static_cast<const uint32_t*>(Velk::Graphics::GetBitmapPixels(bitmap));
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, size.height); ++y)
        for (int x = 0; x < size.width; ++x) {
            const uint32_t pixel = words[size_t(y) * size_t(size.width) + size_t(x)];
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
            count += near ? 1 : 0;
        }
    DeleteObject(bitmap);
    return count;
}

TEST(Scene3DSample, TheViewDrawsTheSurfaceAndTheMarkerAndTheMeterFollowsItsParameter)
{
    VelkTest::CTemporaryFolder folder;
    const std::string png = folder / "scene.png";
    const auto run = RunHost({"skin", kSample, png, "--get", "view.renderer", "--get", "view.transform.rz"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("view.renderer = \"llvmpipe"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("view.transform.rz = 30 ("), std::string::npos) << run.out;
    // The view is rows 38 to 218; the meter 14 rows under it.
    EXPECT_GT(CountColour(png, 0x00FF00, 38, 218, 90), 300) << "the surface's middle heights";
    EXPECT_GT(CountColour(png, 0xE6334C, 38, 218), 100) << "the scripted marker";
    const int full = CountColour(png, 0xF0A030, 226, 240, 8);
    EXPECT_NEAR(full, 0.8 * 260 * 14, 300) << "the meter at 0.8";

    const auto lower = RunHost({"skin", kSample, png, "--set", "depth=0.2"});
    ASSERT_EQ(lower.exitCode, 0) << lower.out << lower.err;
    EXPECT_NEAR(CountColour(png, 0xF0A030, 226, 240, 8), 0.2 * 260 * 14, 300) << "the meter at 0.2";
}

} // namespace
