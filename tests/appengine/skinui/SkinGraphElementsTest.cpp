// Curve graphs and grids as skins write them, through the loader.
#include "appengine/model/ISkinModel.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"
#include "core/events/TIArgCommand.h"
#include "widgets/plotwidgets/CGUICurveGridViewer.h"
#include "widgets/plotwidgets/CGUICurveOverTimeColorMap.h"
#include "widgets/plotwidgets/CGUICurveViewer.h"
#include "widgets/plotwidgets/CGUIColorScaleViewer.h"
#include "widgets/plotwidgets/CGUIRuler.h"
#include "widgets/plotwidgets/CGUISurfaceColorMap.h"
#include "widgets/plotwidgets/CGUIGrid.h"
#include "widgets/plotwidgets/CXYCurvesViewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace SkinUITest;
namespace GW = Velk::DataModel::GUIWidgets;

namespace {

class SkinGraphElementsTest : public ::testing::Test, public SLoaderFixture
{
protected:
    SkinGraphElementsTest() { host.GiveLightWidget(300, 200); }
    template <class T>
    T* Find(Velk::GUI::ILightWidget* root = nullptr)
    {
        if (!root)
            root = host.light.get();
        std::unique_ptr<Velk::GUI::LightWidgetIterator> it(root->CreateChildrenIterator());
        for (it->First(); !it->IsDone(); it->Next()) {
            if (auto* found = dynamic_cast<T*>(it->GetValue()))
                return found;
            if (T* inner = Find<T>(it->GetValue()))
                return inner;
        }
        return nullptr;
    }
    Velk::DataModel::ModelFaces::IParam* Param(const char* id)
    {
        auto* object = host.ui.GetSkinModel().GetObjectsDictionary().GetObject(id);
        return object ? static_cast<Velk::DataModel::ModelFaces::IParam*>(
                            object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam))
                      : nullptr;
    }
    // The value of any published parameter, read-only ones included.
    double Value(const char* id)
    {
        auto* object = host.ui.GetSkinModel().GetObjectsDictionary().GetObject(id);
        auto* param = object ? static_cast<Velk::DataModel::ModelFaces::IConstParam*>(
                                   object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstCaptureParam))
                             : nullptr;
        return param ? param->GetValue() : -12345.0;
    }
    std::string Text(const char* id)
    {
        char* text = Param(id)->GetValueAsText();
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }
    std::string Dump() const
    {
        std::string text;
        for (const auto& m : log.messages)
            text += std::to_string(m.first) + ": " + m.second + "\n";
        return text;
    }
};

TEST_F(SkinGraphElementsTest, GraphsTakeTheTextColourAndTheirDrawingOptions)
{
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c" x_max="10"/><ROW text_color="#00FF00">
        <CURVE_GRAPH curve_id="c" width="20" height="20"/>
        <XY_CURVES_GRAPH x_curve_id="c" y_curve_id="c" anti_alias_mode="fast" color="#FF0000" width="20" height="20"/>
      </ROW></SKIN>)"))
        << Dump();
    auto* curve = Find<GW::CGUICurveViewer>();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetDrawer().GetColor(), (Velk::Graphics::CColor3 {0, 255, 0}));
    EXPECT_EQ(curve->GetDrawer().GetAntiAliasMode(), 6);
    auto* xy = Find<GW::CXYCurvesViewer>();
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->GetDrawer().GetColor(), (Velk::Graphics::CColor3 {255, 0, 0}));
    EXPECT_EQ(xy->GetDrawer().GetPointsCount(), 1024);
    EXPECT_EQ(xy->GetDrawer().GetAntiAliasMode(), 4);

    // A huge count is kept to what a plot can draw.
    host.ui.Clear();
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c"/><ROW>
        <XY_CURVES_GRAPH x_curve_id="c" y_curve_id="c" positions_count="2147483647" width="20" height="20"/>
      </ROW></SKIN>)"))
        << Dump();
    xy = Find<GW::CXYCurvesViewer>();
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->GetDrawer().GetPointsCount(), GW::kMaxXYPoints);
}

TEST_F(SkinGraphElementsTest, AGraphPublishesItsExtraPixelsAndAntiAliasing)
{
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c" x_max="10"/>
        <PARAM id="extra" min="-1" max="10000" default="-1"/><PARAM id="aa" min="0" max="1" default="0.5"/>
        <PARAM_LINK from="g.x_extra_pixels" to="extra"/><PARAM_LINK from="g.anti_alias" to="aa"/>
        <ROW><CURVE_GRAPH id="g" curve_id="c" width="300" height="20"/></ROW></SKIN>)"))
        << Dump();
    auto* graph = Find<GW::CGUICurveViewer>();
    ASSERT_NE(graph, nullptr);
    auto* dictionary = &host.ui.GetSkinModel().GetObjectsDictionary();
    auto param = [&](const char* id) {
        return static_cast<Velk::DataModel::ModelFaces::IParam*>(
            dictionary->GetObject(id)->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam));
    };
    EXPECT_EQ(param("extra")->GetValue(), 0) << "no extra pixels at zoom 1";
    EXPECT_EQ(param("aa")->GetValue(), 1);
    param("g.anti_alias")->SetValue(0);
    EXPECT_FALSE(graph->GetDrawer().IsAntiAlias());
    EXPECT_EQ(dictionary->GetObject("g.y_extra_pixels"), nullptr) << "only what the skin refers to";
}

TEST_F(SkinGraphElementsTest, AGridFollowsTheDescriptionsItNamesAndWarnsWithoutAny)
{
    ASSERT_TRUE(Load(R"(<SKIN><PARAM id="p" min="0" max="10"/><ROW>
        <GRID y_param_info_id="p" width="20" height="20"/>
      </ROW></SKIN>)"))
        << Dump();
    EXPECT_EQ(0, log.Count(1)) << Dump();
    auto* grid = Find<GW::CGUIGrid>();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->GetDrawer().IsXEnabled());
    EXPECT_TRUE(grid->GetDrawer().IsYEnabled()) << "connected at link time";
    host.ui.Disconnect();
    EXPECT_FALSE(grid->GetDrawer().IsYEnabled()) << "no grid keeps a description after unload";

    host.ui.Clear();
    ASSERT_TRUE(Load("<SKIN><ROW><GRID width=\"20\" height=\"20\"/></ROW></SKIN>")) << Dump();
    EXPECT_EQ(1, CountText("GRID, not connected to any parameter information (x or y)")) << Dump();
    EXPECT_NE(Find<GW::CGUIGrid>(), nullptr);
}

// Counts the redraws a drawer asks for.
struct SRedrawCounter : Velk::Core::TIArgCommand<const Velk::Core::C2DRectangle&>
{
    void Execute(const Velk::Core::C2DRectangle&) override { ++count; }
    int count = 0;
};

TEST_F(SkinGraphElementsTest, ExtraPixelsFollowTheZoomAndAnUnchangedFlagAsksNoRedraw)
{
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c" x_max="10"/>
        <PARAM id="extra" min="-1" max="10000" default="-1"/><PARAM id="zoom" min="1" max="4" default="1"/>
        <PARAM_LINK from="g.x_extra_pixels" to="extra"/><PARAM_LINK from="zoom" to="g.x_zoom"/>
        <PARAM_LINK from="g.anti_alias" to="extra"/>
        <ROW><CURVE_GRAPH id="g" curve_id="c" width="300" height="20"/></ROW></SKIN>)"))
        << Dump();
    auto* graph = Find<GW::CGUICurveViewer>();
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(Param("g.x_zoom"), nullptr) << "the curve's axes are published";
    Param("g.x_zoom")->SetValue(2);
    EXPECT_EQ(Value("g.x_extra_pixels"), 300) << "(2 - 1) x 300 pixels";
    EXPECT_EQ(Param("extra")->GetValue(), 300) << "the change is announced";

    auto* antiAlias = Param("g.anti_alias");
    EXPECT_EQ(Text("g.anti_alias"), "On");
    SRedrawCounter redraws;
    graph->GetDrawer().GetInvalidateEvent()->AddListener(&redraws);
    antiAlias->SetValue(1);
    EXPECT_EQ(redraws.count, 0);
    antiAlias->SetValue(0);
    EXPECT_EQ(redraws.count, 1);
    graph->GetDrawer().GetInvalidateEvent()->RemoveListener(&redraws);
}

TEST_F(SkinGraphElementsTest, GridLinesScaleAndItsSubdivisionsArePublished)
{
    host.ui.SetScaleFactor(1.5);
    ASSERT_TRUE(Load(R"(<SKIN><PARAM id="p" min="0" max="10"/><PARAM id="n" min="0" max="100"/>
        <PARAM_LINK from="g.x_subdiv_count" to="n"/><PARAM_LINK from="g.y_subdiv_count" to="n"/>
        <PARAM_LINK from="g.x_zoom" to="n"/>
        <ROW><GRID id="g" x_param_info_id="p" line_width="2" x_subdiv_count="3" width="20" height="20"/></ROW></SKIN>)"))
        << Dump();
    auto* grid = Find<GW::CGUIGrid>();
    ASSERT_NE(grid, nullptr);
    const auto& drawer = grid->GetDrawer();
    EXPECT_EQ(drawer.GetLineWidth(), 3);
    EXPECT_EQ(drawer.GetOriginLineWidth(), 3);
    EXPECT_EQ(drawer.GetSubdivLineWidth(), 3);
    EXPECT_EQ(Param("g.x_subdiv_count")->GetValue(), 3);
    EXPECT_EQ(Param("g.x_subdiv_count")->GetInfo().GetMax(), 2147483647.0);
    Param("g.x_subdiv_count")->SetValue(5);
    EXPECT_EQ(drawer.GetXSubdivCount(), 5);
    EXPECT_NE(Param("g.x_zoom"), nullptr) << "the axis that has a description";
    EXPECT_EQ(Param("g.y_zoom"), nullptr);
}

TEST_F(SkinGraphElementsTest, AnXYGraphPublishesItsStyleAndPositions)
{
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c"/><PARAM id="n" min="0" max="5000"/>
        <PARAM_LINK from="xy.graph_style" to="n"/><PARAM_LINK from="xy.positions_count" to="n"/>
        <PARAM_LINK from="xy.x_curve.y_zoom" to="n"/><PARAM_LINK from="xy.y_curve.orientation" to="n"/>
        <ROW><XY_CURVES_GRAPH id="xy" x_curve_id="c" y_curve_id="c" graph_style="curve" width="20" height="20"/>
      </ROW></SKIN>)"))
        << Dump();
    auto* xy = Find<GW::CXYCurvesViewer>();
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(Param("xy.graph_style")->GetValue(), 1);
    EXPECT_EQ(Text("xy.graph_style"), "Curve");
    Param("xy.graph_style")->SetValue(0);
    EXPECT_EQ(xy->GetDrawer().GetGraphStyle(), 0);
    EXPECT_EQ(Param("xy.positions_count")->GetValue(), 1024);
    Param("xy.positions_count")->SetValue(64);
    EXPECT_EQ(xy->GetDrawer().GetPointsCount(), 64);
    EXPECT_NE(Param("xy.x_curve.y_zoom"), nullptr);
    EXPECT_NE(Param("xy.y_curve.orientation"), nullptr);
}

TEST_F(SkinGraphElementsTest, ResumingAPausedMapClearsItsHistory)
{
    ASSERT_TRUE(Load(R"(<SKIN><CURVE id="c"/><PARAM id="b" min="0" max="1"/><PARAM_LINK from="b" to="m.paused"/>
        <ROW><CURVE_OVER_TIME_COLOR_MAP id="m" curve_id="c" duration_ms="1" width="40" height="20"/></ROW></SKIN>)"))
        << Dump();
    auto* map = Find<GW::CGUICurveOverTimeColorMap>();
    ASSERT_NE(map, nullptr);
    auto& drawer = map->GetDrawer();
    auto* paused = Param("m.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetValue(), 0);
    EXPECT_EQ(Text("m.paused"), "running");
    // The history spans a millisecond: lines come as soon as time passes.
    for (int i = 0; i < 1000000 && drawer.GetHead() < 0; ++i)
        drawer.Refresh();
    const int head = drawer.GetHead();
    ASSERT_GE(head, 0);

    paused->SetValue(0);
    EXPECT_EQ(drawer.GetHead(), head) << "already running: nothing changes";
    paused->SetValue(1);
    EXPECT_TRUE(drawer.IsPaused());
    EXPECT_EQ(drawer.GetHead(), head) << "pausing keeps the picture";
    paused->SetValue(0);
    EXPECT_FALSE(drawer.IsPaused());
    EXPECT_EQ(drawer.GetHead(), -1) << "resuming starts afresh";
}

TEST_F(SkinGraphElementsTest, ColourMapsAndCurveGridsPublishTheirExtraPixels)
{
    const struct
    {
        const char* element;
    } cases[] = {{R"(<CURVE_GRID id="g" curve_id="c" width="20" height="20"/>)"},
                 {R"(<CURVE_OVER_TIME_COLOR_MAP id="g" curve_id="c" width="20" height="20"/>)"},
                 {R"(<SURFACE_COLORMAP_2DPLOT id="g" surface_id="s" width="20" height="20"/>)"}};
    for (const auto& row : cases) {
        host.ui.Clear();
        log.messages.clear();
        const std::string skin = std::string(R"(<SKIN><CURVE id="c"/><SURFACE id="s"/><PARAM id="e" max="1000"/>
            <PARAM_LINK from="g.y_extra_pixels" to="e"/><ROW>)") +
                                 row.element + "</ROW></SKIN>";
        ASSERT_TRUE(Load(skin.c_str())) << row.element << Dump();
        EXPECT_EQ(0, log.Count(1)) << row.element << Dump();
        EXPECT_EQ(Value("g.y_extra_pixels"), 0) << row.element;
    }
    EXPECT_NE(Find<GW::CGUISurfaceColorMap>(), nullptr);
}

TEST_F(SkinGraphElementsTest, RulersAndScalesLabelTheirAxes)
{
    host.ui.SetScaleFactor(2);
    ASSERT_TRUE(Load(R"(<SKIN><PARAM id="p" max="10"/><CURVE id="c"/><ROW>
        <RULER id="r" param_info_id="p" orientation="vertical" margin="3" value_format=".3" width="30" height="80"/>
        <COLOR_SCALE param_info_id="p" width="10" height="80"/>
        <CURVE_XSCALE curve_id="c" h_margin="4" width="80" height="20"/>
      </ROW></SKIN>)"))
        << Dump();
    EXPECT_EQ(0, log.Count(1)) << Dump();
    auto* ruler = Find<GW::CGUIRuler>();
    ASSERT_NE(ruler, nullptr);
    auto& drawer = ruler->GetDrawer();
    EXPECT_TRUE(drawer.IsVertical());
    EXPECT_EQ(drawer.GetMargin(), 6) << "3 at scale 2";
    EXPECT_EQ(drawer.GetTextDrawer().GetTextFormat().horizontalAlignment, 2) << "a vertical ruler aligns right";
    EXPECT_STREQ(drawer.GetLabelText().GetTextConverter().m_converter.GetValueFormat(), ".3");
    EXPECT_NE(Find<GW::CGUIColorScaleViewer>(), nullptr);
    auto* scale = Find<GW::CGUIXCurveRuler>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->GetDrawer().GetMargin(), 4) << "a curve's scale keeps its margin unscaled";
}

} // namespace
