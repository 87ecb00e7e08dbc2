// Layout elements as skins write them, through the loader's two passes.
#include "appengine/model/ISkinModel.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

using namespace SkinUITest;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IParam;

namespace {

class LayoutSkinTest : public ::testing::Test, public SLoaderFixture
{
protected:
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
};

TEST_F(LayoutSkinTest, ALinkedMarginRelayoutsTheSkin)
{
    host.GiveLightWidget(300, 200);
    ASSERT_TRUE(Load(R"(<SKIN>
        <PARAM id="m" min="0" max="50" default="0"/>
        <PARAM_LINK from="m" to="row1.h_margin"/>
        <PARAM_LINK from="next.h_position" to="seen"/>
        <PARAM id="seen" min="0" max="1000" default="0"/>
        <COLUMN>
          <ROW id="row1" h_margin.max="10" max_h_margin="50"><CELL width="20" height="10"/></ROW>
          <ROW id="next"><CELL width="20" height="10"/></ROW>
        </COLUMN>
        <TABLE spacing="4" v_spacing="2">
          <TABLE_ROW height="30"><CELL width="5" height="5"/></TABLE_ROW>
        </TABLE>
      </SKIN>)"));
    EXPECT_EQ(0, log.Count(0));
    IParam* margin = Param("row1.h_margin");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->GetInfo().GetMin(), -100);
    EXPECT_EQ(margin->GetInfo().GetMax(), 10) << "h_margin.max beats max_h_margin";
    // Only what the skin refers to is published.
    EXPECT_EQ(Param("row1.v_margin"), nullptr);
    EXPECT_EQ(Param("next.h_margin"), nullptr);
    IConstParam* position = ConstParam("next.h_position");
    ASSERT_NE(position, nullptr);

    EXPECT_EQ(position->GetValue(), 0);
    Param("m")->SetValue(5);
    EXPECT_EQ(margin->GetValue(), 5);
    EXPECT_EQ(position->GetValue(), 5) << "the column widens by 10 and centres the next row";
    EXPECT_EQ(Param("seen")->GetValue(), 5);
}

TEST_F(LayoutSkinTest, TableRowsOutsideTablesFailTheLoadButTheRestIsBuilt)
{
    host.GiveLightWidget(100, 100);
    EXPECT_FALSE(Load(R"(<SKIN>
        <PARAM_LINK from="c.width" to="w"/>
        <PARAM id="w" min="0" max="1000" default="0"/>
        <TABLE_ROW height="10"/>
        <CELL id="c" width="40" height="10"/>
      </SKIN>)"));
    EXPECT_EQ(1, CountText("Cannot TABLE_ROW element outside a TABLE element."));
    EXPECT_NE(Param("c.width"), nullptr);
}

// Values from anyone: nothing a skin writes into layout attributes makes
// the layout overflow or allocate without bound.
TEST_F(LayoutSkinTest, HostileLayoutValuesAreBounded)
{
    host.GiveLightWidget(100, 100);
    Load(R"(<SKIN>
        <ROW h_margin="2147483647" spacing="-2147483648" scaling="1e308" width="1e300" height="nan">
          <CELL min_width="99999999999" max_width="-5" h_offset="-99999999999" flex="inf" width="1e30%"/>
          <TABLE h_spacing="2147483647" width="2147483647"><TABLE_ROW height="2147483647" flex="nan"/></TABLE>
        </ROW>
      </SKIN>)");
    SUCCEED() << "no overflow reported by the sanitizers";
}

} // namespace
