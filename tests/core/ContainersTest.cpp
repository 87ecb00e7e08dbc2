#include "core/containers/TConstVectorMapper.h"
#include "core/containers/TDynamicCollection.h"
#include "core/containers/TPointersValueVector.h"
#include "core/containers/TStdConstValueIterator.h"
#include "core/containers/ValueVector.h"
#include "core/ownership/MTRefCountItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Velk::Containers;
using Velk::Core::CCharString;
using Velk::Core::IRefCountItem;
using Velk::Core::MTRefCountItem;
using Velk::Core::RefCountItemPtr;

namespace {

struct IShape
{
    virtual ~IShape() {}
    virtual int Id() const = 0;
};

struct CShape : IShape
{
    int id = 0;
    int Id() const override { return id; }
};

TEST(ValueVector, TextHoldersKeepTheirOwnCopy)
{
    ValueVector<const char*, CCharString> names(2);
    char* text = new char[6];
    std::strcpy(text, "alpha");
    names.SetValue(0, text);
    delete[] text;
    EXPECT_STREQ(names.GetValue(0), "alpha");
    EXPECT_STREQ(names.GetValue(1), ""); // never null
    names.SetValue(0, nullptr);
    EXPECT_STREQ(names.GetValue(0), "");

    names.SetValue(1, "beta");
    ValueVector<const char*, CCharString> copy(names);
    names.SetValue(1, "gamma");
    EXPECT_STREQ(copy.GetValue(1), "beta");

    names.SetCount(0);
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(names.GetStorage().data, nullptr);
}

TEST(ValueVector, PointerHoldersStoreTheCallersPointer)
{
    const char* stored = "not copied";
    ValueVector<const char*, const char*> pointers(1);
    pointers.SetValue(0, stored);
    EXPECT_EQ(pointers.GetValue(0), stored);
}

TEST(ValueVector, CountedHoldersReferenceTheirItems)
{
    using Item = MTRefCountItem<const char*, CCharString>;
    using Text = IRefCountItem<const char*>;
    auto* a = new Item("a");
    auto* b = new Item("b");
    {
        ValueVector<Text&, RefCountItemPtr<const char*>> items(2);
        items.SetValue(0, *a);
        EXPECT_EQ(a->GetRefCount(), 2);
        items.SetValue(0, *a); // the same item again: unchanged overall
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_STREQ(items.GetValue(0).GetItem(), "a");

        items.SetValue(0, *b); // replacing releases the first once
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 2);

        items.SetValue(1, *a);
        ValueVector<Text&, RefCountItemPtr<const char*>> copy(items);
        EXPECT_EQ(a->GetRefCount(), 3);

        // A shrink lets go of the dropped elements at once.
        items.SetCount(1);
        EXPECT_EQ(a->GetRefCount(), 2);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    a->Release();
    b->Release();

    ValueVector<Text*, RefCountItemPtr<const char*>> nullable(1);
    EXPECT_EQ(nullable.GetValue(0), nullptr);
}

TEST(TConstVectorMapper, MapsItemsOfSeveralVectors)
{
    Velk::CoreUtilities::TDynamicCollection<CShape, IShape> a, b;
    a.GetStorage().SetSize(3, false);
    b.GetStorage().SetSize(1, false);
    for (int i = 0; i < 3; ++i)
        a.GetStorage().data[i].id = 10 + i;
    b.GetStorage().data[0].id = 20;

    TConstVectorMapper<IShape> mapper;
    EXPECT_EQ(mapper.GetTable().GetGrowth(), 1);
    mapper.AddMapping(&a, 2);
    mapper.AddMapping(&b, 0);
    ASSERT_EQ(mapper.GetCount(), 2);
    EXPECT_EQ(mapper.GetAt(0)->Id(), 12);
    EXPECT_EQ(mapper.GetAt(1)->Id(), 20);

    TConstVectorMapper<IShape> copy(mapper);
    EXPECT_EQ(copy.GetTable().GetCapacity(), 2);
    EXPECT_EQ(copy.GetAt(0), a.GetAt(2));
}

TEST(TDynamicCollection, OffersMutableViewAndCopies)
{
    Velk::CoreUtilities::TDynamicCollection<CShape, IShape, IVector<IShape>> shapes;
    EXPECT_EQ(shapes.GetCount(), 0);
    EXPECT_EQ(shapes.GetAt(0), nullptr); // no buffer yet
    shapes.GetStorage().SetSize(2, false);
    shapes.GetStorage().data[1].id = 5;

    IVector<IShape>& asVector = shapes;
    EXPECT_EQ(asVector.GetAt(1)->Id(), 5);
    const IConstVector<IShape>& asConst = shapes;
    EXPECT_EQ(asConst.GetCount(), 2);

    auto copy = shapes;
    shapes.GetStorage().data[1].id = 6;
    EXPECT_EQ(copy.GetAt(1)->Id(), 5);
}

TEST(TPointersValueVector, HandsOutReferencesWithoutOwning)
{
    CShape s1, s2;
    s1.id = 1;
    s2.id = 2;
    TPointersValueVector<IShape> pointers(2);
    pointers.SetPointer(0, &s2);
    pointers.SetPointer(1, &s1);
    const IConstValueVector<const IShape&>& view = pointers;
    EXPECT_EQ(view.GetValue(0).Id(), 2);
    EXPECT_EQ(view.GetValue(1).Id(), 1);
}

TEST(TStdConstValueIterator, IteratesNamesAndRestarts)
{
    std::map<CCharString, int> entries {{"b", 2}, {"a", 1}};
    TStdConstValueIterator<std::map<CCharString, int>> it(entries);
    std::vector<std::string> seen;
    for (it.Start(); !it.IsDone(); it.Next())
        seen.push_back(it.GetValue());
    EXPECT_EQ(seen, (std::vector<std::string> {"a", "b"}));

    it.Start();
    it.Stop();
    EXPECT_TRUE(it.IsDone());
    it.Start();
    EXPECT_STREQ(it.GetValue(), "a");

    std::vector<std::string> none;
    TStdConstValueIterator<std::vector<std::string>> empty(none);
    empty.Start();
    EXPECT_TRUE(empty.IsDone());
}

} // namespace
