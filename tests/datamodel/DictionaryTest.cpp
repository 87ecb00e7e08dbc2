#include "core/runtime/CDynamicObject.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Velk::Runtime::CDynamicObject;
using Velk::Runtime::CDynamicObjectsDictionary;
using Velk::Runtime::IConstDynamicObjectsDictionary;
using Velk::Runtime::IDynamicObject;
using Entry = IConstDynamicObjectsDictionary::Entry;

struct CTrackedObject : CDynamicObject
{
    explicit CTrackedObject(int& alive) : m_alive(alive) { ++m_alive; }
    ~CTrackedObject() override { --m_alive; }
    int& m_alive;
};

// Records each event; the object is read during the call to prove it alive.
struct CRecorder : Velk::Core::TIArgNotify<const Entry&>
{
    void Notify(const Entry& entry) override
    {
        names.emplace_back(entry.name);
        objects.push_back(entry.object);
        aliveAtCall.push_back(alive ? *alive : -1);
        if (entry.object)
            entry.object->GetInterface("{00000000-0000-0000-0000-000000000000}");
    }
    std::vector<std::string> names;
    std::vector<IDynamicObject*> objects;
    std::vector<int> aliveAtCall;
    const int* alive = nullptr;
};

class DynamicObjectsDictionary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        added.alive = &alive;
        removed.alive = &alive;
        dictionary = std::make_unique<CDynamicObjectsDictionary>();
        dictionary->GetAddedEventProvider()->AddListener(&added);
        dictionary->GetRemovedEventProvider()->AddListener(&removed);
    }

    int alive = 0;
    CRecorder added;
    CRecorder removed;
    std::unique_ptr<CDynamicObjectsDictionary> dictionary;
};

TEST_F(DynamicObjectsDictionary, ReportsAddedEntriesAndRefusesDuplicates)
{
    auto* first = new CTrackedObject(alive);
    ASSERT_TRUE(dictionary->AddObject("gain", first, true));
    ASSERT_EQ(added.names, std::vector<std::string>{"gain"});
    EXPECT_EQ(added.objects[0], first);
    EXPECT_EQ(dictionary->GetObject("gain"), first);

    EXPECT_FALSE(dictionary->AddObject("gain", new CTrackedObject(alive), true));
    EXPECT_EQ(alive, 1); // the refused owned object is gone
    EXPECT_EQ(dictionary->GetObject("gain"), first);
    EXPECT_EQ(added.names.size(), 1u);

    // Adding the stored object again under its own name keeps it alive.
    EXPECT_FALSE(dictionary->AddObject("gain", first, true));
    EXPECT_EQ(alive, 1);

    EXPECT_FALSE(dictionary->AddObject("", new CTrackedObject(alive), true));
    EXPECT_FALSE(dictionary->AddObject(nullptr, new CTrackedObject(alive), true));
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(dictionary->GetObject("Gain"), nullptr);
    EXPECT_EQ(dictionary->GetObject(nullptr), nullptr);
    EXPECT_TRUE(removed.names.empty());
}

TEST_F(DynamicObjectsDictionary, RemovalIsReportedBeforeTheObjectGoes)
{
    CTrackedObject kept(alive);
    ASSERT_TRUE(dictionary->AddObject("owned", new CTrackedObject(alive), true));
    ASSERT_TRUE(dictionary->AddObject("kept", &kept, false));
    EXPECT_EQ(alive, 2);

    dictionary->RemoveObject("owned");
    ASSERT_EQ(removed.names, std::vector<std::string>{"owned"});
    EXPECT_EQ(removed.aliveAtCall[0], 2);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(dictionary->GetObject("owned"), nullptr);

    dictionary->RemoveObject("kept");
    EXPECT_EQ(alive, 1); // only referenced
    dictionary->RemoveObject("kept");
    dictionary->RemoveObject(nullptr);
    EXPECT_EQ(removed.names.size(), 2u);
    EXPECT_EQ(dictionary->GetCount(), 0);
}

TEST_F(DynamicObjectsDictionary, DetachHandsTheObjectBack)
{
    auto* object = new CTrackedObject(alive);
    ASSERT_TRUE(dictionary->AddObject("curve", object, true));
    bool wasOwned = false;
    std::unique_ptr<IDynamicObject> detached(dictionary->DetachObject("curve", wasOwned));
    EXPECT_EQ(detached.get(), object);
    EXPECT_TRUE(wasOwned);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(removed.names, std::vector<std::string>{"curve"});

    dictionary->RemoveObject("curve");
    EXPECT_EQ(removed.names.size(), 1u);
    bool untouched = true;
    EXPECT_EQ(dictionary->DetachObject("curve", untouched), nullptr);
    EXPECT_TRUE(untouched);
}

TEST_F(DynamicObjectsDictionary, DestructionAndClearReportEveryEntry)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(dictionary->AddObject(name, new CTrackedObject(alive), true));
    dictionary.reset();
    EXPECT_EQ(std::set<std::string>(removed.names.begin(), removed.names.end()),
              (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(removed.names.size(), 3u);
    EXPECT_EQ(alive, 0);

    CDynamicObjectsDictionary other;
    other.GetRemovedEventProvider()->AddListener(&removed);
    ASSERT_TRUE(other.AddObject("x", new CTrackedObject(alive), true));
    other.Clear();
    EXPECT_EQ(removed.names.back(), "x");
    EXPECT_EQ(removed.aliveAtCall.back(), 1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(other.GetCount(), 0);
}

// A removed-entry listener that removes another entry while it is told.
struct CRemoveOther : Velk::Core::TIArgNotify<const Entry&>
{
    void Notify(const Entry& entry) override
    {
        if (std::string(entry.name) == "first")
            dictionary->RemoveObject("second");
    }
    CDynamicObjectsDictionary* dictionary = nullptr;
};

TEST_F(DynamicObjectsDictionary, ListenersMayChangeTheDictionary)
{
    CRemoveOther remover;
    remover.dictionary = dictionary.get();
    dictionary->GetRemovedEventProvider()->AddListener(&remover);
    ASSERT_TRUE(dictionary->AddObject("first", new CTrackedObject(alive), true));
    ASSERT_TRUE(dictionary->AddObject("second", new CTrackedObject(alive), true));
    dictionary->RemoveObject("first");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(dictionary->GetCount(), 0);

    ASSERT_TRUE(dictionary->AddObject("first", new CTrackedObject(alive), true));
    ASSERT_TRUE(dictionary->AddObject("second", new CTrackedObject(alive), true));
    dictionary->Clear();
    EXPECT_EQ(alive, 0);
    Velk::Core::TIArgNotify<const Entry&>* listener = &remover;
    dictionary->GetRemovedEventProvider()->RemoveListener(listener, false);
    EXPECT_EQ(listener, &remover);
}

TEST_F(DynamicObjectsDictionary, IteratorsWalkEveryEntry)
{
    std::unique_ptr<Velk::Containers::IIterator<IDynamicObject>> empty(dictionary->GetObjects());
    EXPECT_TRUE(empty->IsDone());
    empty->Start();
    EXPECT_TRUE(empty->IsDone());

    std::set<IDynamicObject*> objects;
    for (const char* name : {"a", "b", "c"}) {
        auto* object = new CTrackedObject(alive);
        objects.insert(object);
        ASSERT_TRUE(dictionary->AddObject(name, object, true));
    }

    std::set<IDynamicObject*> seen;
    std::unique_ptr<Velk::Containers::IIterator<IDynamicObject>> it(dictionary->GetObjects());
    for (it->Start(); !it->IsDone(); it->Next())
        seen.insert(it->GetValue());
    EXPECT_EQ(seen, objects);

    std::set<const IDynamicObject*> seenConst;
    std::unique_ptr<Velk::Containers::IConstIterator<IDynamicObject>> cit(dictionary->GetConstObjects());
    for (cit->Start(); !cit->IsDone(); cit->Next())
        seenConst.insert(cit->GetValue());
    EXPECT_EQ(seenConst.size(), 3u);

    std::set<std::string> names;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> nit(dictionary->GetNames());
    for (nit->Start(); !nit->IsDone(); nit->Next())
        names.insert(nit->GetValue());
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));

    // Stop ends a walk early; Start restarts it.
    it->Start();
    it->Stop();
    EXPECT_TRUE(it->IsDone());
    it->Start();
    EXPECT_FALSE(it->IsDone());
}

} // namespace

// During Clear, as during RemoveObject, a reported entry is still found by name.
struct CLookUpOnRemove : Velk::Core::TIArgNotify<const Entry&>
{
    void Notify(const Entry& entry) override { found.push_back(dictionary->GetObject(entry.name) == entry.object); }
    CDynamicObjectsDictionary* dictionary = nullptr;
    std::vector<bool> found;
};

TEST_F(DynamicObjectsDictionary, ClearReportsEntriesWhileTheyAreInPlace)
{
    CLookUpOnRemove lookUp;
    lookUp.dictionary = dictionary.get();
    dictionary->GetRemovedEventProvider()->AddListener(&lookUp);
    ASSERT_TRUE(dictionary->AddObject("a", new CTrackedObject(alive), true));
    ASSERT_TRUE(dictionary->AddObject("b", new CTrackedObject(alive), true));
    dictionary->Clear();
    EXPECT_EQ(lookUp.found, (std::vector<bool>{true, true}));
    EXPECT_EQ(alive, 0);
    Velk::Core::TIArgNotify<const Entry&>* listener = &lookUp;
    dictionary->GetRemovedEventProvider()->RemoveListener(listener, false);
}
