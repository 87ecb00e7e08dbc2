// Text drawers and native edit boxes set up from skin attributes.
#include "appengine/skinui/SkinTextAttributes.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/TValue.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "gui/controls/CTextEditBoxBase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::Core::C2DSize;
using Velk::Graphics::CColor3;
using Velk::Graphics::CTextDrawer;

namespace {

using CPairs = std::initializer_list<std::pair<const char*, const char*>>;

CNamedAttributes Attributes(CPairs pairs)
{
    CNamedAttributes a;
    for (const auto& p : pairs)
        a.SetValue(p.first, p.second);
    return a;
}

class CText : public Velk::Core::TValue<const char*, Velk::Core::CEventProvider>
{
public:
    explicit CText(const char* text) { SetValue(text); }
};

C2DSize SizeOf(CTextDrawer& drawer)
{
    C2DSize size;
    drawer.GetSize(size);
    return size;
}

} // namespace

TEST(SkinTextAttributesTest, DrawerTakesTheStyleColoursAndLayout)
{
    CText text("Hello");
    CTextDrawer drawer(&text, true);
    Velk::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Serif");
    description.SetSize(17, Velk::Graphics::kFontSizeEm);
    const Velk::Graphics::CFont font(description);
    CTextStyle style;
    style.font = &font;
    style.textColor = {255, 0, 0};
    style.escapement = 90.0;
    EXPECT_TRUE(ApplyTextDrawerAttributes(drawer,
                                          Attributes({{"background_color", "#102030"},
                                                      {"text_transform", "uppercase"},
                                                      {"fit_text", "ellipsis"},
                                                      {"multiline", "true"},
                                                      {"word_break", "1"},
                                                      {"text_h_align", "left"},
                                                      {"text_v_align", "bottom"}}),
                                          style));
    EXPECT_EQ(drawer.GetTextColor(), (CColor3{255, 0, 0}));
    EXPECT_EQ(drawer.GetBackgroundColor(), (CColor3{0x10, 0x20, 0x30}));
    EXPECT_FALSE(drawer.IsTransparent());
    EXPECT_EQ(drawer.GetFont()->GetDescription().GetSize(), 17);
    EXPECT_STREQ(drawer.GetFont()->GetDescription().GetFaceName(), "DejaVu Serif");
    const Velk::Graphics::TextFormat& format = drawer.GetTextFormat();
    EXPECT_EQ(format.flags, 2u) << "word break, not single line";
    EXPECT_EQ(format.horizontalAlignment, 0);
    EXPECT_EQ(format.verticalAlignment, 2);
    EXPECT_EQ(format.angle, 90.0);

    CTextDrawer plain(&text, true);
    EXPECT_FALSE(ApplyTextDrawerAttributes(
        plain, Attributes({{"background_color", ""}, {"text_h_align", "Left"}, {"word_break", "yes"}}), CTextStyle()));
    EXPECT_TRUE(plain.IsTransparent()) << "no background without a colour";
    EXPECT_EQ(plain.GetTextFormat().flags, 1u) << "single line";
    EXPECT_EQ(plain.GetTextFormat().horizontalAlignment, 1);
    EXPECT_EQ(plain.GetTextFormat().verticalAlignment, 1);
}

TEST(SkinTextAttributesTest, SizeFromTheTextOrFromWidthAndHeight)
{
    CText text("Some text");
    CTextDrawer measured(&text, false);
    ApplyTextDrawerAttributes(measured, Attributes({}), CTextStyle());
    bool widthGiven = true, heightGiven = true;
    ApplyTextSize(measured, Attributes({{"word_break", "true"}}), 1.5, widthGiven, heightGiven);
    EXPECT_FALSE(widthGiven);
    EXPECT_FALSE(heightGiven);
    const C2DSize fitted = SizeOf(measured);
    EXPECT_GT(fitted.width, 20);
    EXPECT_GT(fitted.height, 5);

    CTextDrawer breaking(&text, false);
    const auto breakAttributes = Attributes({{"word_break", "true"}});
    ApplyTextDrawerAttributes(breaking, breakAttributes, CTextStyle());
    ASSERT_EQ(breaking.GetTextFormat().flags, 3u);
    ApplyTextSize(breaking, breakAttributes, 1.0, widthGiven, heightGiven);
    EXPECT_EQ(breaking.GetTextFormat().flags & 2u, 0u) << "without a width a text never breaks words";

    CTextDrawer sized(&text, false);
    ApplyTextDrawerAttributes(sized, Attributes({}), CTextStyle());
    ApplyTextSize(sized, Attributes({{"width", "101"}}), 1.5, widthGiven, heightGiven);
    EXPECT_TRUE(widthGiven);
    EXPECT_FALSE(heightGiven);
    EXPECT_EQ(SizeOf(sized), C2DSize(152, fitted.height)) << "the height follows the text";
    text.SetValue("Some much longer text than before");
    EXPECT_EQ(SizeOf(sized).width, 152) << "the given width stays";

    CTextDrawer both(&text, true);
    ApplyTextDrawerAttributes(both, Attributes({}), CTextStyle());
    ApplyTextSize(both, Attributes({{"width", "12.7"}, {"height", "20"}}), 1.5, widthGiven, heightGiven);
    EXPECT_EQ(SizeOf(both), C2DSize(18, 30));
}

// A skin built at a zoom pads its fitted texts by as many more pixels as its
// fonts grow: a column of texts at 200 % is its 100 % picture scaled, not a
// tighter one.
TEST(SkinTextAttributesTest, FittedTextsArePaddedAtTheSkinsScale)
{
    CText text("Hg");
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        Velk::Graphics::CFontDescription description;
        description.SetFaceName("DejaVu Sans");
        description.SetSize(int(11 * scale), Velk::Graphics::kFontSizeEm);
        const Velk::Graphics::CFont font(description);
        CTextStyle style;
        style.font = &font;
        CTextDrawer drawer(&text, false);
        ApplyTextDrawerAttributes(drawer, Attributes({}), style);
        bool widthGiven = true, heightGiven = true;
        ApplyTextSize(drawer, Attributes({}), scale, widthGiven, heightGiven);
        const C2DSize fitted = SizeOf(drawer);
        drawer.SetFitPadding(0);
        const C2DSize bare = SizeOf(drawer);
        EXPECT_NEAR(fitted.width - bare.width, 3 * scale, 1);
        EXPECT_NEAR(fitted.height - bare.height, 3 * scale, 1);
    }
}

TEST(SkinTextAttributesTest, EditBoxColoursEdgesAndTyping)
{
    Velk::GUI::Widgets::CTextEditBoxBase box(nullptr);
    const CColor3 background = box.GetBackgroundColor();
    const CColor3 edit = box.GetEditBackgroundColor();
    CTextStyle style;
    style.textColor = {1, 2, 3};
    ApplyTextEditBoxAttributes(box, Attributes({}), style);
    EXPECT_EQ(box.GetTextColor(), (CColor3{1, 2, 3}));
    EXPECT_EQ(box.GetBackgroundColor(), background);
    EXPECT_EQ(box.GetEditBackgroundColor(), edit);
    EXPECT_TRUE(box.IsShowingEdges());
    EXPECT_FALSE(box.IsChangeOnType());

    ApplyTextEditBoxAttributes(box, Attributes({{"background_color", "#204060"}, {"show_edges", "0"},
                                                {"change_on_type", "true"}}),
                               style);
    EXPECT_EQ(box.GetBackgroundColor(), (CColor3{0x20, 0x40, 0x60}));
    EXPECT_EQ(box.GetEditBackgroundColor(), (CColor3{0x20, 0x40, 0x60})) << "the edit background follows";
    EXPECT_FALSE(box.IsShowingEdges());
    EXPECT_TRUE(box.IsChangeOnType());

    ApplyTextEditBoxAttributes(box, Attributes({{"background_color", "#000000"},
                                                {"background_edit_color", "#FFFFFF"}}),
                               style);
    EXPECT_EQ(box.GetBackgroundColor(), (CColor3{0, 0, 0}));
    EXPECT_EQ(box.GetEditBackgroundColor(), (CColor3{255, 255, 255}));
}
