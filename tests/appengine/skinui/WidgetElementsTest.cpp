// The plain widget elements on screen: a skin loaded into a skin widget in a
// stand-in window, probed, captured and changed through what it publishes.
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "datamodel/actions/IAction.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/RecordingLog.h"
#include "tests/appengine/SkinParserTestSupport.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

namespace {

// Channels within a tolerance (0xAARRGGBB; alpha ignored).
bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class WidgetElementsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        WarmUp();
        GuiTest::SetUp();
        frame.SetSize(Velk::Core::C2DSize(400, 300));
        ASSERT_TRUE(frame.Create(nullptr));
        // A 32 x 32 disc of radius 14, transparent around it.
        cairo_surface_t* disc = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
        cairo_t* cr = cairo_create(disc);
        cairo_set_source_rgb(cr, 30 / 255.0, 60 / 255.0, 220 / 255.0);
        cairo_arc(cr, 16, 16, 14, 0, 6.2832);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(disc, (folder.Path() + "/disc.png").c_str());
        cairo_surface_destroy(disc);
    }
    // The process-wide caches that texts fill on first use (the measuring
    // surface, shared fonts) exist before the leak check counts.
    void WarmUp()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        Velk::GUI::CFrameWindow window;
        window.SetSize(Velk::Core::C2DSize(200, 100));
        ASSERT_TRUE(window.Create(nullptr));
        {
            AE::CGUISkinWidget widget;
            widget.GetSkinHost().SetShowMessages(false);
            ASSERT_TRUE(widget.Create(window.GetHandle()));
            const std::string path = folder.Write(
                "WarmUp.xml", R"(<SKIN width="100" height="40"><TEXT value="x"/><CANVAS render_script="int a = 1;"/></SKIN>)");
            widget.LoadSkin(path.c_str(), 1.0);
            StandIn::PumpMessages();
            widget.UnloadSkin();
        }
        window.DestroySystemObject();
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }

    // Loads the skin text into the widget with every identifier in use.
    bool Load(AE::CGUISkinWidget& widget, const std::string& text, double zoom = 1.0)
    {
        const std::string path = folder.Write("Skin.xml", text);
        EXPECT_TRUE(widget.Create(frame.GetHandle()));
        widget.GetSkinHost().SetShowMessages(false);
        if (!widget.PreParseSkin(path.c_str()))
            return false;
        widget.GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("*");
        const bool loaded = widget.LoadSkin(path.c_str(), zoom);
        StandIn::PumpMessages();
        m_window = widget.GetHandle();
        return loaded;
    }
    static bool Logged(const AE::CGUISkinWidget& widget, int type, const std::string& text)
    {
        for (const auto& [t, message] : widget.GetLastLoadMessages())
            if (t == type && message == text)
                return true;
        return false;
    }
    template <class T>
    static T* Find(AE::CGUISkinWidget& widget, const char* id)
    {
        return AE::FindTypedObject<T>(widget.GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    }
    // The skin widget's own pixels.
    uint32_t Pixel(int x, int y) { return StandIn::GetWindowPixel(m_window, x, y); }

    VelkSkinTest::CSkinFolder folder;
    Velk::GUI::CFrameWindow frame;
    HWND m_window = nullptr;
};

// Four 40 x 30 elements side by side from (0, 0).
const char* const kRow = R"(<SKIN width="160" height="30">
  <ROW spacing="0">
    <WIDGET id="red" width="40" height="30" background_color="#E02020"/>
    <IMAGE id="disc" image="disc.png" width="40" height="30"/>
    <svg id="shape" width="40" height="30" currentcolor="#20A040"><rect x="0" y="0" width="40" height="30" fill="currentColor"/></svg>
    <CANVAS id="canvas" width="40" height="30" text_color="#A020C0" render_script="Vk::Graphics::Context@ ctx = Vk::Graphics::GetCurrentContext(); ctx.path.Rectangle(0, 0, 20, 30); ctx.FillPath(); ctx.path.Clear(); ctx.source.SetRGB(1, 1, 0); ctx.path.Rectangle(20, 0, 20, 15); ctx.FillPath();"/>
  </ROW>
</SKIN>)";

} // namespace

TEST_F(WidgetElementsTest, SvgGradientFarFromItsShapeSparesTheRestOfTheSkin)
{
    // A radial gradient centred far from its square (padded, or repeated,
    // which cairo cannot draw at every zoom) with a circle after it, and a
    // red widget after the svg: everything draws at every zoom, and a
    // gradient given its last colour is said once.
    for (const char* spread : {"pad", "repeat"}) {
        for (const double zoom : {0.5, 2.0}) {
            const std::string what = std::string(spread) + " at zoom " + std::to_string(zoom);
            AE::CGUISkinWidget widget;
            const std::string skin =
                std::string(R"(<SKIN><ROW spacing="0"><svg width="40" height="40"><radialGradient id="r" cy="1e4" )") +
                "spreadMethod=\"" + spread + "\">" +
                R"(<stop/><stop offset="1" stop-color="white"/></radialGradient>)"
                R"svg(<rect width="6" height="6" fill="url(#r)"/><circle cx="20" cy="20" r="10" fill="blue"/></svg>)svg"
                R"(<WIDGET width="48" height="48" background_color="#FF0000"/></ROW></SKIN>)";
            ASSERT_TRUE(Load(widget, skin, zoom)) << what;
            ASSERT_TRUE(Near(Pixel(int(20 * zoom), int(20 * zoom)), 0x0000FF)) << what;
            ASSERT_TRUE(Near(Pixel(int(60 * zoom), int(24 * zoom)), 0xFF0000)) << what;
            // The row centres the 40-pixel svg beside the 48-pixel widget. A
            // repeated gradient that cairo draws keeps its own colours.
            if (std::string(spread) == "pad" || zoom == 2.0) {
                EXPECT_TRUE(Near(Pixel(int(3 * zoom), int(7 * zoom)), 0xFFFFFF)) << what << ": the square";
            }
            RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            StandIn::PumpMessages();
            ASSERT_TRUE(Near(Pixel(int(60 * zoom), int(24 * zoom)), 0xFF0000)) << what << ", drawn again";
            int said = 0;
            auto messages = widget.GetLastLoadMessages();
            for (const auto& message : widget.TakeRunMessages())
                messages.push_back(message);
            for (const auto& [type, text] : messages)
                said += type == 1 && text.find("drawn in its last colour") != std::string::npos;
            // Padded, the square is past the end circle and shows that colour
            // as drawn; repeated, cairo cannot draw it at zoom 2.
            if (std::string(spread) == "pad")
                EXPECT_EQ(said, 0) << what;
            else if (zoom == 2.0)
                EXPECT_EQ(said, 1) << what;
            else
                EXPECT_LE(said, 1) << what;
            widget.UnloadSkin();
        }
    }
}

TEST_F(WidgetElementsTest, WidgetImageSvgAndCanvasDrawAndFollowTheirProperties)
{
    AE::CGUISkinWidget widget;
    ASSERT_TRUE(Load(widget, kRow));
    const std::string png = folder.Path() + "/row.png";
    ASSERT_TRUE(StandIn::CaptureWindow(widget.GetHandle(), png.c_str()));
    if (const char* keep = std::getenv("VELK_KEEP_PNG"))
        StandIn::CaptureWindow(widget.GetHandle(), keep);
    EXPECT_TRUE(Near(Pixel(20, 15), 0xE02020)) << std::hex << Pixel(20, 15);
    EXPECT_TRUE(Near(Pixel(56, 16), 0x1E3CDC)) << "the disc, drawn as is at the top left";
    EXPECT_FALSE(Near(Pixel(41, 1), 0x1E3CDC)) << "around the disc the picture is transparent";
    EXPECT_TRUE(Near(Pixel(100, 15), 0x20A040)) << "svg in its current colour";
    EXPECT_TRUE(Near(Pixel(125, 20), 0xA020C0)) << "the canvas starts in its text colour";
    EXPECT_TRUE(Near(Pixel(150, 5), 0xFFFF00)) << std::hex << Pixel(150, 5);

    IParam* blue = Find<IParam>(widget, "red.background_color.b");
    ASSERT_NE(blue, nullptr);
    blue->SetValue(1.0);
    IParam* green = Find<IParam>(widget, "shape.currentcolor.g");
    ASSERT_NE(green, nullptr);
    EXPECT_NEAR(green->GetValue(), 0xA0 / 255.0, 1e-6);
    green->SetValue(0.0);
    IParam* canvasRed = Find<IParam>(widget, "canvas.text_color.r");
    ASSERT_NE(canvasRed, nullptr);
    canvasRed->SetValue(0.0);
    StandIn::PumpMessages();
    EXPECT_TRUE(Near(Pixel(20, 15), 0xE020FF)) << std::hex << Pixel(20, 15);
    EXPECT_TRUE(Near(Pixel(100, 15), 0x200040)) << std::hex << Pixel(100, 15);
    EXPECT_TRUE(Near(Pixel(125, 20), 0x0020C0)) << std::hex << Pixel(125, 20);

    IString* inner = Find<IString>(widget, "shape.innerSVG");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(std::string(inner->GetValue()).find("<rect"), std::string::npos) << inner->GetValue();
    inner->SetValue(R"(<rect x="0" y="0" width="10" height="30" fill="currentColor"/>)");
    StandIn::PumpMessages();
    EXPECT_TRUE(Near(Pixel(85, 15), 0x200040)) << std::hex << Pixel(85, 15);
    EXPECT_FALSE(Near(Pixel(115, 15), 0x200040)) << "the new content is narrower";
    EXPECT_NE(Find<Velk::DataModel::Objects::IConstAction>(widget, "canvas.Invalidate"), nullptr);
    EXPECT_NE(Find<IConstParam>(widget, "canvas.font_size"), nullptr);
    EXPECT_EQ(Find<IConstParam>(widget, "disc.background_color.r"), nullptr);
    widget.UnloadSkin();
}

TEST_F(WidgetElementsTest, TextsTakeFontsColoursAndSizes)
{
    AE::CGUISkinWidget widget;
    ASSERT_TRUE(Load(widget, R"(<SKIN width="200" height="60" font_size="12">
  <COLUMN spacing="0">
    <TEXT id="title" value="Hello" width="200" height="30" text_color="#FFFFFF" background_color="#303030"/>
    <TEXT id="small" value="Small" font_size="150%" font_size_mode="cell" text_color="#F0C020"/>
  </COLUMN>
</SKIN>)"));
    EXPECT_TRUE(Logged(widget, 1, "TEXT font_size=150%: mixing font size modes may result in unexpected font size"));
    if (const char* keep = std::getenv("VELK_KEEP_PNG"))
        StandIn::CaptureWindow(widget.GetHandle(), (std::string(keep) + ".texts.png").c_str());
    EXPECT_TRUE(Near(Pixel(3, 15), 0x303030)) << std::hex << Pixel(3, 15);
    IConstParam* size = Find<IConstParam>(widget, "small.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 18.0);
    EXPECT_NE(Find<IConstParam>(widget, "title.background_color.r"), nullptr);
    EXPECT_EQ(Find<IConstParam>(widget, "small.background_color.r"), nullptr) << "no background, nothing published";
    IParam* red = Find<IParam>(widget, "title.background_color.g");
    ASSERT_NE(red, nullptr);
    red->SetValue(1.0);
    StandIn::PumpMessages();
    EXPECT_TRUE(Near(Pixel(3, 15), 0x30FF30)) << std::hex << Pixel(3, 15);
    widget.UnloadSkin();
}

TEST_F(WidgetElementsTest, SizedTextsScaleOnceWithTheZoom)
{
    // At 2x a 100 x 20 text is 200 x 40 like the widget beside it, its text
    // centred in it (not in a box scaled twice).
    AE::CGUISkinWidget widget;
    ASSERT_TRUE(Load(widget, R"(<SKIN>
  <COLUMN spacing="0">
    <TEXT value="MMMM" width="100" height="20" font_size="10" text_color="#FFFFFF" background_color="#E02020"/>
    <WIDGET width="100" height="20" background_color="#2020E0"/>
  </COLUMN>
</SKIN>)",
                     2.0));
    Velk::Core::C2DSize size;
    widget.GetSize(size);
    EXPECT_EQ(size, Velk::Core::C2DSize(200, 80));
    EXPECT_TRUE(Near(Pixel(199, 39), 0xE02020)) << std::hex << Pixel(199, 39);
    EXPECT_TRUE(Near(Pixel(199, 41), 0x2020E0)) << std::hex << Pixel(199, 41);
    int lit = 0;
    for (int x = 0; x < 200; ++x)
        lit += Near(Pixel(x, 20), 0xE02020, 40) ? 0 : 1;
    EXPECT_GT(lit, 0) << "the text crosses the middle line";
    int left = 0, right = 0;
    for (int x = 0; x < 100; ++x) {
        left += Near(Pixel(x, 20), 0xE02020, 40) ? 0 : 1;
        right += Near(Pixel(199 - x, 20), 0xE02020, 40) ? 0 : 1;
    }
    EXPECT_LE(std::abs(left - right), 4) << left << " " << right;
    widget.UnloadSkin();
}

TEST_F(WidgetElementsTest, CanvasWithoutScriptAndEmptySvg)
{
    AE::CGUISkinWidget widget;
    EXPECT_FALSE(Load(widget, R"(<SKIN width="40" height="30"><CANVAS id="c" width="40" height="30"/></SKIN>)"));
    EXPECT_TRUE(Logged(widget, 0, "render_script attribute is empty"));
    widget.UnloadSkin();

    AE::CGUISkinWidget other;
    EXPECT_TRUE(Load(other, R"(<SKIN width="40" height="30"><svg id="s" width="40" height="30"/></SKIN>)"));
    EXPECT_EQ(Find<IString>(other, "s.innerSVG"), nullptr) << "no content: no widget and nothing published";
    other.UnloadSkin();
}

TEST_F(WidgetElementsTest, StringBoundTextsFieldsEditBoxesAndGroupBoxes)
{
    cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(piece);
    cairo_set_source_rgb(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    for (const char* name : {"box_top_left", "box_top", "box_top_right", "box_left", "box_center", "box_right",
                             "box_bottom_left", "box_bottom", "box_bottom_right"})
        cairo_surface_write_to_png(piece, (folder.Path() + "/" + name + ".png").c_str());
    cairo_surface_destroy(piece);

    AE::CGUISkinWidget widget;
    ASSERT_TRUE(Load(widget, R"(<SKIN width="200" height="110">
  <STRING id="name" default="Velk"/>
  <COLUMN spacing="0">
    <TEXT id="shown" string_id="name" width="200" height="20" background_color="#102030" text_color="#FFFFFF"/>
    <TEXT_FIELD id="field" string_id="name" width="200" height="20"/>
    <TEXT_EDIT_BOX id="edit" string_id="name" width="200" height="20"/>
    <IMAGE_GROUP_BOX image="box.png" width="60" height="40"/>
  </COLUMN>
</SKIN>)"));
    if (const char* keep = std::getenv("VELK_KEEP_PNG"))
        StandIn::CaptureWindow(widget.GetHandle(), (std::string(keep) + ".strings.png").c_str());
    IString* name = Find<IString>(widget, "name");
    ASSERT_NE(name, nullptr);
    // The edit box is a native child of the skin widget showing the string.
    HWND edit = GetWindow(widget.GetHandle(), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    WCHAR text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"Velk");
    name->SetValue("Skins");
    StandIn::PumpMessages();
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"Skins");
    EXPECT_NE(Find<IConstParam>(widget, "shown.font_size"), nullptr);
    EXPECT_NE(Find<IConstParam>(widget, "edit.font_size"), nullptr);
    EXPECT_TRUE(Near(Pixel(100, 10), 0x102030)) << std::hex << Pixel(100, 10);
    // The group box: nine pieces of one colour over its 60 x 40.
    bool found = false;
    for (int y = 60; y < 110 && !found; ++y)
        found = Near(Pixel(100, y), 0xC87828);
    EXPECT_TRUE(found) << "the group box is drawn below the edit box";
    widget.UnloadSkin();
}

TEST_F(WidgetElementsTest, CanvasScriptsRunWithoutSystemAccess)
{
    const std::string marker = folder.Path() + "/marker";
    AE::CGUISkinWidget widget;
    // The refused command ends the script: what it drew before stays.
    ASSERT_TRUE(Load(widget, R"(<SKIN width="40" height="30"><CANVAS width="40" height="30" render_script="Vk::Graphics::Context@ ctx = Vk::Graphics::GetCurrentContext(); ctx.source.SetRGB(0, 1, 0); ctx.path.Rectangle(0, 0, 40, 30); ctx.FillPath(); system(&quot;touch )" +
                                 marker + R"(&quot;); ctx.source.SetRGB(1, 0, 0); ctx.FillPath();"/></SKIN>)"));
    EXPECT_TRUE(Near(Pixel(20, 15), 0x00FF00)) << std::hex << Pixel(20, 15) << ": the shell command was refused";
    EXPECT_FALSE(std::filesystem::exists(marker));
    widget.UnloadSkin();
}

TEST(WidgetElementsBuildTest, ACanvasThatMakesNothingLeavesItsParentsPlacement)
{
    AppEngineTest::CRecordingLog log;
    AE::CSkinParser parser(&log);
    AE::CGUISkinData ui(nullptr, nullptr, nullptr, nullptr, &log);
    AE::CSkinUIElementsHandler handler(&log, &parser, &ui, nullptr, nullptr);
    Velk::Containers::CNamedAttributes none;
    const size_t depth = handler.GetPlacementDepth();
    ASSERT_TRUE(handler.StartWidget(none));
    Velk::GUI::ILightWidget* parent = handler.GetLightWidgetHost();
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(handler.StartCanvas(none));
    EXPECT_TRUE(log.Has(0, "render_script attribute is empty"));
    handler.EndWidget();
    EXPECT_EQ(handler.GetLightWidgetHost(), parent) << "the next sibling still goes into the widget";
    handler.EndWidget();
    EXPECT_EQ(handler.GetPlacementDepth(), depth);
}
