// An SVG picture costs its drawing at most once per size, whatever shows it,
// and no more than the draw budget: what would take longer is left out, as
// the load log says.
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "gui/windows/Win32Windows.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

using namespace Velk;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinPictureCostTest : public ::SkinWidgetTest::CSkinFileFrameTest
{
protected:
    // Loads the skin and shows it whole; how long that took.
    std::chrono::duration<double> LoadAndShow(const std::string& skin)
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        StandIn::GetWindowPixel(frame.GetHandle(), 0, 0);
        return std::chrono::steady_clock::now() - start;
    }
};

// paths wide, half-transparent strokes of points points each across a
// 400 x 400 picture.
std::string Strokes(int paths, int points)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(100, 399);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">";
    for (int p = 0; p < paths; ++p) {
        svg += "<path fill=\"none\" stroke=\"#3060C0\" stroke-opacity=\"0.5\" stroke-width=\"40\" d=\"M";
        for (int i = 0; i < points; ++i)
            svg += std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)) + " ";
        svg += "\"/>";
    }
    return svg + "</svg>";
}

} // namespace

TEST_F(SkinPictureCostTest, AnSvgOfManyWideTranslucentStrokesIsDrawnWithinTheBudgetOncePerSize)
{
    // 163 KB: each draw of its vectors took seconds, once for every picture
    // that showed it and again for its transparency.
    Write("strokes.svg", Strokes(100, 200));
    const std::string one = Write("one.xml", "<SKIN><IMAGE image=\"strokes.svg\"/></SKIN>");
    const std::string many =
        Write("many.xml", "<SKIN><ROW><REPEAT count=\"40\"><IMAGE image=\"strokes.svg\" width=\"10\" height=\"10\"/>"
                          "</REPEAT></ROW></SKIN>");
    for (const std::string& skin : {one, many}) {
        SCOPED_TRACE(skin);
        // Drawn whole, the forty cost over a minute even optimised; the bound
        // leaves room for the thread sanitizer on a crowded machine.
        EXPECT_LT(LoadAndShow(skin).count(), 20.0);
        EXPECT_NE(Messages().find("strokes.svg': drawing it whole would take too long; only its first "),
                  std::string::npos)
            << Messages();
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, AnSvgOfLongStrokesIsReadAndShownWithinSeconds)
{
    Write("points.svg", Strokes(20, 10000));
    const std::string skin = Write("skin.xml", "<SKIN><IMAGE image=\"points.svg\"/></SKIN>");
    EXPECT_LT(LoadAndShow(skin).count(), 20.0);
    EXPECT_NE(Messages().find("points.svg': drawing it whole would take too long"), std::string::npos) << Messages();
    EXPECT_TRUE(widget->UnloadSkin());
}
