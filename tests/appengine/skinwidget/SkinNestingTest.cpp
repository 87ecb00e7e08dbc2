// Elements and layout cells nest only so deep: a skin nested far deeper is
// refused at once, and one within the budgets is laid out once, when it is
// complete, at its zoom.
#include "appengine/access/ContentBudgets.h"
#include "tests/support/BuildSpeed.h"
#include "gui/windows/Win32Windows.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Velk;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinNestingTest : public ::SkinWidgetTest::CSkinFileFrameTest
{
protected:
    // A pixel of the skin, the window at the skin's size.
    uint32_t Rgb(int x, int y)
    {
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        return StandIn::GetWindowPixel(frame.GetHandle(), x, y) & 0xFFFFFF;
    }
};

// count elements inside one another around inner.
std::string Nested(int count, const std::string& open, const std::string& close, const std::string& inner)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < count; ++i)
        text += close;
    return text;
}

} // namespace

TEST_F(SkinNestingTest, TenThousandLevelsAreRefusedWithinASecond)
{
    // Rows (layout cells only) and widgets (a light widget each, in a cell).
    const char* const opens[] = {"<ROW margin=\"1\">", "<WIDGET margin=\"1\">"};
    const char* const closes[] = {"</ROW>", "</WIDGET>"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(opens[i]);
        const std::string skin = Write("deep" + std::to_string(i) + ".xml",
                                       "<SKIN width=\"100\" height=\"100\" show_messages=\"false\">" +
                                           Nested(10000, opens[i], closes[i], "") + "</SKIN>");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(widget->LoadSkin(skin.c_str(), 1.0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_NE(Messages().find("elements nested more than 256 levels deep are skipped"), std::string::npos)
            << Messages();
        widget->UnloadSkin();
    }
}

TEST_F(SkinNestingTest, ADeepSkinWithinTheBudgetIsLaidOutAtItsZoom)
{
    // The skin is the first level, the green widget the 256th: 254 rows of
    // margin 1 around it put it at (254, 254), as wide as the skin leaves.
    constexpr int kRows = int(AppEngine::ContentBudgets::kMaxElementDepth) - 2;
    constexpr int kSide = 10 + 2 * kRows;
    const std::string skin =
        Write("deep.xml", "<SKIN width=\"" + std::to_string(kSide) + "\" height=\"" + std::to_string(kSide) +
                              "\" background_color=\"#000000\">" +
                              Nested(kRows, "<ROW margin=\"1\">", "</ROW>",
                                     "<WIDGET width=\"10\" height=\"10\" background_color=\"#20C040\"/>") +
                              "</SKIN>");
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(widget->LoadSkin(skin.c_str(), zoom)) << Messages();
        EXPECT_EQ(Messages().find("levels deep"), std::string::npos) << Messages();
        const int first = kRows * zoom;
        const int last = (kRows + 10) * zoom - 1;
        EXPECT_EQ(Rgb(first - 1, first - 1), 0x000000u);
        EXPECT_EQ(Rgb(first, first), 0x20C040u);
        EXPECT_EQ(Rgb(last, last), 0x20C040u);
        EXPECT_EQ(Rgb(last + 1, last + 1), 0x000000u);
        ASSERT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinNestingTest, SubSkinsAddTheirDepthToTheCellThatHoldsThem)
{
    // Each file nests 250 rows around the next one: the third level passes
    // the layout budget, whatever each file's own depth.
    const auto level = [&](const std::string& name, const std::string& next) {
        const std::string inner =
            next.empty() ? "<WIDGET width=\"4\" height=\"4\"/>"
                         : "<VUIML_WIDGET src=\"" + next + "\" width=\"20\" height=\"20\" show_messages=\"false\"/>";
        return Write(name, "<SKIN width=\"600\" height=\"600\" show_messages=\"false\">" +
                               Nested(250, "<ROW>", "</ROW>", inner) + "</SKIN>");
    };
    level("c.xml", "");
    level("b.xml", "c.xml");
    const std::string skin = level("a.xml", "b.xml");
    widget->LoadSkin(skin.c_str(), 1.0);
    const std::string expected = "Layout cells nested more than " +
                                 std::to_string(AppEngine::ContentBudgets::kMaxLayoutDepth) +
                                 " levels deep are not laid out";
    EXPECT_NE(Messages().find(expected), std::string::npos) << Messages();
    EXPECT_EQ(Messages().find("could not be built"), std::string::npos) << "the reason is told once";
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinNestingTest, DeepSubSkinsAreLaidOutOnceWithTheirHolder)
{
    // 250 rows around a hundred sub-skins, each itself 250 rows deep: every
    // sub-skin laying out the whole tree again took more than a minute of an
    // optimised build. Loading them is linear (about a tenth of a second
    // each under the sanitizers).
    constexpr int kSubSkins = 100;
    Write("sub.xml", "<SKIN width=\"4\" height=\"4\" show_messages=\"false\">" +
                         Nested(250, "<ROW>", "</ROW>", "<WIDGET width=\"4\" height=\"4\" background_color=\"#20C040\"/>") +
                         "</SKIN>");
    std::string widgets;
    for (int i = 0; i < kSubSkins; ++i)
        widgets += "<VUIML_WIDGET src=\"sub.xml\" width=\"4\" height=\"4\" show_messages=\"false\"/>";
    const std::string skin = Write("main.xml", "<SKIN background_color=\"#000000\">" +
                                                   Nested(250, "<ROW>", "</ROW>", widgets) + "</SKIN>");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40) * VelkTest::kBuildSlowdown);
    // Side by side in the innermost row, each sub-skin at its place.
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    EXPECT_EQ(size.width, 4 * kSubSkins);
    EXPECT_EQ(size.height, 4);
    for (const int i : {0, 1, kSubSkins - 1})
        EXPECT_EQ(Rgb(4 * i + 2, 2), 0x20C040u) << i;
    EXPECT_TRUE(widget->UnloadSkin());
}
