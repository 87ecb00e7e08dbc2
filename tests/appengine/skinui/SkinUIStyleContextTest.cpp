#include "core/attributes/CNamedAttributes.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"
#include "widgets/fonts/PrivateFontFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace SkinUITest;
using Velk::AppEngine::CSkinUIElementsHandler;
using Velk::Containers::CNamedAttributes;

namespace {

CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

class StyleContextTest : public ::testing::Test
{
protected:
    StyleContextTest() : parser(&log), host(&log), handler(&log, &parser, &host.ui, nullptr, nullptr) {}

    // The root container of the build, at a scale.
    void UseContainer(double scale)
    {
        cell.SetScale(scale);
        CSkinUIElementsHandler::CHandlerState state;
        state.container = &cell;
        handler.SetHandlerState(state);
    }
    std::string PixelScaleConstant() const
    {
        const char* value = parser.GetVariables().GetValue("PIXEL_SCALE_FACTOR");
        return value ? value : "(none)";
    }

    CRecordingLog log;
    Velk::AppEngine::CSkinParser parser;
    CFakeSkinWidget host;
    Velk::Layout::CGroupLayoutCell cell{0, 0, 0, 0, 0, Velk::Layout::kLayoutVertical};
    CSkinUIElementsHandler handler;
};

TEST_F(StyleContextTest, ElementScalingTimesContainerScaleIsPublished)
{
    UseContainer(1.5);
    handler.PushStyleContext(Attributes({{"scaling", "2"}}), false);
    EXPECT_DOUBLE_EQ(3.0, handler.PixelScaleFactor());
    EXPECT_EQ("3", PixelScaleConstant());
    // A child without scaling has the container's factor again.
    handler.PushStyleContext(Attributes({}), false);
    EXPECT_DOUBLE_EQ(1.5, handler.PixelScaleFactor());
    EXPECT_EQ("1.5", PixelScaleConstant());
    // Closing elements does not reset the constant.
    handler.PopStyleContext();
    handler.PopStyleContext();
    EXPECT_EQ("1.5", PixelScaleConstant());
}

TEST_F(StyleContextTest, WithoutContainerTheSkinUIScaleCounts)
{
    host.ui.SetScaleFactor(1.25);
    handler.PushStyleContext(Attributes({{"scaling", "2"}}), false);
    EXPECT_DOUBLE_EQ(2.5, handler.PixelScaleFactor());
}

TEST_F(StyleContextTest, HostileScalingsAreBoundedOrIgnored)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {{"nan", 1.0}, {"inf", 1.0}, {"1e300", 100.0}, {"-2", 0.0}, {"0.5", 0.5}, {"1+1", 2.0}};
    for (const auto& c : cases) {
        handler.PushStyleContext(Attributes({{"scaling", c.text}}), false);
        EXPECT_DOUBLE_EQ(c.expected, handler.GetElementScaling()) << c.text;
        handler.PopStyleContext();
    }
    // Nested scalings multiply the font only up to a bound.
    for (int i = 0; i < 6; ++i)
        handler.PushStyleContext(Attributes({{"scaling", "100"}}), false);
    EXPECT_EQ(16384, handler.GetCurrentFont()->GetDescription().GetSize());
}

TEST_F(StyleContextTest, FontSizeFollowsTheElementScalingRoundedAwayFromZero)
{
    handler.GetRootState().font->GetDescription().SetSize(11, 1);
    handler.PushStyleContext(Attributes({{"scaling", "1.5"}}), false);
    EXPECT_EQ(17, handler.GetCurrentFont()->GetDescription().GetSize());
    // The child inherits the scaled font as it is.
    handler.PushStyleContext(Attributes({}), false);
    EXPECT_EQ(17, handler.GetCurrentFont()->GetDescription().GetSize());
    handler.PopStyleContext();
    handler.PopStyleContext();
    EXPECT_EQ(11, handler.GetCurrentFont()->GetDescription().GetSize());
}

TEST_F(StyleContextTest, NewSurfaceStartsFromTheMessageFontScaledTwice)
{
    UseContainer(1.0);
    handler.GetRootState().font->GetDescription().SetSize(40, 1);
    const int system = CSkinUIElementsHandler::CHandlerState().font->GetDescription().GetSize();
    handler.PushStyleContext(Attributes({{"scaling", "2"}}), true);
    EXPECT_EQ(system * 4, handler.GetCurrentFont()->GetDescription().GetSize());
}

TEST_F(StyleContextTest, TextColourReachesDescendantsNotTheNextSibling)
{
    const Velk::Graphics::CColor3 root = handler.GetTextColor();
    handler.PushStyleContext(Attributes({{"text_color", "#FF0000"}}), false);
    handler.PushStyleContext(Attributes({}), false);
    EXPECT_EQ((Velk::Graphics::CColor3{255, 0, 0}), handler.GetTextColor());
    handler.PopStyleContext();
    handler.PopStyleContext();
    handler.PushStyleContext(Attributes({}), false);
    EXPECT_EQ(root, handler.GetTextColor());
    // A value without '#' keeps the inherited colour.
    handler.PushStyleContext(Attributes({{"text_color", "red"}}), false);
    EXPECT_EQ(root, handler.GetTextColor());
}

TEST_F(StyleContextTest, LoadFontErrors)
{
    EXPECT_FALSE(handler.StartLoadFont(Attributes({})));
    EXPECT_TRUE(log.Has(0, "Cannot load font. \"file\" attribute missing."));
    EXPECT_FALSE(handler.StartLoadFont(Attributes({{"file", "/nonexistent/face.ttf"}})));
    EXPECT_TRUE(log.Has(0, "Could not load font /nonexistent/face.ttf"));
    const size_t messages = log.messages.size();
    EXPECT_TRUE(handler.StartLoadFont(Attributes({{"file", "/nonexistent/face.ttf"}, {"ignore_missing", "true"}})));
    EXPECT_EQ(messages, log.messages.size());
}

TEST_F(StyleContextTest, UnloadingOneSkinKeepsAnotherSkinsFont)
{
    const char* face = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // fonts-dejavu-core is installed by scripts/install-deps.sh.
    ASSERT_TRUE(std::filesystem::exists(face)) << face;
    CFakeSkinWidget other(&log);
    CSkinUIElementsHandler second(&log, &parser, &other.ui, nullptr, nullptr);
    ASSERT_TRUE(handler.StartLoadFont(Attributes({{"file", face}})));
    ASSERT_TRUE(second.StartLoadFont(Attributes({{"file", face}})));
    host.ui.Clear();
    // The other skin's registration is still there, and only it.
    EXPECT_NE(0, Velk::GUI::RemovePrivateFontFile(face));
    EXPECT_EQ(0, Velk::GUI::RemovePrivateFontFile(face));
}

TEST_F(StyleContextTest, SkinOptionsOpenWithTheSkinUIListAndTheParentsPriority)
{
    CFakeSkinWidget child(&log, &host.ui);
    host.ui.SetRefreshPriority(2);
    CSkinUIElementsHandler sub(&log, &parser, &child.ui, nullptr, &host.ui);
    EXPECT_TRUE(sub.ApplySkinOptions(Attributes({}), false));
    EXPECT_EQ(&child.ui.GetOpenList(), sub.GetOpenList());
    EXPECT_EQ(2, child.ui.GetRefreshPriority());
}

} // namespace
