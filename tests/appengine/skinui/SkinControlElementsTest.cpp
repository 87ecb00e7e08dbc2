// Parameter controls as skins write them: what their attributes set, what
// they publish under their id, and that they let go of the model on unload.
#include "appengine/model/ISkinModel.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "graphics/images/CCursor.h"
#include "graphics/images/ISharedImageResource.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "widgets/buttons/CGUIImageParamButton.h"
#include "widgets/dropdown/CGUIImageParamDropDownList.h"
#include "widgets/invisible/CGUIInvisibleParamKnob.h"
#include "widgets/knob/CGUIImageParamKnob.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "widgets/meter/CGUIImageParamMeter.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

using namespace SkinUITest;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IParam;
using namespace Velk::DataModel::GUIWidgets;
using Velk::Test::ChildrenOf;
using VelkWidgetsTest::CTestMouseEvent;
using VelkWidgetsTest::CTestWheelEvent;

namespace {

class CSizedImage : public Velk::Graphics::ISharedImageResource
{
public:
    CSizedImage(int width, int height) : m_size(width, height) {}
    void Draw(Velk::Graphics::IDrawSurface&) override {}
    bool HitTest(const Velk::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    Velk::Core::C2DSize GetSize() const override { return m_size; }
    Velk::Graphics::ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return false; }
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override { return this; }

private:
    Velk::Core::C2DSize m_size;
};

class SkinControlElementsTest : public ::testing::Test, public SLoaderFixture
{
protected:
    SkinControlElementsTest() { host.GiveLightWidget(400, 300); }

    template <class T>
    T* Find(const char* id, const char* interfaceId)
    {
        Velk::Runtime::IDynamicObject* object = host.ui.GetSkinModel().GetObjectsDictionary().GetObject(id);
        return object ? static_cast<T*>(object->GetInterface(interfaceId)) : nullptr;
    }
    IParam* Param(const char* id) { return Find<IParam>(id, Velk::Runtime::ModelInterfaceIds::kCaptureParam); }
    IConstParam* ConstParam(const char* id)
    {
        return Find<IConstParam>(id, Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
    }

    std::string Dump() const
    {
        std::string text;
        for (const auto& m : log.messages)
            text += std::to_string(m.first) + ": " + m.second + "\n";
        return text;
    }
    // The widgets of a type in tree order.
    template <class T>
    std::vector<T*> Widgets()
    {
        std::vector<T*> found;
        Collect(*host.light, found);
        return found;
    }
    template <class T>
    void Collect(Velk::GUI::ILightWidget& widget, std::vector<T*>& found)
    {
        for (Velk::GUI::ILightWidget* child : ChildrenOf(widget)) {
            if (auto* typed = dynamic_cast<T*>(child))
                found.push_back(typed);
            Collect(*child, found);
        }
    }
    bool LoadControls(const std::string& controls)
    {
        return Load(("<SKIN><PARAM id=\"p\" min=\"0\" max=\"10\" default=\"5\" type=\"integer\"/>"
                     "<ROW>" + controls + "</ROW></SKIN>")
                        .c_str());
    }
};

TEST_F(SkinControlElementsTest, KnobAttributesTakeTheirDefaultsAndThePixelScale)
{
    host.ui.SetScaleFactor(1.5);
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_KNOB param_id="p" pixel_range="100"/>
        <IMAGE_PARAM_KNOB param_id="p" images_count="5" fine_edit_dialog_enabled="0" orientation="horizontal"/>
        <INVISIBLE_PARAM_KNOB param_id="p" fine_edit_dialog_enabled="no" width="10" height="10"/>)"))
        << Dump();
    const auto knobs = Widgets<CGUIImageParamKnob>();
    ASSERT_EQ(knobs.size(), 2u);
    EXPECT_EQ(knobs[0]->GetKnobGraphics().GetImagesCount(), 2);
    EXPECT_EQ(knobs[0]->GetMouseControl().GetPixelRange(), 150);
    EXPECT_EQ(knobs[0]->GetKeyboardControl().GetPixelRange(), 150);
    EXPECT_TRUE(knobs[0]->GetMouseControl().IsFineEditDialogEnabled());
    EXPECT_FALSE(knobs[0]->GetMouseControl().IsHorizontal());
    EXPECT_EQ(knobs[1]->GetKnobGraphics().GetImagesCount(), 5);
    EXPECT_FALSE(knobs[1]->GetMouseControl().IsFineEditDialogEnabled()) << "\"0\" disables";
    EXPECT_TRUE(knobs[1]->GetMouseControl().IsHorizontal());
    EXPECT_NE(knobs[1]->GetMouseControl().GetPixelRange(), 150) << "without pixel_range the control keeps its own";
    const auto invisible = Widgets<CGUIInvisibleParamKnob>();
    ASSERT_EQ(invisible.size(), 1u);
    EXPECT_TRUE(invisible[0]->GetMouseControl().IsFineEditDialogEnabled()) << "\"no\" does not disable";
    EXPECT_EQ(knobs[0]->GetParamControl().GetWritableParam(), Param("p")) << "bound at link time";
}

TEST_F(SkinControlElementsTest, OnlyTrueReversesTheWheel)
{
    ASSERT_TRUE(LoadControls(R"(
        <INVISIBLE_PARAM_KNOB param_id="p" reverse_mouse_wheel="true" mouse_wheel_end_capture_delay_ms="0"/>
        <INVISIBLE_PARAM_KNOB param_id="p" reverse_mouse_wheel="1" mouse_wheel_end_capture_delay_ms="0"/>
        <INVISIBLE_PARAM_KNOB param_id="p" mouse_wheel_end_capture_delay_ms="0"/>)"));
    const auto knobs = Widgets<CGUIInvisibleParamKnob>();
    ASSERT_EQ(knobs.size(), 3u);
    const double expected[] = {4, 6, 6};
    for (size_t i = 0; i < knobs.size(); ++i) {
        Param("p")->SetValue(5);
        knobs[i]->GetUserMouseTarget().OnMouseWheel(CTestWheelEvent(1));
        EXPECT_EQ(Param("p")->GetValue(), expected[i]) << "knob " << i;
    }
}

TEST_F(SkinControlElementsTest, ButtonsLoopUnlessSwitchedOffAndPublishLoopOnlyWithAnId)
{
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_BUTTON id="b1" param_id="p"/>
        <IMAGE_PARAM_BUTTON param_id="p" loop="false" images_count="0"/>
        <INVISIBLE_PARAM_BUTTON id="b3" param_id="p" loop="0"/>
        <INVISIBLE_PARAM_BUTTON param_id="p" loop="no"/>
        <PARAM_LINK from="b1.loop" to="l1"/><PARAM_LINK from="b3.loop" to="l3"/>
        <PARAM_LINK from="b1.pushed" to="u1"/>
        <PARAM id="l1"/><PARAM id="l3"/><PARAM id="u1"/>)"))
        << Dump();
    const auto image = Widgets<CGUIImageParamButton>();
    const auto invisible = Widgets<CGUIInvisibleParamButton>();
    ASSERT_EQ(image.size(), 2u);
    ASSERT_EQ(invisible.size(), 2u);
    EXPECT_TRUE(image[0]->IsLoop());
    EXPECT_FALSE(image[1]->IsLoop());
    EXPECT_FALSE(invisible[0]->IsLoop());
    EXPECT_TRUE(invisible[1]->IsLoop()) << "only false and 0 switch it off";
    EXPECT_EQ(image[0]->GetDrawer().GetImagesCount(), 2);
    EXPECT_EQ(image[1]->GetDrawer().GetImagesCount(), 1) << "0 frames count as one";

    IParam* loop = Param("b1.loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetValue(), 1);
    loop->SetValue(0);
    EXPECT_FALSE(image[0]->IsLoop());
    ASSERT_NE(Param("b3.loop"), nullptr);
    EXPECT_EQ(Param("b3.loop")->GetValue(), 0);
}

TEST_F(SkinControlElementsTest, ControlsPublishValueCapturingAndPushed)
{
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_KNOB id="k" param_id="p"/>
        <PARAM_LINK from="k.value" to="seen"/><PARAM_LINK from="k.capturing" to="held"/>
        <PARAM_LINK from="k.pushed" to="seen"/>
        <INVISIBLE_PARAM_KNOB param_id="p"/>
        <PARAM id="seen"/><PARAM id="held" min="0" max="1"/>)"))
        << Dump();
    IParam* value = Param("k.value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInfo().GetMin(), 0);
    EXPECT_EQ(value->GetInfo().GetMax(), 1);
    EXPECT_DOUBLE_EQ(value->GetValue(), 0.5);
    value->SetValue(0.2);
    EXPECT_EQ(Param("p")->GetValue(), 2);
    value->SetValue(3);
    EXPECT_EQ(Param("p")->GetValue(), 10) << "beyond the range: the last position";
    Param("p")->SetValue(0);
    EXPECT_DOUBLE_EQ(value->GetValue(), 0);

    EXPECT_EQ(Param("k.capturing"), nullptr) << "read-only";
    IConstParam* capturing = ConstParam("k.capturing");
    ASSERT_NE(capturing, nullptr);
    EXPECT_EQ(Param("k.pushed"), nullptr) << "read-only";
    IConstParam* pushed = ConstParam("k.pushed");
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->GetInfo().GetMax(), 1);

    auto* knob = Widgets<CGUIImageParamKnob>().at(0);
    EXPECT_EQ(capturing->GetValue(), 0);
    knob->GetUserMouseTarget().OnButtonDown(CTestMouseEvent(1, 1));
    EXPECT_EQ(pushed->GetValue(), 1);
    EXPECT_EQ(capturing->GetValue(), 1);
    EXPECT_EQ(Param("held")->GetValue(), 1) << "the start of a capture is told at once";
    knob->GetUserMouseTarget().OnButtonUp(CTestMouseEvent(1, 1));
    EXPECT_EQ(pushed->GetValue(), 0);
    EXPECT_EQ(capturing->GetValue(), 0);
    EXPECT_EQ(Param("held")->GetValue(), 0);
    // Nothing asked for the anonymous knob's rows.
    EXPECT_EQ(ConstParam(".value"), nullptr);
}

TEST_F(SkinControlElementsTest, ViewSettingsAndTheirPublishedRows)
{
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_KNOB id="k" param_id="p" max_zoom="4" scale="LOG" zoom="2" fine_ratio="7" reverse="true"/>
        <IMAGE_PARAM_KNOB id="h" param_id="p" zoom="0" max_zoom="-3" positions_count="-5"/>
        <IMAGE_PARAM_KNOB id="g" param_id="p" zoom="1e308" positions_count="2147483647" max_zoom="1e400"/>
        <IMAGE_PARAM_KNOB param_id="p" images_count="2147483647" pixel_range="2147483647"/>
        <IMAGE_PARAM_KNOB param_id="p" images_count="-4" pixel_range="0"/>
        <PARAM_LINK from="k.zoom" to="seen"/><PARAM_LINK from="k.offset" to="seen"/>
        <PARAM_LINK from="k.positions_count" to="seen"/><PARAM_LINK from="k.reverse" to="seen"/>
        <PARAM_LINK from="h.zoom" to="seen"/><PARAM_LINK from="g.zoom" to="seen"/>
        <PARAM id="seen"/>)"))
        << Dump();
    const auto knobs = Widgets<CGUIImageParamKnob>();
    ASSERT_EQ(knobs.size(), 5u);
    auto& control = knobs[0]->GetParamControl();
    EXPECT_FALSE(control.IsLogScale()) << "the comparison is exact";
    EXPECT_EQ(control.GetFineRatio(), 7);
    EXPECT_TRUE(control.IsReverse());
    ASSERT_NE(Param("k.reverse"), nullptr);

    IParam* zoom = Param("k.zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetInfo().GetMin(), 1);
    EXPECT_EQ(zoom->GetInfo().GetMax(), 4);
    EXPECT_EQ(zoom->GetValue(), 2) << "the attribute itself is not clamped to max_zoom";
    zoom->SetValue(0.2);
    EXPECT_EQ(control.GetZoom(), 1);
    EXPECT_EQ(zoom->GetValue(), 1);
    zoom->SetValue(3);
    EXPECT_EQ(control.GetZoom(), 3);
    IParam* offset = Param("k.offset");
    ASSERT_NE(offset, nullptr);
    offset->SetValue(0.25);
    EXPECT_EQ(control.GetOffset(), 0.25);
    ASSERT_NE(Param("k.positions_count"), nullptr);
    EXPECT_EQ(Param("k.positions_count")->GetInfo().GetMax(), INT_MAX);

    // Hostile values: a zoom below 1 is 1, a maximum below 1 gives an empty
    // range at 1, huge values are kept without harm.
    EXPECT_EQ(knobs[1]->GetParamControl().GetZoom(), 1);
    ASSERT_NE(Param("h.zoom"), nullptr);
    EXPECT_EQ(Param("h.zoom")->GetInfo().GetMax(), 1);
    ASSERT_NE(Param("g.zoom"), nullptr);
    EXPECT_GE(Param("g.zoom")->GetInfo().GetMax(), 1);
    Param("p")->SetValue(7);
    EXPECT_TRUE(std::isfinite(knobs[2]->GetParamControl().GetPosition()));
    EXPECT_TRUE(std::isfinite(knobs[1]->GetParamControl().GetPosition()));
    EXPECT_EQ(knobs[4]->GetKnobGraphics().GetImagesCount(), 1) << "a negative count is one frame";
    for (auto* knob : {knobs[3], knobs[4]}) {
        knob->GetUserMouseTarget().OnButtonDown(CTestMouseEvent(1, 1));
        knob->GetUserMouseTarget().KeepsMouseDrag(CTestMouseEvent(1, -50));
        knob->GetUserMouseTarget().OnButtonUp(CTestMouseEvent(1, -50));
        EXPECT_TRUE(std::isfinite(Param("p")->GetValue()));
        EXPECT_GE(knob->GetKnobGraphics().GetFrame(), 0);
    }
}

TEST_F(SkinControlElementsTest, LinearMeterAnchorsFollowTheImagesAndTheScale)
{
    host.ui.SetScaleFactor(2);
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_LINEAR_METER id="m" param_id="p" orientation="horizontal" thumb_v_center="4"/>
        <IMAGE_PARAM_METER param_id="p"/>
        <PARAM_LINK from="m.value" to="seen"/><PARAM id="seen"/>)"))
        << Dump();
    auto* meter = Widgets<CGUIImageParamLinearMeter>().at(0);
    EXPECT_FALSE(meter->IsMouseSensitive()) << "meters are not mouse-sensitive by default";
    auto& graphics = meter->GetMeterGraphics();
    graphics.GetThumb().GetCatalog().SetElement(1, new CSizedImage(21, 9), nullptr);
    graphics.GetThumb().FitSizeToImages();
    EXPECT_EQ(graphics.GetThumbAnchor().x, 10);
    EXPECT_EQ(graphics.GetThumbAnchor().y, 8) << "4 at scale 2";
    graphics.GetThumb().GetCatalog().SetElement(1, new CSizedImage(20, 9), nullptr);
    graphics.GetThumb().FitSizeToImages();
    EXPECT_EQ(graphics.GetThumbAnchor().x, 9);

    IConstParam* value = ConstParam("m.value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Param("m.value"), nullptr) << "a meter's value is read-only";
    Param("p")->SetValue(10);
    EXPECT_DOUBLE_EQ(value->GetValue(), 1);
    EXPECT_EQ(Widgets<CGUIImageParamMeter>().size(), 1u);
}

TEST_F(SkinControlElementsTest, NoControlKeepsItsParameterAfterUnload)
{
    ASSERT_TRUE(LoadControls(R"(
        <IMAGE_PARAM_KNOB param_id="p"/><INVISIBLE_PARAM_KNOB param_id="p"/>
        <IMAGE_PARAM_SLIDER param_id="p"/><INVISIBLE_PARAM_SLIDER param_id="p"/>
        <IMAGE_PARAM_BUTTON param_id="p"/><INVISIBLE_PARAM_BUTTON param_id="p"/>
        <IMAGE_PARAM_TOGGLE_SWITCH param_id="p"/><INVISIBLE_PARAM_TOGGLE_SWITCH param_id="p"/>
        <IMAGE_PARAM_METER param_id="p"/><IMAGE_PARAM_LINEAR_METER param_id="p"/>)"))
        << Dump();
    std::vector<Velk::DataModel::Controls::CBaseParamViewer*> viewers;
    for (auto* w : Widgets<CGUIImageParamKnob>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIInvisibleParamKnob>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CSkinLinearParamSlider>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIInvisibleParamLinearSlider>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIImageParamButton>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIInvisibleParamButton>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIImageParamToggleSwitch>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIInvisibleParamToggleSwitch>())
        viewers.push_back(&w->GetParamControl());
    for (auto* w : Widgets<CGUIImageParamMeter>())
        viewers.push_back(&w->GetViewer());
    for (auto* w : Widgets<CGUIImageParamLinearMeter>())
        viewers.push_back(&w->GetViewer());
    ASSERT_EQ(viewers.size(), 10u);
    for (auto* viewer : viewers)
        EXPECT_NE(viewer->GetParam(), nullptr);
    host.ui.Disconnect();
    for (auto* viewer : viewers)
        EXPECT_EQ(viewer->GetParam(), nullptr);
}

TEST_F(SkinControlElementsTest, MenuButtonsListThroughTheDisplayDescriptionAndLetGoOnUnload)
{
    // A parameter's description is found through the parameter; a string has
    // none and is reported.
    EXPECT_FALSE(LoadControls(R"(
        <IMAGE_PARAM_MENU_BUTTON id="m" param_id="p" display_param_info_id="d" reverse_mouse_wheel="true"
                                 mouse_wheel_end_capture_delay_ms="0"/>
        <INVISIBLE_PARAM_MENU_BUTTON param_id="p" display_param_info_id="s" width="10" height="10"/>
        <PARAM id="d" min="0" max="3" type="integer"/><STRING id="s"/>
        <PARAM_LINK from="m.value" to="seen"/><PARAM_LINK from="m.pushed" to="seen"/><PARAM id="seen"/>)"))
        << Dump();
    auto* image = Widgets<CGUIImageParamDropDownList>().at(0);
    auto* invisible = Widgets<CGUIInvisibleParamDropDownList>().at(0);
    EXPECT_EQ(image->GetParamControl().GetWritableParam(), Param("p"));
    EXPECT_EQ(invisible->GetParamControl().GetWritableParam(), Param("p"));
    EXPECT_EQ(CountText("s: Unknown parameter info identifier (wrong object type)."), 1) << Dump();
    EXPECT_EQ(image->GetDropDownAction().GetDisplayConfig().GetParamInfo(), &Param("d")->GetInfo());
    EXPECT_EQ(invisible->GetDropDownAction().GetDisplayConfig().GetParamInfo(), nullptr);
    ASSERT_NE(Param("m.value"), nullptr);
    ASSERT_NE(ConstParam("m.pushed"), nullptr);
    image->GetUserMouseTarget().OnMouseWheel(CTestWheelEvent(1));
    EXPECT_EQ(Param("p")->GetValue(), 4) << "reversed wheel";

    host.ui.Disconnect();
    EXPECT_EQ(image->GetParamControl().GetWritableParam(), nullptr);
    EXPECT_EQ(image->GetDropDownAction().GetDisplayConfig().GetParamInfo(), nullptr);
}

TEST_F(SkinControlElementsTest, CursorsFromTheSkin)
{
    ASSERT_TRUE(Load(R"(<SKIN><ROW>
        <WIDGET width="5" height="5" cursor="system::hand"/>
        <WIDGET width="5" height="5" cursor="system::"/>
        <WIDGET width="5" height="5" cursor="system::Hand"/>
        <WIDGET width="5" height="5" cursor="/no/such/folder/c.cur"/>
      </ROW></SKIN>)"));
    EXPECT_EQ(CountText("'': unknown system cursor. Using default cursor instead."), 1) << Dump();
    EXPECT_EQ(CountText("'Hand': unknown system cursor. Using default cursor instead."), 1);
    EXPECT_EQ(CountText("'/no/such/folder/c.cur': could not load cursor. Using default cursor instead."), 1);
    const auto widgets = Widgets<Velk::GUI::ILightWidget>();
    ASSERT_EQ(widgets.size(), 4u);
    std::unique_ptr<Velk::GUI::ICursor> hand(Velk::GUI::CreateStandardCursor(1));
    std::unique_ptr<Velk::GUI::ICursor> arrow(Velk::GUI::CreateStandardCursor(0));
    ASSERT_TRUE(hand && arrow);
    ASSERT_NE(hand->GetHandle(), arrow->GetHandle()) << "the hand and the arrow are one cursor";
    ASSERT_NE(widgets[0]->GetCursor(), nullptr);
    EXPECT_EQ(widgets[0]->GetCursor()->GetHandle(), hand->GetHandle());
    for (size_t i = 1; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->GetCursor()->GetHandle(), arrow->GetHandle()) << "the default stays, widget " << i;
}

} // namespace
