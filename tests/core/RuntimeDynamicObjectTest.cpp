#include "core/runtime/CDynamicObject.h"

#include <gtest/gtest.h>

namespace {

using Velk::Core::TOwnership;
using Velk::Runtime::CDynamicObject;
using Velk::Runtime::IDynamicObject;
using Velk::Runtime::QueryConstInterface;
using Velk::Runtime::QueryInterface;

// Counts live instances so the tests can see what was deleted.
struct CTracked
{
    static constexpr const char* InterfaceId = "{3F2A1B0C-4D5e-6F70-8a9B-0C1d2E3f4A5B}";
    explicit CTracked(int* alive) : m_alive(alive) { ++*m_alive; }
    virtual ~CTracked() { --*m_alive; }
    int* m_alive;
};

constexpr const char* kOtherId = "{3F2A1B0D-4D5e-6F70-8a9B-0C1d2E3f4A5B}";

TEST(RuntimeDynamicObject, AnswersMembersByExactId)
{
    int alive = 0;
    CTracked member(&alive);
    CDynamicObject object;
    ASSERT_TRUE(object.AddInterface<CTracked>(&member, false));

    EXPECT_EQ(object.GetInterface(CTracked::InterfaceId), &member);
    EXPECT_EQ(object.GetConstInterface(CTracked::InterfaceId), &member);
    EXPECT_EQ(QueryInterface<CTracked>(&object), &member);
    EXPECT_EQ(QueryConstInterface<CTracked>(static_cast<const IDynamicObject*>(&object)), &member);

    EXPECT_EQ(object.GetInterface("{3f2a1b0c-4d5e-6f70-8a9b-0c1d2e3f4a5b}"), nullptr);
    EXPECT_EQ(object.GetInterface(kOtherId), nullptr);
    EXPECT_EQ(object.GetInterface(nullptr), nullptr);
    EXPECT_EQ(object.GetConstInterface(nullptr), nullptr);
}

TEST(RuntimeDynamicObject, FirstMemberOfAnIdStaysAndRefusedOwnedOnesAreDeleted)
{
    int alive = 0;
    CTracked* first = new CTracked(&alive);
    CTracked* second = new CTracked(&alive);
    CTracked kept(&alive);
    {
        CDynamicObject object(8);
        EXPECT_TRUE(object.AddMember(new TOwnership<CTracked>(first, true), CTracked::InterfaceId));
        EXPECT_FALSE(object.AddMember(new TOwnership<CTracked>(second, true), CTracked::InterfaceId));
        EXPECT_EQ(alive, 2); // second is gone
        EXPECT_EQ(object.GetInterface(CTracked::InterfaceId), first);

        // Refused unowned members survive; empty and null ids are refused.
        EXPECT_FALSE(object.AddMember(new TOwnership<CTracked>(&kept, false), CTracked::InterfaceId));
        EXPECT_FALSE(object.AddMember(new TOwnership<CTracked>(new CTracked(&alive), true), ""));
        EXPECT_FALSE(object.AddMember(new TOwnership<CTracked>(new CTracked(&alive), true), nullptr));
        EXPECT_FALSE(object.AddMember(nullptr, kOtherId));
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(object.GetMemberCount(), 1);
    }
    EXPECT_EQ(alive, 1); // first was owned, kept was not
}

TEST(RuntimeDynamicObject, ReadOnlyMembersAreOwnedAlike)
{
    int alive = 0;
    {
        CDynamicObject object;
        const CTracked* member = new CTracked(&alive);
        ASSERT_TRUE(object.AddConstInterface<CTracked>(member, true));
        EXPECT_EQ(QueryConstInterface<CTracked>(static_cast<const IDynamicObject*>(&object)), member);
    }
    EXPECT_EQ(alive, 0);
}

TEST(RuntimeDynamicObject, DestructionDeletesOnlyOwnedMembers)
{
    int alive = 0;
    CTracked unowned(&alive);
    {
        CDynamicObject object;
        ASSERT_TRUE(object.AddMember(new TOwnership<CTracked>(new CTracked(&alive), true), CTracked::InterfaceId));
        ASSERT_TRUE(object.AddMember(new TOwnership<CTracked>(&unowned, false), kOtherId));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 1);
}

} // namespace
