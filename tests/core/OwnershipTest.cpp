#include "core/ownership/CDeferredDeletions.h"
#include "core/ownership/MTRefCountItem.h"
#include "core/ownership/RefCountItem.h"
#include "core/ownership/RefCountItemPtr.h"
#include "core/ownership/TDestroyAdapter.h"
#include "core/ownership/THolder.h"
#include "core/ownership/TOwnership.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace Velk::Core;

namespace {

struct IProbe
{
    virtual ~IProbe() {}
    virtual int Value() const = 0;
};

// Counts live instances so tests see exactly when holders delete.
struct CProbe : IProbe
{
    static inline int alive = 0;
    explicit CProbe(int v = 0)
        : value(v)
    {
        ++alive;
    }
    ~CProbe() override { --alive; }
    int Value() const override { return value; }
    int value;
};

class OwnershipTest : public ::testing::Test
{
protected:
    void SetUp() override { CProbe::alive = 0; }
    void TearDown() override { EXPECT_EQ(CProbe::alive, 0); }
};

TEST_F(OwnershipTest, OwnershipDeletesOnlyWhatItOwns)
{
    CProbe kept;
    {
        TOwnership<IProbe> referencing(&kept, false);
        EXPECT_FALSE(referencing.IsOwned());
        EXPECT_EQ(referencing.GetVoid(), static_cast<void*>(static_cast<IProbe*>(&kept)));
    }
    EXPECT_EQ(CProbe::alive, 1);
    {
        TOwnership<IProbe> owning(new CProbe(1), true);
        EXPECT_EQ(CProbe::alive, 2);
    }
    EXPECT_EQ(CProbe::alive, 1);
    {
        TOwnership<IProbe> empty(nullptr, true);
    }

    TOwnership<IProbe> holder(&kept, false);
    holder.Reset();
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_TRUE(holder.IsOwned());
    EXPECT_EQ(CProbe::alive, 1);

    holder.Set(new CProbe(2), true);
    holder.Set(new CProbe(3), true); // the owned object it replaces goes
    EXPECT_EQ(CProbe::alive, 2);
    EXPECT_EQ(holder->Value(), 3);

    // Destroyed through the untyped destruction interface.
    IDestroy* generic = new TOwnership<IProbe>(new CProbe(4), true);
    EXPECT_EQ(CProbe::alive, 3);
    delete generic;
    EXPECT_EQ(CProbe::alive, 2);
    holder.Reset();
}

TEST_F(OwnershipTest, DestroyAdapterAndHolder)
{
    IDestroy* adapter = new Velk::CoreUtilities::TDestroyAdapter<IProbe>(new CProbe(5));
    EXPECT_EQ(CProbe::alive, 1);
    delete adapter;
    EXPECT_EQ(CProbe::alive, 0);
    delete new Velk::CoreUtilities::TDestroyAdapter<IProbe>(nullptr);

    struct CUser : THolder<CProbe, 0>, THolder<CProbe, 1>
    {
        CUser()
            : THolder<CProbe, 0>(1)
            , THolder<CProbe, 1>(2)
        {
        }
    } user;
    EXPECT_EQ((user.THolder<CProbe, 1>::GetHeld().value), 2);
}

TEST_F(OwnershipTest, ItemLivesUntilItsLastReference)
{
    using Item = MTRefCountItem<const IProbe&, OwnedPtr<const IProbe>>;
    IRefCountItem<const IProbe&>* item = new Item(new CProbe(7));
    EXPECT_EQ(item->GetRefCount(), 1);
    {
        RefCountItemPtr<const IProbe&> a(item);
        RefCountItemPtr<const IProbe&> b = a;
        EXPECT_EQ(item->GetRefCount(), 3);
        item->Release(); // the creator lets go
        EXPECT_EQ(CProbe::alive, 1);
        EXPECT_EQ(b->GetItem().Value(), 7);

        a = a; // self-assignment keeps the count
        a = item;
        EXPECT_EQ(item->GetRefCount(), 2);
        a.Reset();
        EXPECT_EQ(CProbe::alive, 1);
    }
    EXPECT_EQ(CProbe::alive, 0);
}

TEST_F(OwnershipTest, PointerItemAndAssignmentReleasesPrevious)
{
    auto* first = new RefCountItem<IProbe*, OwnedPtr<IProbe>>(new CProbe(1));
    auto* second = new RefCountItem<IProbe*, OwnedPtr<IProbe>>(new CProbe(2));
    RefCountItemPtr<IProbe*> p;
    p.Attach(first); // takes over the creator's reference
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(p->GetItem()->Value(), 1);
    p = second;
    EXPECT_EQ(CProbe::alive, 1); // first went with its only reference
    second->Release();
    EXPECT_EQ(second->GetRefCount(), 1);
}

TEST(RefCountItemText, HoldsItsOwnCopy)
{
    char source[] = "hello";
    auto* item = new MTRefCountItem<const char*, CCharString>(source);
    source[0] = 'J';
    EXPECT_STREQ(item->GetItem(), "hello");
    item->Release();

    auto* empty = new RefCountItem<const char*, CCharString>(nullptr);
    EXPECT_STREQ(empty->GetItem(), "");
    empty->Release();
}

TEST(RefCountItemThreads, ConcurrentReferencesNeverLoseAnUpdate)
{
    auto* item = new MTRefCountItem<const char*, CCharString>("shared");
    constexpr int kRounds = 20000;
    auto work = [item] {
        for (int i = 0; i < kRounds; ++i) {
            RefCountItemPtr<const char*> p(item);
            RefCountItemPtr<const char*> q = p;
            q.Reset();
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_STREQ(item->GetItem(), "shared");
    EXPECT_EQ(item->Release(), 0);
}

TEST(RefCountItemThreads, LastReleaseOnAnotherThreadDestroys)
{
    CProbe::alive = 0;
    auto* item = new MTRefCountItem<IProbe*, OwnedPtr<IProbe>>(new CProbe(1));
    RefCountItemPtr<IProbe*> a(item), b(item);
    item->Release();
    std::thread t([p = std::move(a)]() mutable { p.Reset(); });
    t.join();
    EXPECT_EQ(CProbe::alive, 1);
    b.Reset();
    EXPECT_EQ(CProbe::alive, 0);
}

} // namespace

namespace {
struct CCounted : CDeferredDeletable
{
    static inline std::atomic<int> alive {0};
    CCounted() { ++alive; }
    ~CCounted() override { --alive; }
};
} // namespace

TEST(DeferredDeletions, ThreadsPushWhileAnotherDeletes)
{
    // Four threads defer the last references of their items to one list while
    // the main thread keeps deleting: every item is deleted once, never on a
    // deferring thread, and nothing is lost between two passes.
    CDeferredDeletions list;
    constexpr int kThreads = 4, kItems = 5000;
    std::atomic<int> running {kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            CDeferredDeletions::CThreadScope scope(list);
            EXPECT_EQ(CDeferredDeletions::GetThreadList(), &list);
            for (int i = 0; i < kItems; ++i)
                CDeferredDeletions::Delete(new CCounted);
            --running;
        });
    }
    int deleted = 0;
    while (running > 0)
        deleted += list.DeleteAll();
    for (auto& t : threads)
        t.join();
    deleted += list.DeleteAll();
    EXPECT_EQ(deleted, kThreads * kItems);
    EXPECT_EQ(CCounted::alive, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(CDeferredDeletions::GetThreadList(), nullptr) << "the scope ended with its thread";

    // An item's last reference inside a scope waits for the list.
    auto* item = new MTRefCountItem<const char*, CCharString>("x");
    {
        CDeferredDeletions::CThreadScope scope(list);
        item->Release();
    }
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.DeleteAll(), 1);
}
