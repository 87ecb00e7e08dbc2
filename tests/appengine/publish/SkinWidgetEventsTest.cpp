#include "appengine/factory/ModelLookups.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

using namespace SkinUITest;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IParam;

namespace {

class SkinWidgetEventsTest : public ::testing::Test, public SLoaderFixture
{
protected:
    template <class T>
    T* Find(const char* id)
    {
        return Velk::AppEngine::FindTypedObject<T>(host.ui.GetSkinModel().GetObjectsDictionary(), id, false);
    }
};

TEST_F(SkinWidgetEventsTest, TheRootElementPublishesWhatTheSkinRefersTo)
{
    host.GiveLightWidget(200, 100);
    // What the root publishes does not depend on how its layout cell fares:
    // the load's result is left to the loader's tests.
    Load("<SKIN id=\"s\" opacity=\"50%\" handled_keys=\"Enter;a\" width=\"200\" height=\"100\">"
         "<PARAM id=\"o\" min=\"0\" max=\"1\"/>"
         "<PARAM id=\"k\" min=\"0\" max=\"38\"/>"
         "<PARAM_LINK from=\"s.opacity\" to=\"o\"/>"
         "<PARAM_LINK from=\"s.key_pressed.key\" to=\"k\"/>"
         "<PARAM_LINK from=\"s.mouse_position.y\" to=\"k\" enabled=\"false\"/>"
         "</SKIN>");
    IParam* opacity = Find<IParam>("s.opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_DOUBLE_EQ(opacity->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(Find<IParam>("o")->GetValue(), 0.5);
    IConstParam* key = Find<IConstParam>("s.key_pressed.key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetValue(), 38.0);
    EXPECT_NE(Find<Velk::Core::IEventProvider>("s.key_pressed"), nullptr);
    EXPECT_NE(Find<IConstParam>("s.mouse_position.y"), nullptr);
    // Nothing the skin does not name.
    EXPECT_EQ(Find<IConstParam>("s.mouse_position.x"), nullptr);
    EXPECT_EQ(Find<IConstParam>("s.mouse_down"), nullptr);
    EXPECT_EQ(Find<Velk::Core::IEventProvider>("s.key_released"), nullptr);

    // Writing the opacity reaches the widget and the link.
    opacity->SetValue(0.25);
    EXPECT_DOUBLE_EQ(Find<IParam>("o")->GetValue(), 0.25);

    // Unloading stops the publishers first (ASan checks the order).
    host.ui.Clear();
    EXPECT_EQ(Find<IConstParam>("s.key_pressed.key"), nullptr);
}

} // namespace
