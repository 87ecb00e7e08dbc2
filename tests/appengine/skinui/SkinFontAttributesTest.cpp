// Font attributes of skin elements with their relative sizes and size
// modes, and widget sizes in skin units.
#include "appengine/skinui/SkinFontAttributes.h"
#include "core/attributes/CNamedAttributes.h"
#include "graphics/fonts/CFontDescription.h"
#include "tests/appengine/RecordingLog.h"
#include "widgets/composition/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::Graphics::kFontSizeCell;
using Velk::Graphics::kFontSizeEm;

namespace {

using CPairs = std::initializer_list<std::pair<const char*, const char*>>;

CNamedAttributes Attributes(CPairs pairs)
{
    CNamedAttributes a;
    for (const auto& p : pairs)
        a.SetValue(p.first, p.second);
    return a;
}

const std::string kMixing = "TEXT font_size=150%: mixing font size modes may result in unexpected font size";

} // namespace

TEST(SkinFontAttributesTest, SizesAbsoluteRelativeAndInPercent)
{
    const struct
    {
        CPairs attributes;
        double scale;
        int32_t size;
    } cases[] = {
        {{{"font_size", "+2"}}, 1.0, 14},
        {{{"font_size", "-20"}}, 1.0, 0},
        {{{"font_size", "-2"}}, 2.0, 8},
        {{{"font_size", "150%"}}, 1.0, 18},
        {{{"font_size", "150%"}}, 3.0, 18},
        {{{"font_size", "11"}}, 1.5, 17},
        {{{"font_size", "x"}, {"font_height", "10"}}, 1.0, 10},
        {{{"font_height", "9"}}, 2.0, 18},
        {{{"font_size", "x"}}, 1.0, 12},
        {{{"font_size", "99999999999999"}}, 1.0, kMaxFontPixels},
        {{{"font_size", "20"}}, std::numeric_limits<double>::quiet_NaN(), 20},
        {{}, 2.0, 12},
    };
    for (const auto& c : cases) {
        Velk::Graphics::CFontDescription font;
        font.SetSize(12, kFontSizeEm);
        int32_t mode = kFontSizeEm;
        AppEngineTest::CRecordingLog log;
        ApplyFontAttributes(font, mode, Attributes(c.attributes), c.scale, "TEXT", &log);
        EXPECT_EQ(font.GetSize(), c.size) << testing::PrintToString(std::vector(c.attributes)) << " at " << c.scale;
        EXPECT_EQ(font.GetSizeMode(), kFontSizeEm);
        EXPECT_TRUE(log.messages.empty());
    }
}

TEST(SkinFontAttributesTest, SizeModesAndTheMixingWarning)
{
    Velk::Graphics::CFontDescription font;
    font.SetSize(12, kFontSizeEm);
    int32_t mode = kFontSizeEm;
    AppEngineTest::CRecordingLog log;
    ApplyFontAttributes(font, mode, Attributes({{"font_size", "150%"}, {"font_size_mode", "cell"}}), 1.0, "TEXT",
                        &log);
    EXPECT_EQ(font.GetSize(), 18);
    EXPECT_EQ(font.GetSizeMode(), kFontSizeCell);
    EXPECT_EQ(mode, kFontSizeCell) << "the style's mode follows";
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_TRUE(log.Has(1, kMixing)) << log.messages[0].second;

    log.messages.clear();
    ApplyFontAttributes(font, mode, Attributes({{"font_size", "14"}, {"font_size_mode", "character"}}), 1.0, "TEXT",
                        &log);
    EXPECT_EQ(font.GetSize(), 14);
    EXPECT_EQ(font.GetSizeMode(), kFontSizeEm);
    EXPECT_TRUE(log.messages.empty()) << "an absolute size never warns";

    ApplyFontAttributes(font, mode, Attributes({{"font_size_mode", "cell"}}), 1.0, "TEXT", &log);
    EXPECT_EQ(mode, kFontSizeCell) << "without a size the mode still changes";
    EXPECT_EQ(font.GetSizeMode(), kFontSizeEm) << "but not the font's";
    ApplyFontAttributes(font, mode, Attributes({{"font_size", "+1"}, {"font_size_mode", "bogus"}}), 1.0, "TEXT",
                        &log);
    EXPECT_EQ(font.GetSize(), 15);
    EXPECT_EQ(font.GetSizeMode(), kFontSizeCell) << "an unknown mode keeps the style's";
    EXPECT_TRUE(log.messages.empty());
}

TEST(SkinFontAttributesTest, FaceWeightStyleDecorationAndQuality)
{
    Velk::Graphics::CFontDescription font;
    font.SetFaceName("DejaVu Sans");
    int32_t mode = kFontSizeEm;
    ApplyFontAttributes(font, mode,
                        Attributes({{"font_face", "DejaVu Serif"},
                                    {"font_weight", "bold"},
                                    {"font_style", "italic"},
                                    {"text_decoration", "underline"},
                                    {"font_quality", "no_anti_alias"}}),
                        1.0, "TEXT", nullptr);
    EXPECT_STREQ(font.GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(font.GetWeight(), 700);
    EXPECT_TRUE(font.IsItalic());
    EXPECT_TRUE(font.IsUnderline());
    EXPECT_EQ(font.GetQuality(), Velk::Graphics::kFontQualityNotAntialiased);
    ApplyFontAttributes(font, mode,
                        Attributes({{"font_face", ""},
                                    {"font_weight", "heavy"},
                                    {"font_style", "Italic"},
                                    {"text_decoration", "blink"},
                                    {"font_quality", "best"}}),
                        1.0, "TEXT", nullptr);
    EXPECT_STREQ(font.GetFaceName(), "DejaVu Serif") << "unknown values change nothing";
    EXPECT_EQ(font.GetWeight(), 700);
    EXPECT_TRUE(font.IsItalic());
    EXPECT_TRUE(font.IsUnderline());
    EXPECT_EQ(font.GetQuality(), Velk::Graphics::kFontQualityNotAntialiased);
    ApplyFontAttributes(font, mode,
                        Attributes({{"font_weight", "normal"},
                                    {"font_style", "normal"},
                                    {"text_decoration", "none"},
                                    {"font_quality", "cleartype"}}),
                        1.0, "TEXT", nullptr);
    EXPECT_EQ(font.GetWeight(), 400);
    EXPECT_FALSE(font.IsItalic());
    EXPECT_FALSE(font.IsUnderline());
    EXPECT_EQ(font.GetQuality(), Velk::Graphics::kFontQualityClearType);
}

TEST(SkinFontAttributesTest, WidgetSizesInSkinUnits)
{
    const struct
    {
        CPairs attributes;
        double scale;
        Velk::Core::C2DSize size;
    } cases[] = {
        {{{"width", "101"}}, 1.5, {152, 7}},
        {{{"width", "12.7"}}, 1.5, {18, 7}},
        {{{"width", "101"}, {"height", "101"}}, 2.0, {202, 202}},
        {{{"width", "200px"}, {"height", "true"}}, 1.0, {5, 1}},
        {{{"width", "nan"}, {"height", "inf"}}, 1.0, {5, 7}},
        {{{"width", "1e300"}}, 1.0, {kMaxSkinPixels, 7}},
        {{{"width", "-1"}}, 1.0, {5, 7}},
    };
    for (const auto& c : cases) {
        Velk::Graphics::C2DEmptyGraphics drawer;
        drawer.SetSize(Velk::Core::C2DSize(5, 7));
        ApplyWidgetSize(drawer, Attributes(c.attributes), c.scale);
        Velk::Core::C2DSize size;
        drawer.GetSize(size);
        EXPECT_EQ(size, c.size) << testing::PrintToString(std::vector(c.attributes)) << " at " << c.scale;
    }
    EXPECT_EQ(SkinUnitsToPixels(-2.5, 1.0), -3);
    EXPECT_EQ(SkinUnitsToPixels(2.5, 1.0), 3);
    EXPECT_EQ(SkinUnitsToPixels(10, std::numeric_limits<double>::infinity()), 10);
}
