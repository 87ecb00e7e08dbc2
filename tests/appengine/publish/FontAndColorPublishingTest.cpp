#include "PublishTestSupport.h"

#include "appengine/skinui/CScriptCanvasGraphics.h"

#include "appengine/publish/PublishColorComponents.h"
#include "appengine/publish/PublishFontProperties.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/CFont.h"
#include "gui/controls/CButtons.h"
#include "datamodel/runtime/CollectNames.h"
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/plots/CGUIRulerGraphics.h"

#include <cmath>
#include <limits>

using namespace PublishTest;
using Velk::Graphics::CColor3;
using Velk::Graphics::CFont;
using Velk::Graphics::CFontDescription;
using Velk::Graphics::CTextDrawer;

namespace {

CFont MakeFont(int32_t size, int32_t weight = 400, const char* face = "DejaVu Sans")
{
    CFontDescription description;
    description.SetFaceName(face);
    description.SetSize(size, Velk::Graphics::kFontSizeEm);
    description.SetWeight(weight);
    return CFont(description);
}

class FontAndColorPublishingTest : public CModelFixture
{
protected:
    FontAndColorPublishingTest() : drawer(nullptr, false) { drawer.SetFont(MakeFont(26)); }
    const Velk::Graphics::IFontDescription& Font() const { return drawer.GetFont()->GetDescription(); }
    bool PublishFont(double scale, const char* id = "t",
                     std::initializer_list<std::pair<const char*, const char*>> values = {})
    {
        return PublishFontProperties(factory, scale, id, Attributes(values), &drawer);
    }

    CTextDrawer drawer;
};

TEST_F(FontAndColorPublishingTest, FontSizeReadsAndWritesInSkinUnits)
{
    const struct
    {
        int32_t height;
        double scale;
        double read;
    } reads[] = {{26, 2.0, 13}, {25, 2.0, 13}, {13, 1.5, 9}, {25, 0.0, 25}, {-25, 2.0, -13}};
    for (const auto& r : reads) {
        drawer.SetFont(MakeFont(r.height));
        Velk::AppEngine::FontWrapper<CTextDrawer> adapter(&drawer, r.scale);
        EXPECT_EQ(adapter.GetFontSize(), r.read) << r.height << " at " << r.scale;
    }

    drawer.SetFont(MakeFont(26));
    Refer("t.font_size");
    ASSERT_TRUE(PublishFont(1.5));
    IParam* size = Param("t.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetInfo().GetMax(), 1638.0);
    EXPECT_STREQ(size->GetInfo().GetName(), "Font Size");
    EXPECT_EQ(size->GetInfo().GetDefault(), 17.0);
    size->SetValue(10);
    EXPECT_EQ(Font().GetSize(), 15);
    EXPECT_EQ(Font().GetSizeMode(), Velk::Graphics::kFontSizeEm);
    EXPECT_EQ(size->GetValue(), 10.0);
    // Not a number changes nothing.
    size->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Font().GetSize(), 15);
    EXPECT_EQ(Param("t.font_weight"), nullptr);
    EXPECT_EQ(String("t.font_face"), nullptr);
}

TEST_F(FontAndColorPublishingTest, WeightStyleAndFaceRows)
{
    drawer.SetFont(MakeFont(20, 600));
    Refer("t.font_weight;t.font_style;t.font_face");
    ASSERT_TRUE(PublishFont(1.0, "t", {{"font_weight.name", "Bold?"}}));
    IParam* weight = Param("t.font_weight");
    IParam* style = Param("t.font_style");
    IString* face = String("t.font_face");
    ASSERT_NE(weight, nullptr);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(weight->GetInfo().GetName(), "Bold?");
    EXPECT_EQ(weight->GetValue(), 0.0);
    EXPECT_EQ(weight->GetInfo().GetType(), 1);
    char* text = weight->GetValueAsText();
    EXPECT_STREQ(text, "Normal");
    delete[] text;

    weight->SetValue(1);
    EXPECT_EQ(Font().GetWeight(), 700);
    EXPECT_EQ(weight->GetValue(), 1.0);
    weight->SetValue(0.4);
    EXPECT_EQ(Font().GetWeight(), 400);

    style->SetValue(1);
    EXPECT_TRUE(Font().IsItalic());
    EXPECT_EQ(style->GetValue(), 1.0);
    // Written values truncate: 0.5 is upright, 1.5 italic.
    style->SetValue(0.5);
    EXPECT_FALSE(Font().IsItalic());
    style->SetValue(1.5);
    EXPECT_TRUE(Font().IsItalic());

    EXPECT_STREQ(face->GetValue(), "DejaVu Sans");
    EXPECT_STREQ(face->GetInfo().GetName(), "Font Name");
    face->SetValue("DejaVu Serif");
    EXPECT_STREQ(Font().GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(Font().GetSize(), 20);
}

TEST_F(FontAndColorPublishingTest, NoReferencedRowOrNoIdPublishesNothing)
{
    const auto count = [this] { return Velk::Runtime::CollectNames(model.GetObjectsDictionary().GetNames()).size(); };
    const size_t before = count();
    Refer("u.font_size");
    EXPECT_TRUE(PublishFont(1.0, "t"));
    EXPECT_TRUE(PublishFont(1.0, ""));
    EXPECT_TRUE(PublishFont(1.0, nullptr));
    EXPECT_EQ(count(), before);
}

TEST_F(FontAndColorPublishingTest, OwnersTakeTheirFontTheirOwnWay)
{
    // The ruler takes a description.
    Velk::DataModel::Controls::CParamViewerConfig config;
    Velk::DataModel::GUIWidgets::CGUIRulerGraphics ruler(config);
    ruler.SetFont(MakeFont(30).GetDescription());
    Velk::AppEngine::FontWrapper<Velk::DataModel::GUIWidgets::CGUIRulerGraphics> adapter(&ruler, 2.0);
    EXPECT_EQ(adapter.GetFontSize(), 15.0);
    adapter.SetBold(1);
    adapter.SetFontSize(11);
    EXPECT_EQ(ruler.GetFont()->GetDescription().GetWeight(), 700);
    EXPECT_EQ(ruler.GetFont()->GetDescription().GetSize(), 22);

    // Native controls take a pointer and keep a copy; without a font of
    // their own they read the system's.
    Velk::GUI::Widgets::CButton button;
    Velk::AppEngine::FontWrapper<Velk::GUI::Widgets::CButton> buttonFont(&button, 1.0);
    EXPECT_GT(buttonFont.GetFontSize(), 0.0);
    buttonFont.SetItalic(1);
    buttonFont.SetFontSize(19);
    ASSERT_NE(button.GetFont(), nullptr);
    EXPECT_TRUE(button.GetFont()->GetDescription().IsItalic());
    EXPECT_EQ(buttonFont.GetFontSize(), 19.0);

    // The script canvas gives its own font by reference.
    Velk::AppEngine::CScriptCanvasGraphics canvas(nullptr, true, false);
    Velk::AppEngine::FontWrapper<Velk::AppEngine::CScriptCanvasGraphics> canvasFont(&canvas, 2.0);
    canvasFont.SetFontSize(7);
    EXPECT_TRUE(canvas.HasFont());
    EXPECT_EQ(canvas.GetFont().GetDescription().GetSize(), 14);
    EXPECT_EQ(canvasFont.GetFontSize(), 7.0);
}

TEST_F(FontAndColorPublishingTest, ColorComponentsRoundToBytesAndOnlyReferencedOnesExist)
{
    drawer.SetTextColor(CColor3 {255, 0, 10});
    Refer("t.text_color.g;t.text_color.r");
    ASSERT_TRUE(PublishColorComponents(factory, "t.text_color", Attributes({{"r.name", "Red"}}), &drawer,
                                       &CTextDrawer::GetTextColor, &CTextDrawer::SetTextColor));
    IParam* r = Param("t.text_color.r");
    IParam* g = Param("t.text_color.g");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Param("t.text_color.b"), nullptr);
    EXPECT_STREQ(r->GetInfo().GetName(), "Red");
    EXPECT_STREQ(g->GetInfo().GetName(), "g");
    EXPECT_EQ(r->GetInfo().GetDefault(), 1.0);

    const struct
    {
        double value;
        uint8_t byte;
    } writes[] = {{0.5, 128}, {1.2, 255}, {-0.3, 0}, {std::numeric_limits<double>::quiet_NaN(), 255}, {0.0, 0}};
    CCounter changes(&g->GetValueChangedEventProvider());
    for (const auto& w : writes) {
        g->SetValue(w.value);
        EXPECT_EQ(drawer.GetTextColor().g, w.byte) << w.value;
        EXPECT_EQ(drawer.GetTextColor().r, 255);
        EXPECT_EQ(drawer.GetTextColor().b, 10);
    }
    EXPECT_EQ(changes.Take(), 5);
    g->SetValue(0.5);
    EXPECT_NEAR(g->GetValue(), 0.50196, 1e-5);
    char* text = g->GetValueAsText();
    EXPECT_STREQ(text, "0.50");
    delete[] text;
}

TEST_F(FontAndColorPublishingTest, CoreColorOwnersWorkAlike)
{
    struct SOwner
    {
        Velk::Core::CColor color {1, 2, 3};
        Velk::Core::CColor Get() const { return color; }
        void Set(Velk::Core::CColor c) { color = c; }
    } owner;
    Refer("c.b");
    ASSERT_TRUE(PublishColorComponents(factory, "c", Attributes({}), &owner, &SOwner::Get, &SOwner::Set));
    IParam* b = Param("c.b");
    ASSERT_NE(b, nullptr);
    b->SetValue(1.0);
    EXPECT_EQ(owner.color.blue, 255);
    EXPECT_EQ(owner.color.red, 1);
}

} // namespace
