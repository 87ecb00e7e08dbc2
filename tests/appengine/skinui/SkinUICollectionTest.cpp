// COLLECTION and FOREACH in a skin: every item is a child skin UI built from
// the recorded content.
#include "appengine/factory/ModelLookups.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "platform/win32/StandInTest.h"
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
    // The action `id` of item `index` of the collection "rows".
    Velk::DataModel::Objects::IConstAction* ItemAction(int index, const char* id)
    {
        Velk::Runtime::IDynamicObject* holder = host.ui.GetSkinModel().GetObjectsDictionary().GetObject("rows");
        auto* rows = holder ? static_cast<Velk::DataModel::ICollection*>(
                                  holder->GetInterface(Velk::Runtime::ModelInterfaceIds::kCollection))
                            : nullptr;
        Velk::Runtime::IDynamicObject* object =
            rows && rows->GetItem(index) ? rows->GetItem(index)->GetObject(id) : nullptr;
        return object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                            object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                      : nullptr;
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

// The pattern item's fault is named in the skin's log, for the load's one
// report: no item opens a box of its own (many that fail alike opened one
// modal box each).
TEST_F(SkinUICollectionTest, AnItemWithAnErrorIsNamedInTheSkinsLogWithoutABoxOfItsOwn)
{
    std::vector<std::u16string> boxes;
    auto previous = Velk::Platform::Test::SetMessageBoxResponder(
        [&](const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return 1;
        });
    // Only the parse pass sees this error: it is the items' own.
    EXPECT_FALSE(Load("<SKIN><COLLECTION id=\"rows\" count=\"2\"><GROUP object_ids=\"a\"/></COLLECTION></SKIN>"));
    Velk::Platform::Test::SetMessageBoxResponder(previous);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(1, log.CountContaining(1, "Cannot create group, id field is empty.")) << log.Text();
}

// An item's actions outlive the build of the item: what they refuse later is
// reported to the skin's log (the item's build log is gone by then).
TEST_F(SkinUICollectionTest, AnItemsOpenUrlReportsARefusalToTheSkinsLog)
{
    ASSERT_TRUE(Load("<SKIN><COLLECTION id=\"rows\" count=\"2\">"
                     "<FUNCTION_INVOKE_ACTION id=\"$item_id$.open\" function=\"OpenUrl\" arg_url=\"'file:///etc/passwd'\"/>"
                     "<INVISIBLE_ACTION_BUTTON action_id=\"$item_id$.open\" width=\"4\" height=\"4\"/>"
                     "</COLLECTION></SKIN>"));
    EXPECT_EQ(0, log.Count(0));
    Velk::DataModel::Objects::IConstAction* open = ItemAction(1, "open");
    ASSERT_NE(open, nullptr);
    open->Execute();
    EXPECT_TRUE(log.Has(0, "'file:///etc/passwd': refused to open, only http, https and mailto addresses are opened."));
}

// The same for a custom action: a sequence of an item that would start more
// actions than a run may reports so to the skin's log when it runs.
TEST_F(SkinUICollectionTest, AnItemsSequenceReportsItsRefusalToTheSkinsLog)
{
    std::string item = "<PARAM id=\"$item_id$.p\"/>"
                       "<ACTION type=\"Sequence\" id=\"$item_id$.s0\" action_ids=\"$item_id$.p.ResetValue\"/>";
    for (int k = 1; k <= 17; ++k)
        item += "<ACTION type=\"Sequence\" id=\"$item_id$.s" + std::to_string(k) + "\" action_ids=\"$item_id$.s" +
                std::to_string(k - 1) + ";$item_id$.s" + std::to_string(k - 1) + "\"/>";
    item += "<INVISIBLE_ACTION_BUTTON action_id=\"$item_id$.s17\" width=\"4\" height=\"4\"/>";
    ASSERT_TRUE(Load(("<SKIN><COLLECTION id=\"rows\" count=\"2\">" + item + "</COLLECTION></SKIN>").c_str()));
    EXPECT_EQ(0, log.Count(0));
    Velk::DataModel::Objects::IConstAction* fanOut = ItemAction(1, "s17");
    ASSERT_NE(fanOut, nullptr);
    fanOut->Execute();
    EXPECT_EQ(1, log.Count(0));
}

} // namespace
