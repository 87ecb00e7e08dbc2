#include "PersistencyTestSupport.h"

#include "core/serialization/CDataStreamAttribute.h"
#include "datamodel/groups/CObjectsGroup.h"
#include "datamodel/groups/CObjectsGroupContentSerializer.h"

#include <gtest/gtest.h>

using namespace VelkPersistencyTest;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CReadDataStreamAttribute;
using Velk::Serialization::CWriteDataStreamAttribute;

namespace {

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class GroupTest : public ::testing::Test
{
protected:
    GroupTest()
    {
        for (int i = 0; i < 2; ++i) {
            auto& info = params[i].GetWritableInfo();
            info.SetMax(10.0);
            info.SetDefault(1.0);
            params[i].SetValue(5.0 + i);
            objects[i].reset(factory.Create(static_cast<IParam*>(&params[i]), false));
        }
        group.GetBeginCaptureEventProvider().AddListener(&begins);
        group.GetEndCaptureEventProvider().AddListener(&ends);
        group.GetValueChangedEventProvider().AddListener(&changes);
    }
    ~GroupTest() override
    {
        group.Disconnect();
        group.GetBeginCaptureEventProvider().RemoveListener(&begins);
        group.GetEndCaptureEventProvider().RemoveListener(&ends);
        group.GetValueChangedEventProvider().RemoveListener(&changes);
    }

    CModelDynamicObjectFactory factory;
    CCaptureParam params[2];
    std::unique_ptr<Velk::Runtime::CDynamicObject> objects[2];
    CObjectsGroup group;
    CCounter begins, ends, changes;
};

TEST_F(GroupTest, CaptureIsCountedOverMembers)
{
    ASSERT_TRUE(group.AddObject("a", objects[0].get()));
    ASSERT_TRUE(group.AddObject("b", objects[1].get()));
    EXPECT_FALSE(group.AddObject("a", objects[1].get()));
    params[0].BeginCapture();
    params[1].BeginCapture();
    EXPECT_TRUE(group.IsCaptured());
    EXPECT_EQ(begins.count, 1);
    params[0].EndCapture();
    EXPECT_TRUE(group.IsCaptured());
    EXPECT_EQ(ends.count, 0);
    params[1].EndCapture();
    EXPECT_FALSE(group.IsCaptured());
    EXPECT_EQ(ends.count, 1);

    // The group's own capture reaches every member.
    group.BeginCapture();
    EXPECT_TRUE(params[0].IsCaptured() && params[1].IsCaptured());
    EXPECT_EQ(group.GetCaptureCount(), 2);
    group.EndCapture();
    EXPECT_FALSE(params[0].IsCaptured() || params[1].IsCaptured());
    EXPECT_EQ(begins.count, 2);
    EXPECT_EQ(ends.count, 2);

    params[1].SetValue(2.0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(GroupTest, MembersCapturingWhenAddedOrRemovedCount)
{
    params[0].BeginCapture();
    group.AddObject("a", objects[0].get());
    EXPECT_TRUE(group.IsCaptured());
    EXPECT_EQ(begins.count, 1);
    group.RemoveObject("a");
    EXPECT_FALSE(group.IsCaptured());
    EXPECT_EQ(ends.count, 1);
    // Removed members are not heard any more and stay alive.
    params[0].SetValue(3.0);
    EXPECT_EQ(changes.count, 0);
    params[0].EndCapture();

    group.AddObject("a", objects[0].get());
    group.AddObject("b", objects[1].get());
    params[0].BeginCapture();
    params[1].BeginCapture();
    group.Disconnect();
    EXPECT_FALSE(group.IsCaptured());
    EXPECT_EQ(ends.count, 2);
    params[0].EndCapture();
    params[1].EndCapture();
}

TEST_F(GroupTest, DestroyingACapturingGroupEndsItsCapture)
{
    auto temporary = std::make_unique<CObjectsGroup>();
    CCounter end;
    temporary->GetEndCaptureEventProvider().AddListener(&end);
    temporary->AddObject("a", objects[0].get());
    params[0].BeginCapture();
    temporary.reset();
    EXPECT_EQ(end.count, 1);
    // The member no longer calls the group.
    params[0].EndCapture();
    params[0].SetValue(2.0);
}

TEST_F(GroupTest, ValueRoundTripsAndMissingMembersFollowTheSource)
{
    group.AddObject("a", objects[0].get());
    group.AddObject("b", objects[1].get());
    std::unique_ptr<Velk::Runtime::CDynamicObject> object(factory.Create(static_cast<IObjectsGroup*>(&group), false));
    auto* serializer = QueryConst<Velk::Serialization::IValueSerialize>(object.get());
    auto* deserializer = Query<Velk::Serialization::IValueDeSerialize>(object.get());
    ASSERT_TRUE(serializer && deserializer);

    CMemDataObject data;
    CWriteDataStreamAttribute slot(data, "g");
    ASSERT_TRUE(serializer->Serialize(slot));
    params[0].SetValue(9.0);
    params[1].SetValue(9.0);
    EXPECT_TRUE(deserializer->DeSerialize(CReadDataStreamAttribute(data, "g")));
    EXPECT_EQ(params[0].GetValue(), 5.0);
    EXPECT_EQ(params[1].GetValue(), 6.0);

    // An empty nested object: members go to their defaults, still a success.
    CMemDataObject empty;
    empty.WriteObject("g", Velk::Serialization::CMemDataObject());
    EXPECT_TRUE(deserializer->DeSerialize(CReadDataStreamAttribute(empty, "g")));
    EXPECT_EQ(params[0].GetValue(), 1.0);

    // No entry at all in a complete source: the read fails, members reset.
    params[0].SetValue(9.0);
    EXPECT_FALSE(deserializer->DeSerialize(CReadDataStreamAttribute(empty, "missing")));
    EXPECT_EQ(params[0].GetValue(), 1.0);

    // A partial source lacking a member leaves it unchanged.
    params[0].SetValue(9.0);
    params[1].SetValue(6.0);
    CXmlView partial(nullptr, true);
    CWriteDataStreamAttribute partialSlot(partial.View(), "g");
    ASSERT_TRUE(serializer->Serialize(partialSlot));
    params[0].SetValue(4.0);
    params[1].SetValue(4.0);
    // Drop member "a" from the stored group.
    class CDropA : public Velk::Serialization::IDeSerialize
    {
    public:
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
        {
            auto& xml = dynamic_cast<const Velk::Serialization::CXmlBaseDataObject&>(stream);
            return const_cast<Velk::Serialization::CXmlBaseDataObject&>(xml).Remove("a");
        }
    } drop;
    ASSERT_TRUE(partial.View().ReadObject("g", drop));
    EXPECT_TRUE(deserializer->DeSerialize(CReadDataStreamAttribute(partial.View(), "g")));
    EXPECT_EQ(params[0].GetValue(), 4.0);
    EXPECT_EQ(params[1].GetValue(), 6.0);
}

TEST_F(GroupTest, GroupHoldingItselfSavesAndLoadsWithoutEndlessRecursion)
{
    group.AddObject("a", objects[0].get());
    std::unique_ptr<Velk::Runtime::CDynamicObject> object(factory.Create(static_cast<IObjectsGroup*>(&group), false));
    ASSERT_TRUE(group.AddObject("self", object.get()));
    auto* serializer = QueryConst<Velk::Serialization::IValueSerialize>(object.get());
    auto* deserializer = Query<Velk::Serialization::IValueDeSerialize>(object.get());
    ASSERT_TRUE(serializer && deserializer);

    CMemDataObject data;
    CWriteDataStreamAttribute slot(data, "g");
    // The nesting limit refuses the innermost level instead of recursing
    // until the stack runs out.
    serializer->Serialize(slot);
    params[0].SetValue(9.0);
    // A complete source without the entry resets every level down to the limit.
    CMemDataObject empty;
    EXPECT_FALSE(deserializer->DeSerialize(CReadDataStreamAttribute(empty, "g")));
    EXPECT_EQ(params[0].GetValue(), 1.0);

    // Its events and captures come back to it, a bounded number of times.
    const int before = changes.count;
    params[0].SetValue(3.0);
    EXPECT_GT(changes.count, before);
    group.BeginCapture();
    EXPECT_TRUE(params[0].IsCaptured());
    EXPECT_TRUE(group.IsCaptured());
    group.EndCapture();
    EXPECT_FALSE(params[0].IsCaptured());
    group.RemoveObject("self");
    EXPECT_FALSE(group.IsCaptured());
}

} // namespace
