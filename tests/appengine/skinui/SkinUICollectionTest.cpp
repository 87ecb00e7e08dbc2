// COLLECTION and FOREACH in a skin: every item is a child skin UI built from
// the recorded content.
#include "appengine/factory/ModelLookups.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinUITest;
using Velk::AppEngine::FindTypedObject;
using Velk::DataModel::ModelFaces::IParam;

namespace {

class SkinUICollectionTest : public ::testing::Test, public SLoaderFixture
{
protected:
    IParam* Param(const std::string& id)
    {
        return FindTypedObject<IParam>(host.ui.GetSkinModel().GetObjectsDictionary(), id.c_str(), false);
    }
};

TEST_F(SkinUICollectionTest, ItemsAreChildSkinsThatFollowTheCount)
{
    ASSERT_TRUE(Load("<SKIN><COLLECTION id=\"rows\" count=\"3\" persistent=\"true\">"
                     "<PARAM id=\"$item_id$.v\" name=\"$item_index$\" max=\"5\" persistent=\"true\"/></COLLECTION>"
                     "<FOREACH id=\"each\" collection_id=\"rows\" exposed=\"true\">"
                     "<PARAM id=\"$item_id$.w\" name=\"$rows_item_id$\" persistent=\"true\"/></FOREACH></SKIN>"));
    EXPECT_EQ(0, log.Count(0));
    for (int i = 0; i < 3; ++i) {
        IParam* v = Param("rows[" + std::to_string(i) + "].v");
        ASSERT_NE(v, nullptr) << i;
        EXPECT_STREQ(v->GetInfo().GetName(), std::to_string(i).c_str());
    }
    ASSERT_NE(Param("each[2].w"), nullptr);
    EXPECT_STREQ(Param("each[1].w")->GetInfo().GetName(), "rows[1]");
    Velk::Runtime::IDynamicObject* holder = host.ui.GetSkinModel().GetObjectsDictionary().GetObject("rows");
    ASSERT_NE(holder, nullptr);
    auto* rows = static_cast<Velk::DataModel::ICollection*>(
        holder->GetInterface(Velk::Runtime::ModelInterfaceIds::kCollection));
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows->GetItem(2), nullptr);
    EXPECT_NE(rows->GetItem(2)->GetObject("v"), nullptr);

    IParam* count = Param("rows.count");
    ASSERT_NE(count, nullptr);
    count->SetValue(1);
    EXPECT_EQ(Param("rows[1].v"), nullptr);
    EXPECT_EQ(Param("each[1].w"), nullptr);
    EXPECT_NE(Param("each[0].w"), nullptr);
    count->SetValue(2);
    EXPECT_NE(Param("rows[1].v"), nullptr);
    EXPECT_NE(Param("each[1].w"), nullptr);
}

} // namespace
