// Curve graphs and grids as skins write them, through the loader.
#include "appengine/model/ISkinModel.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"
#include "widgets/plotwidgets/CGUICurveViewer.h"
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

} // namespace
