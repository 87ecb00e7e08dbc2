#include "appengine/model/CSkinCaptureLinks.h"
#include "appengine/model/CSkinModel.h"
#include "datamodel/actions/CAction.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinCaptureLinksTest, MissingLinksStayNullAndResolvingStillSucceeds)
{
    Velk::AppEngine::CSkinModel model(nullptr, nullptr);
    Velk::DataModel::Objects::CAction begin;
    ASSERT_TRUE(model.AddAction("gui.BeginCapture", &begin, nullptr, false));
    Velk::AppEngine::CSkinCaptureLinks links;
    EXPECT_TRUE(links.ResolveLinks(model));
    EXPECT_EQ(links.GetBeginCapture(), &begin);
    EXPECT_EQ(links.GetEndCapture(), nullptr);
    EXPECT_EQ(links.GetSkinWidget(), nullptr);
    links.ClearLinks();
    EXPECT_EQ(links.GetBeginCapture(), nullptr);
}

} // namespace
