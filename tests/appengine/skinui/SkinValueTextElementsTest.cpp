// Value texts, tooltips, action buttons and native controls as skins write
// them, through the loader.
#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/model/ISkinModel.h"
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/controls/CTooltip.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/PixelProbes.h"
#include "widgets/buttons/CGUIImageActionButton.h"
#include "widgets/dropdown/CGUIImageParamDropDownList.h"
#include "widgets/joystick/CGUIImageParamJoystick.h"
#include "widgets/pads/CGUIParamMouseCoordinates.h"
#include "widgets/pads/CParamScratchPad.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/text/CGUIParamTextWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace SkinUITest;
using namespace Velk::AppEngine;
namespace GW = Velk::DataModel::GUIWidgets;
using Velk::DataModel::ModelFaces::IParam;

namespace {

// Counts its runs under the identifier it was declared with.
class CCountAction : public CBaseCustomAction
{
public:
    explicit CCountAction(std::map<std::string, int>& runs, std::string id) : m_runs(runs), m_id(std::move(id)) {}
    void Execute() override { ++m_runs[m_id]; }
    bool Connect(IAppModelConnect&) override { return true; }
    void Disconnect() override {}
    Velk::Core::IEventProvider* GetCompletionEvents() override { return nullptr; }

private:
    std::map<std::string, int>& m_runs;
    std::string m_id;
};

class CCountFactory : public CBaseCustomActionFactory
{
public:
    explicit CCountFactory(std::map<std::string, int>& runs) : m_runs(runs) {}
    ICustomActionFactory* Clone() const override { return new CCountFactory(m_runs); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override
    {
        const char* id = attributes.GetValue("id");
        return new CCountAction(m_runs, id ? id : "");
    }

private:
    std::map<std::string, int>& m_runs;
};

class SkinValueTextElementsTest : public ::testing::Test, public SLoaderFixture
{
protected:
    SkinValueTextElementsTest()
    {
        host.GiveLightWidget(300, 200);
        loader.GetModelFactory().RegisterActionFactory("Count", new CCountFactory(runs), true);
    }
    IParam* Param(const char* id)
    {
        Velk::Runtime::IDynamicObject* object = host.ui.GetSkinModel().GetObjectsDictionary().GetObject(id);
        return object ? static_cast<IParam*>(object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam))
                      : nullptr;
    }
    // The first widget of the type in the skin's light widget tree.
    template <class T>
    T* Find(Velk::GUI::ILightWidget* root = nullptr)
    {
        if (!root)
            root = host.light.get();
        std::unique_ptr<Velk::GUI::LightWidgetIterator> it(root->CreateChildrenIterator());
        for (it->First(); !it->IsDone(); it->Next()) {
            Velk::GUI::ILightWidget* child = it->GetValue();
            if (auto* found = dynamic_cast<T*>(child))
                return found;
            if (T* inner = Find<T>(child))
                return inner;
        }
        return nullptr;
    }
    std::string Dump() const
    {
        std::string text;
        for (const auto& m : log.messages)
            text += std::to_string(m.first) + ": " + m.second + "\n";
        return text;
    }
    std::map<std::string, int> runs;
};

TEST_F(SkinValueTextElementsTest, ParamTextShowsTheValueAndTheControlTakesItsSettings)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <PARAM id="p" min="0" max="10" default="4"/>
        <ROW scaling="1.5">
          <PARAM_TEXT param_id="p" width="40" height="12"/>
          <PARAM_TEXT_CONTROL param_id="p" pixel_range="100" text_color_hover="#102030"
                              fine_edit_dialog_enabled="0" reverse_mouse_wheel="1" width="40" height="12"/>
        </ROW>
      </SKIN>)")) << Dump();
    EXPECT_EQ(0, log.Count(0));
    auto* text = Find<GW::CGUIParamTextWidget>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text->GetViewer().GetValue()).find('4'), std::string::npos) << "bound at link time";
    auto* control = Find<GW::CGUIParamTextControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetMouseControl().GetPixelRange(), 150) << "100 at scale 1.5";
    EXPECT_FALSE(control->GetMouseControl().IsFineEditDialogEnabled());
    // Only "true" reverses the wheel; an unset state repeats the one before it.
    const Velk::Graphics::CColor3 hover(0x10, 0x20, 0x30);
    GW::CTextControlGraphics& graphics = control->GetTextGraphics();
    EXPECT_EQ(graphics.GetStateTextColor(GW::PushableWidget::MouseOver), hover);
    EXPECT_EQ(graphics.GetStateTextColor(GW::PushableWidget::Focused), hover);
    EXPECT_EQ(graphics.GetStateTextColor(GW::PushableWidget::Pushed), hover);
    EXPECT_EQ(graphics.GetStateTextColor(GW::PushableWidget::Disabled),
              graphics.GetStateTextColor(GW::PushableWidget::Normal));

    Param("p")->SetValue(7);
    EXPECT_NE(std::string(text->GetViewer().GetValue()).find('7'), std::string::npos);
    EXPECT_NE(std::string(control->GetViewer().GetValue()).find('7'), std::string::npos);
}

TEST_F(SkinValueTextElementsTest, FineEditDialogIsOffOnlyForFalseOrZero)
{
    for (const char* value : {"no", "1", "true"}) {
        host.ui.Clear();
        ASSERT_TRUE(Load((std::string("<SKIN><PARAM id=\"p\"/><ROW><PARAM_TEXT_CONTROL param_id=\"p\" "
                                      "width=\"9\" height=\"9\" fine_edit_dialog_enabled=\"") +
                          value + "\"/></ROW></SKIN>")
                             .c_str())) << Dump();
        auto* control = Find<GW::CGUIParamTextControl>();
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->GetMouseControl().IsFineEditDialogEnabled()) << value;
    }
}

TEST_F(SkinValueTextElementsTest, ActionWinsOverActionIdAndButtonsRunTheirAction)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <ACTION type="Count" id="a"/><ACTION type="Count" id="b"/><PARAM id="seen"/>
        <PARAM_LINK from="ab.pushed" to="seen"/>
        <ROW><INVISIBLE_ACTION_BUTTON id="ab" action="a" action_id="b" width="20" height="10"/></ROW>
      </SKIN>)")) << Dump();
    auto* button = Find<GW::CGUIInvisibleActionButton>();
    ASSERT_NE(button, nullptr);
    Velk::Runtime::IDynamicObject* pushed = host.ui.GetSkinModel().GetObjectsDictionary().GetObject("ab.pushed");
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(Param("ab.pushed"), nullptr) << "read-only";
    button->GetPushableState().SetPushed(true);
    EXPECT_EQ(static_cast<Velk::DataModel::ModelFaces::IConstParam*>(
                  pushed->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstCaptureParam))
                  ->GetValue(),
              1);
    ASSERT_NE(button->GetActionControl().GetAction(), nullptr);
    button->GetActionControl().GetAction()->Execute();
    EXPECT_EQ(runs["a"], 1);
    EXPECT_EQ(runs["b"], 0);
    EXPECT_TRUE(button->IsEnabled());

    // Without "action" or "action_id" no connection is queued, so none fails.
    host.ui.Clear();
    ASSERT_TRUE(Load("<SKIN><ROW><INVISIBLE_ACTION_BUTTON width=\"20\" height=\"10\"/></ROW></SKIN>")) << Dump();
    button = Find<GW::CGUIInvisibleActionButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetActionControl().GetAction(), nullptr);
    EXPECT_EQ(0, log.Count(0));
}

TEST_F(SkinValueTextElementsTest, TooltipsOfOneContainerShareOneNativeTooltip)
{
    CSkinUIElementsHandler& handler = loader.GetElementsHandler();
    CSizedLightWidget area;
    handler.PushPlacementContext({nullptr, nullptr, &area, nullptr}, {});
    Velk::Containers::CNamedAttributes first, second, own;
    first.SetValue("text", "one");
    second.SetValue("text", "two");
    own.SetValue("text", "three");
    own.SetValue("shared", "false");

    ASSERT_TRUE(handler.StartTooltip(first));
    auto* tooltip = static_cast<Velk::GUI::Widgets::CTooltipBase*>(handler.GetHostExtra());
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->GetAreaCount(), 0u) << "its own area comes when it opens in the container";
    ASSERT_TRUE(handler.StartTooltip(second));
    EXPECT_EQ(handler.GetHostExtra(), tooltip);
    EXPECT_EQ(tooltip->GetAreaCount(), 1u);

    ASSERT_TRUE(handler.StartTooltip(own));
    auto* separate = static_cast<Velk::GUI::Widgets::CTooltipBase*>(handler.GetHostExtra());
    EXPECT_NE(separate, tooltip) << "shared=\"false\" makes its own, which the container shares from then on";
    EXPECT_EQ(tooltip->GetAreaCount(), 1u);
    handler.PopPlacementContext();

    // Outside any container a tooltip always creates its own.
    ASSERT_TRUE(handler.StartTooltip(first));
    EXPECT_EQ(handler.GetHostExtra(), nullptr);
    handler.ClearBuildContext();
    host.ui.Clear();
}

TEST_F(SkinValueTextElementsTest, PadsBindTheirAxesAndScaleTheirPixels)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <PARAM id="x" max="1"/><PARAM id="y" max="1"/><PARAM id="seen" min="0" max="10000"/>
        <PARAM_LINK from="pad.x_pixel_range" to="seen"/>
        <ROW scaling="1.25">
          <XYZ_PARAM_SCRATCH_PAD id="pad" x_param_id="x" y_param_id="y" x_pixel_range="200" width="50" height="50"/>
        </ROW>
        <ROW scaling="2">
          <XYZ_PARAM_CLICK_PAD y_param_id="y" width="20" height="20"/>
          <XYZ_IMAGE_PARAM_JOYSTICK x_param_id="x" margin="4" v_margin="2" width="20" height="20"/>
        </ROW>
      </SKIN>)")) << Dump();
    EXPECT_EQ(0, log.Count(1)) << Dump();
    auto* scratch = Find<GW::CParamScratchPad>();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->GetXPixelRange(), 250) << "200 at scale 1.25";
    IParam* range = Param("pad.x_pixel_range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetInfo().GetMin(), 0);
    EXPECT_EQ(range->GetInfo().GetMax(), 2147483647.0);
    EXPECT_EQ(Param("seen")->GetValue(), 250);
    range->SetValue(80);
    EXPECT_EQ(scratch->GetXPixelRange(), 80);
    EXPECT_EQ(Param("pad.y_pixel_range"), nullptr) << "only what the skin refers to";

    auto* click = Find<GW::CGUIInvisibleParamPad>();
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(click->GetXControl().IsEnabled());
    EXPECT_TRUE(click->GetYControl().IsEnabled());
    EXPECT_FALSE(click->GetZControl().IsEnabled());
    auto* joystick = Find<GW::CGUIImageParamJoystick>();
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetXMargin(), 8);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetYMargin(), 4);
}

TEST_F(SkinValueTextElementsTest, PadsWithoutParametersWarnAndAreStillBuilt)
{
    ASSERT_TRUE(Load(R"(<SKIN><ROW>
        <XYZ_PARAM_SCRATCH_PAD width="10" height="10"/><XY_PARAM_PAD width="10" height="10"/>
        <XY_ZOOM_SELECT_PAD width="10" height="10"/>
      </ROW></SKIN>)")) << Dump();
    EXPECT_EQ(1, CountText("XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)")) << Dump();
    EXPECT_EQ(1, CountText("XY_PARAM_PAD, not connected to any parameter (x or y)"));
    EXPECT_EQ(2, log.Count(1)) << "the zoom pad warns of nothing";
    EXPECT_NE(Find<GW::CParamScratchPad>(), nullptr);
    EXPECT_NE(Find<GW::CGUIParamMouseCoordinates>(), nullptr);
}

TEST_F(SkinValueTextElementsTest, AZoomPadDrawsItsRectangleWhiteUnlessColoured)
{
    const struct
    {
        const char* colour;
        uint32_t pixel;
    } cases[] = {{"", 0xFFFFFFFFu}, {" color=\"#FF0000\"", 0xFFFF0000u}};
    for (const auto& c : cases) {
        host.ui.Clear();
        ASSERT_TRUE(Load((std::string("<SKIN><ROW><XY_ZOOM_SELECT_PAD width=\"40\" height=\"40\"") + c.colour +
                          "/></ROW></SKIN>")
                             .c_str()))
            << Dump();
        auto* pad = Find<GW::CGUIXYZoomSelector>();
        ASSERT_NE(pad, nullptr);
        GW::CGUIXYZoomSelectorGraphics& graphics = pad->GetSelectorGraphics();
        graphics.SetSize(Velk::Core::C2DSize(40, 40));
        graphics.SetSelection(Velk::Core::C2DRectangle(5, 5, 20, 20));
        Velk::Graphics::CDIBBitmap bitmap(Velk::Core::C2DSize(40, 40), 32);
        std::unique_ptr<Velk::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        graphics.Draw(*surface);
        surface->Flush();
        const std::filesystem::path png =
            std::filesystem::temp_directory_path() / (std::string("zoom_pad") + (*c.colour ? "_red" : "") + ".png");
        Velk::Graphics::WriteBitmapToPNG(bitmap, png.string().c_str());
        EXPECT_EQ(VelkGraphicsTest::Probe(bitmap, 5, 15), c.pixel) << c.colour;
        EXPECT_EQ(VelkGraphicsTest::Probe(bitmap, 15, 15) >> 24, 0u) << "an outline only";
    }
}

TEST(SkinDropDownListTest, AParameterWithHugeCountsListsAtMostTheCeiling)
{
    using List = GW::CGUISysParamDropDownList;
    const struct
    {
        double positions;
        int listed;
    } cases[] = {{0, 0}, {-3, 0}, {0.5, 0}, {1, 1}, {12, 12}, {1e12, List::kMaxListedPositions},
                 {std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(List::ListedPositionCount(c.positions), c.listed) << c.positions;
}

TEST_F(SkinValueTextElementsTest, ValueTextsTakeTheirTemplateAndNumberFormat)
{
    using Velk::DataModel::Objects::CParamDataToText;
    const struct
    {
        const char* element;
        std::function<CParamDataToText*()> text;
        bool shown;
    } cases[] = {
        {"PARAM_TEXT", [this] {
             auto* w = Find<GW::CGUIParamTextWidget>();
             return w ? &w->GetViewer().GetTextConverter() : nullptr;
         }, true},
        {"PARAM_TEXT_CONTROL", [this] {
             auto* w = Find<GW::CGUIParamTextControl>();
             return w ? &w->GetViewer().GetTextConverter() : nullptr;
         }, true},
        {"INVISIBLE_PARAM_MENU_BUTTON", [this] {
             auto* w = Find<GW::CGUIInvisibleParamDropDownList>();
             return w ? &w->GetDropDownAction().GetItemTextViewer().GetTextConverter() : nullptr;
         }, false},
    };
    for (const auto& row : cases) {
        host.ui.Clear();
        const std::string skin = std::string(R"(<SKIN><PARAM id="p" min="0" max="10" default="4"/><ROW><)") +
                                 row.element +
                                 R"( param_id="p" content="{value} Hz" value_format=".3" width="60" height="12"/>
                                 </ROW></SKIN>)";
        ASSERT_TRUE(Load(skin.c_str())) << row.element << Dump();
        CParamDataToText* text = row.text();
        ASSERT_NE(text, nullptr) << row.element;
        EXPECT_STREQ(text->GetTemplate(), "{value} Hz") << row.element;
        EXPECT_STREQ(text->m_converter.GetValueFormat(), ".3") << row.element;
        if (row.shown) {
            auto* widget = Find<GW::CGUIParamTextWidget>();
            auto* control = Find<GW::CGUIParamTextControl>();
            const char* value = widget ? widget->GetViewer().GetValue() : control->GetViewer().GetValue();
            EXPECT_STREQ(value, "4.000 Hz") << row.element;
        }
    }
}

TEST_F(SkinValueTextElementsTest, ATextControlOverAStringBindsNothingAndSaysWhy)
{
    EXPECT_FALSE(Load(R"(<SKIN><STRING id="s"/><ROW>
        <PARAM_TEXT_CONTROL id="t" param_id="s" width="40" height="12"/></ROW></SKIN>)"))
        << "the links failed";
    std::vector<std::string> errors;
    for (const auto& m : log.messages)
        if (m.second.find("wrong object type") != std::string::npos)
            errors.push_back(m.second);
    EXPECT_EQ(errors, (std::vector<std::string> {"s: Unknown parameter identifier (wrong object type).",
                                                 "s: Unknown read only parameter identifier (wrong object type)."}))
        << Dump();
    auto* control = Find<GW::CGUIParamTextControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetParamControl().GetParam(), nullptr);
    EXPECT_EQ(control->GetViewer().GetParam(), nullptr);
}

TEST_F(SkinValueTextElementsTest, ATextControlPublishesItsValueAndATooltipTakesItsFont)
{
    ASSERT_TRUE(Load(R"(<SKIN><PARAM id="p" min="0" max="10" default="4"/><PARAM id="v" max="1"/>
        <PARAM_LINK from="t.value" to="v"/>
        <ROW><PARAM_TEXT_CONTROL id="t" param_id="p" width="40" height="12"/></ROW></SKIN>)"))
        << Dump();
    ASSERT_NE(Param("t.value"), nullptr);
    EXPECT_DOUBLE_EQ(Param("v")->GetValue(), 0.4);

    CSkinUIElementsHandler& handler = loader.GetElementsHandler();
    CSizedLightWidget area;
    handler.PushPlacementContext({nullptr, nullptr, &area, nullptr}, {});
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue("text", "tip");
    attributes.SetValue("font_size", "23");
    attributes.SetValue("font_style", "italic");
    ASSERT_TRUE(handler.StartTooltip(attributes));
    auto* tooltip = static_cast<Velk::GUI::Widgets::CTooltipBase*>(handler.GetHostExtra());
    ASSERT_NE(tooltip, nullptr);
    ASSERT_NE(tooltip->GetFont(), nullptr);
    EXPECT_EQ(tooltip->GetFont()->GetDescription().GetSize(), 23);
    EXPECT_TRUE(tooltip->GetFont()->GetDescription().IsItalic());
    EXPECT_STREQ(tooltip->GetFont()->GetDescription().GetFaceName(), handler.GetTooltipFont().GetFaceName());
    handler.PopPlacementContext();
    handler.ClearBuildContext();
    host.ui.Clear();
}

} // namespace
