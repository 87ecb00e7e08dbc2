#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "core/attributes/INamedAttributes.h"
#include "core/events/INotify.h"
#include "core/serialization/CIncrementalHistoryManager.h"
#include "core/serialization/CIncrementalMemDataObject.h"
#include "core/serialization/CMemDataObject.h"
#include "tests/core/SerializationTestSupport.h"

using namespace Velk::Serialization;
using namespace SerializationTest;

namespace {

// Three values and a nested pair; remembers which names it read and whether it read
// while the history was restoring.
struct CTarget : public ISerializable
{
    int a = 0, b = 0, c = 0;
    CMidi midi;
    mutable std::set<std::string> read;
    const IHistoryManager* history = nullptr;
    bool sawRestoring = false;
    bool sawUndoContext = false;

    bool SerializeTo(IWriteDataStream& s) const override
    {
        const auto* ctx = s.GetContext();
        const_cast<CTarget*>(this)->sawUndoContext =
            ctx && ctx->GetValue("ApplicativeContext") && std::string(ctx->GetValue("ApplicativeContext")) == "Undo";
        return s.WriteInt("a", a) && s.WriteInt("b", b) && s.WriteInt("c", c) && s.WriteObject("midi", midi);
    }
    bool DeSerializeFrom(const IReadDataStream& s) override
    {
        read.clear();
        if (history)
            sawRestoring = history->IsRestoring();
        for (auto [name, slot] : {std::pair<const char*, int*>{"a", &a}, {"b", &b}, {"c", &c}}) {
            if (s.ReadInt(name, *slot))
                read.insert(name);
        }
        if (s.ReadObject("midi", midi))
            read.insert("midi");
        return true;
    }
};

struct CCounter : public Velk::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

} // namespace

TEST(SerializationIncremental, SharingAndUnchanged)
{
    CIncrementalMemDataObject base(nullptr, false, nullptr);
    CTarget t;
    t.a = 1;
    t.b = 2;
    t.c = 3;
    t.SerializeTo(base);
    EXPECT_FALSE(base.IsUnchanged()); // no base

    CIncrementalMemDataObject same(&base, false, nullptr);
    t.SerializeTo(same);
    EXPECT_TRUE(same.IsUnchanged());
    for (const char* n : {"a", "b", "c", "midi"})
        EXPECT_EQ(same.FindEntry(n), base.FindEntry(n)) << n;

    t.b = 20;
    CIncrementalMemDataObject changed(&base, false, nullptr);
    t.SerializeTo(changed);
    EXPECT_FALSE(changed.IsUnchanged());
    EXPECT_NE(changed.FindEntry("b"), base.FindEntry("b"));
    EXPECT_EQ(changed.FindEntry("a"), base.FindEntry("a"));
    EXPECT_EQ(changed.FindEntry("midi"), base.FindEntry("midi"));
    int v = 0;
    EXPECT_TRUE(changed.ReadInt("b", v));
    EXPECT_EQ(v, 20);

    // A value dropped since the base is a change too.
    CIncrementalMemDataObject fewer(&base, false, nullptr);
    fewer.WriteInt("a", 1);
    EXPECT_FALSE(fewer.IsUnchanged());

    CIncrementalMemDataObject lone(nullptr, false, nullptr);
    EXPECT_FALSE(lone.IsUnchanged());

    // A write under an empty name matches nothing in the base: a change.
    const CTarget nested;
    const std::function<void(CIncrementalMemDataObject&)> emptyNameWrites[] = {
        [](CIncrementalMemDataObject& o) { EXPECT_TRUE(o.WriteInt("", 1)); },
        [](CIncrementalMemDataObject& o) { EXPECT_TRUE(o.WriteString(nullptr, "x")); },
        [&](CIncrementalMemDataObject& o) { EXPECT_TRUE(o.WriteObject("", nested)); },
    };
    for (const auto& write : emptyNameWrites) {
        CIncrementalMemDataObject snapshot(&base, false, nullptr);
        t.b = 2;
        t.SerializeTo(snapshot);
        ASSERT_TRUE(snapshot.IsUnchanged());
        write(snapshot);
        EXPECT_FALSE(snapshot.IsUnchanged());
    }
}

TEST(SerializationIncremental, TypesAndNaNCountAsChanges)
{
    CIncrementalMemDataObject base(nullptr, false, nullptr);
    base.WriteDouble("x", 0.5);
    base.WriteFloat("n", std::nanf(""));
    base.WriteString("s", "t");
    CIncrementalMemDataObject next(&base, false, nullptr);
    next.WriteFloat("x", 0.5f);
    EXPECT_NE(next.FindEntry("x"), base.FindEntry("x"));
    next.WriteFloat("n", std::nanf(""));
    EXPECT_NE(next.FindEntry("n"), base.FindEntry("n"));
    next.WriteString("s", "t");
    EXPECT_EQ(next.FindEntry("s"), base.FindEntry("s"));
    EXPECT_TRUE(next.WriteInt("", 1));
    EXPECT_FALSE(next.Has(""));
    double d = 0;
    EXPECT_FALSE(next.ReadDouble("x", d));
}

TEST(SerializationIncremental, Differences)
{
    CTarget t;
    t.a = 1;
    t.b = 2;
    t.c = 3;
    CIncrementalMemDataObject base(nullptr, false, nullptr);
    t.SerializeTo(base);

    t.b = 5;
    CIncrementalMemDataObject one(&base, false, nullptr);
    t.SerializeTo(one);
    CIncrementalMemDataObject diff(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::MakeDifference(base, one, diff));
    EXPECT_TRUE(diff.IsIncremental());
    EXPECT_EQ(diff.GetCount(), 1u);
    EXPECT_TRUE(diff.Has("b"));

    t.a = 7;
    t.c = 9;
    t.midi.channel = 3;
    CIncrementalMemDataObject all(&one, false, nullptr);
    t.SerializeTo(all);
    CIncrementalMemDataObject diff2(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::MakeDifference(one, all, diff2));
    EXPECT_EQ(diff2.GetCount(), 3u); // a, c and midi; b was shared
    CTarget reader;
    reader.b = 42;
    reader.DeSerializeFrom(diff2);
    EXPECT_EQ(reader.read, (std::set<std::string>{"a", "c", "midi"}));
    EXPECT_EQ(reader.b, 42);
    EXPECT_EQ(reader.midi.channel, 3);

    t.a = 8;
    t.b = 8;
    t.c = 8;
    CIncrementalMemDataObject three(&base, false, nullptr);
    t.midi.channel = 4;
    t.midi.enabled = true; // every nested value changes too
    t.SerializeTo(three);
    CIncrementalMemDataObject diff3(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::MakeDifference(base, three, diff3));
    EXPECT_FALSE(diff3.IsIncremental());
    EXPECT_EQ(diff3.GetCount(), 4u);

    CIncrementalMemDataObject stranger(nullptr, false, nullptr);
    CIncrementalMemDataObject out(nullptr);
    EXPECT_FALSE(CIncrementalMemDataObject::MakeDifference(one, stranger, out));
    EXPECT_FALSE(CIncrementalMemDataObject::MakeDifference(one, three, out));
}

TEST(SerializationIncremental, SharedValuesOutliveTheirBase)
{
    auto* base = new CIncrementalMemDataObject(nullptr, false, nullptr);
    base->WriteString("s", "kept");
    CIncrementalMemDataObject next(base, false, nullptr);
    next.WriteString("s", "kept");
    EXPECT_EQ(next.FindEntry("s")->GetRefCount(), 2);
    delete base;
    next.SetBase(nullptr);
    EXPECT_EQ(ReadText(next, "s"), "kept");
}

TEST(SerializationUndo, SaveUndoRedo)
{
    CTarget t;
    CIncrementalHistoryManager h(&t);
    t.history = &h;
    CCounter undoEvents, redoEvents, historyEvents;
    h.GetUndoEventProvider()->AddListener(&undoEvents);
    h.GetRedoEventProvider()->AddListener(&redoEvents);
    h.GetHistoryEventProvider()->AddListener(&historyEvents);

    h.SaveState();
    EXPECT_TRUE(t.sawUndoContext);
    h.SaveState(); // nothing changed
    EXPECT_EQ(h.GetSnapshotCount(), 1);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(historyEvents.count, 1);

    t.a = 1;
    h.SaveState();
    EXPECT_EQ(undoEvents.count, 1);
    t.b = 2;
    h.SaveState();
    EXPECT_EQ(h.GetSnapshotCount(), 3);
    EXPECT_TRUE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());

    h.Undo();
    EXPECT_TRUE(t.sawRestoring);
    EXPECT_FALSE(h.IsRestoring());
    EXPECT_EQ(t.b, 0);
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(redoEvents.count, 1);
    h.Undo();
    EXPECT_EQ(t.a, 0);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(undoEvents.count, 2);
    h.Undo(); // nothing left
    h.Redo();
    h.Redo();
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.b, 2);
    EXPECT_FALSE(h.CanRedo());

    // Saving in the middle discards the redo list.
    h.Undo();
    t.c = 3;
    h.SaveState();
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.GetSnapshotCount(), 3);
    h.Undo();
    EXPECT_EQ(t.c, 0);
    EXPECT_EQ(t.b, 0);

    h.ClearHistory();
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.GetSnapshotCount(), 0);
    Velk::Core::INotify* listener = &undoEvents;
    h.GetUndoEventProvider()->RemoveListener(listener, false);
}

TEST(SerializationUndo, LimitsAndModes)
{
    CTarget t;
    CIncrementalHistoryManager off(&t);
    off.SetMaxSnapshots(0);
    off.SaveState();
    t.a = 1;
    off.SaveState();
    EXPECT_EQ(off.GetSnapshotCount(), 0);
    EXPECT_FALSE(off.CanUndo());

    CIncrementalHistoryManager three(&t);
    three.SetMaxSnapshots(3);
    for (int i = 1; i <= 4; ++i) {
        t.a = i * 10;
        three.SaveState();
    }
    EXPECT_EQ(three.GetSnapshotCount(), 3);
    three.Undo();
    three.Undo();
    EXPECT_FALSE(three.CanUndo());
    EXPECT_EQ(three.GetCurrentSnapshot()->GetBase(), nullptr);
    EXPECT_EQ(t.a, 20);

    CIncrementalHistoryManager noTarget(nullptr);
    noTarget.SaveState();
    noTarget.UpdateState();
    EXPECT_EQ(noTarget.GetSnapshotCount(), 0);
}

TEST(SerializationUndo, DifferenceModeRestoresOnlyChangedValues)
{
    CTarget t;
    CIncrementalHistoryManager h(&t);
    h.SetDifferenceMode(true);
    h.SaveState();
    t.b = 5;
    t.midi.channel = 2;
    h.SaveState();
    t.c = 7; // not saved: a restore of another step keeps it
    h.Undo();
    EXPECT_EQ(t.read, (std::set<std::string>{"b", "midi"}));
    EXPECT_EQ(t.b, 0);
    EXPECT_EQ(t.midi.channel, 0);
    EXPECT_EQ(t.c, 7);
    h.Redo();
    EXPECT_EQ(t.read, (std::set<std::string>{"b", "midi"}));
    EXPECT_EQ(t.b, 5);
    EXPECT_EQ(t.midi.channel, 2);

    // UpdateState replaces the current snapshot without an event or a new step.
    t.a = 9;
    h.UpdateState();
    EXPECT_EQ(h.GetSnapshotCount(), 2);
    h.Undo();
    EXPECT_EQ(t.a, 0);
    h.Redo();
    EXPECT_EQ(t.a, 9);
}

// The acceptance path: a tree goes through memory, "VkMm" and an XML preset, and an undo
// history over it saves, undoes and redoes.
TEST(SerializationUndo, HistoryOverSampleTree)
{
    CSample sample = CSample::Make();
    CIncrementalHistoryManager h(&sample);
    h.SetDifferenceMode(true);
    h.SaveState();
    const CSample first = sample;
    sample.title = "changed";
    sample.blob.push_back(7);
    sample.midi.enabled = false;
    h.SaveState();
    const CSample second = sample;
    h.Undo();
    EXPECT_EQ(sample, first);
    h.Redo();
    EXPECT_EQ(sample, second);
}
