#include "datamodel/values/CProductInfo.h"

#include "core/events/ICommand.h"

#include <gtest/gtest.h>

using Velk::DataModel::Objects::CProductInfo;

namespace {

class CCount : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(ProductInfoObjectTest, BuiltFromValues)
{
    CProductInfo info("Maker", "Display", "1.2.3", nullptr, "A comment");
    EXPECT_STREQ(info.GetMakerName(), "Maker");
    EXPECT_STREQ(info.GetName(), "Display");
    EXPECT_STREQ(info.GetShortName(), "Display");
    EXPECT_STREQ(info.GetVersion(), "1.2.3");
    EXPECT_EQ(info.GetNotice(), nullptr);
    EXPECT_STREQ(info.GetComment(), "A comment");
    EXPECT_EQ(info.GetMetaDataFactory(), nullptr);
}

TEST(ProductInfoObjectTest, CopyTakesEveryFieldAndNotifies)
{
    CProductInfo source("Maker", "Display", nullptr, nullptr, "c");
    CProductInfo target("Other", "Old", "9", "(c) old", "x");
    CCount changes;
    target.GetEventProvider()->AddListener(&changes);
    target.CopyFrom(source);
    EXPECT_STREQ(target.GetMakerName(), "Maker");
    EXPECT_STREQ(target.GetName(), "Display");
    // An empty short name copies as the other's display name.
    EXPECT_STREQ(target.GetShortName(), "Display");
    EXPECT_EQ(target.GetVersion(), nullptr);
    EXPECT_EQ(target.GetNotice(), nullptr);
    EXPECT_STREQ(target.GetComment(), "c");
    EXPECT_GE(changes.count, 5);

    // A copy with null version and notice still notifies.
    const int before = changes.count;
    target.CopyFrom(source);
    EXPECT_GT(changes.count, before);
    target.GetEventProvider()->RemoveListener(&changes);

    CProductInfo constructed(static_cast<const Velk::DataModel::Objects::IConstProductInfo&>(source));
    EXPECT_STREQ(constructed.GetShortName(), "Display");
    source.SetName("Renamed");
    EXPECT_STREQ(constructed.GetShortName(), "Display");
    target.CopyFrom(target);
    EXPECT_STREQ(target.GetMakerName(), "Maker");
}

} // namespace
