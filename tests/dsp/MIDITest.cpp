#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/dsp/midi/MIDIMessages.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Velk::Audio::MIDI;

namespace {

// Events whose port records their input position, so stability is visible.
std::vector<CMIDIEvent> MakeEvents(int count, int distinctTimes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<CMIDIEvent> events(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        events[size_t(i)].SetTime(double(rng() % unsigned(distinctTimes)));
        events[size_t(i)].SetPort(i);
    }
    return events;
}

void ExpectStableSorted(const std::vector<CMIDIEvent>& original, const std::vector<CMIDIEvent>& sorted)
{
    std::vector<CMIDIEvent> reference = original;
    std::stable_sort(reference.begin(), reference.end(), [](const CMIDIEvent& a, const CMIDIEvent& b) {
        return CompareEventTimes(a, b);
    });
    ASSERT_EQ(reference.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i].GetTime(), reference[i].GetTime()) << i;
        ASSERT_EQ(sorted[i].GetPort(), reference[i].GetPort()) << i;
    }
}

} // namespace

TEST(DspMIDIEvent, DefaultsAndCopyTakeAllFourBytes)
{
    CMIDIEvent e;
    EXPECT_EQ(e.GetSize(), 3);
    EXPECT_EQ(e.GetTime(), 0.0);
    EXPECT_EQ(e.GetPort(), -1);
    EXPECT_EQ(e.GetData()[0] | e.GetData()[1] | e.GetData()[2] | e.GetData()[3], 0);

    CMIDIEvent src(0x90, 60, 100, 12.5, 1, 3);
    src.GetData()[3] = 0x55;
    const IConstMIDIEvent& asInterface = src;
    CMIDIEvent copy(asInterface);
    EXPECT_EQ(copy.GetData()[1], 60);
    EXPECT_EQ(copy.GetData()[3], 0x55);
    EXPECT_EQ(copy.GetSize(), 1);
    EXPECT_EQ(copy.GetTime(), 12.5);
    EXPECT_EQ(copy.GetPort(), 3);
}

class DspSortEvents : public ::testing::TestWithParam<int>
{
};

TEST_P(DspSortEvents, StableForManyEqualTimes)
{
    const int count = GetParam();
    for (int distinct : {1, 3, 17, 1000}) {
        const auto original = MakeEvents(count, distinct, unsigned(count * 31 + distinct));
        auto sorted = original;
        SortEvents(sorted.data(), count);
        ExpectStableSorted(original, sorted);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, DspSortEvents, ::testing::Values(0, 1, 2, 3, 4, 5, 7, 8, 9, 63, 64, 255, 256, 511, 1000, 4096));

TEST(DspSortEventsCases, OrderingRules)
{
    // A controller at 10 before a note-off and a note-on at 5.
    std::vector<CMIDIEvent> e = {CMIDIEvent(0xB0, 7, 1, 10.0), CMIDIEvent(0x80, 60, 0, 5.0), CMIDIEvent(0x90, 60, 90, 5.0)};
    SortEvents(e.data(), 3);
    EXPECT_EQ(e[0].GetData()[0], 0x80);
    EXPECT_EQ(e[1].GetData()[0], 0x90);
    EXPECT_EQ(e[2].GetData()[0], 0xB0);

    std::vector<CMIDIEvent> f = {CMIDIEvent(0x90, 1, 1, 10.5), CMIDIEvent(0x90, 2, 1, 10.25)};
    SortEvents(f.data(), 2);
    EXPECT_EQ(f[0].GetTime(), 10.25);

    SortEvents(nullptr, 10); // no crash

    // Already sorted stays as it is; a descending list is reversed.
    std::vector<CMIDIEvent> g(300);
    for (int i = 0; i < 300; ++i)
        g[size_t(i)].SetTime(300.0 - i);
    SortEvents(g.data(), 300);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(g[size_t(i)].GetTime(), double(i + 1));
}

TEST(DspSortEventsCases, NoAllocation)
{
    auto events = MakeEvents(4096, 50, 7);
    VelkTest::CAllocationScope scope;
    SortEvents(events.data(), 4096);
    EXPECT_EQ(scope.Count(), 0u);
    ExpectStableSorted(MakeEvents(4096, 50, 7), events);

    // The counter does see allocations, including those made inside libvelk.
    VelkTest::CAllocationScope control;
    Velk::Audio::MIDI::CBufferMIDITarget grows(1);
    EXPECT_GE(control.Count(), 1u);
}

TEST(DspMIDIMessages, Helpers)
{
    CMIDIEvent pb(0xE0, 0x00, 0x40, 0.0);
    EXPECT_EQ(GetPitchBend(pb), 0);
    pb.GetData()[1] = 0x7F;
    pb.GetData()[2] = 0x7F;
    EXPECT_EQ(GetPitchBend(pb), 8191);
    pb.GetData()[1] = 0;
    pb.GetData()[2] = 0;
    EXPECT_EQ(GetPitchBend(pb), -8192);
    SetValue14(pb, 0x2000);
    EXPECT_EQ(pb.GetData()[1], 0x00);
    EXPECT_EQ(pb.GetData()[2], 0x40);

    EXPECT_EQ(GetChannel(CMIDIEvent(0x93, 1, 1, 0)), 4);
    EXPECT_EQ(GetChannel(CMIDIEvent(0xF8, 0, 0, 0, 1)), 0);
    EXPECT_EQ(GetChannel(CMIDIEvent(0xFE, 0, 0, 0, 1)), 0);
    EXPECT_EQ(GetChannel(CMIDIEvent(0x12, 0x34, 0x56, 0)), 0);

    EXPECT_EQ(GetMessageType(CMIDIEvent(0x95, 60, 0, 0)), kNoteOn);
    EXPECT_EQ(GetMessageType(CMIDIEvent(0x12, 0x34, 0xF7, 0)), kSysExEnd);
    EXPECT_EQ(GetMessageType(CMIDIEvent(0xF3, 1, 0, 0)), kUnknownMessage);
    CMIDIEvent ev(0x93, 1, 2, 0);
    SetMessageType(ev, kControlChange);
    EXPECT_EQ(ev.GetData()[0], 0xB3);
    SetChannel(ev, 16);
    EXPECT_EQ(ev.GetData()[0], 0xBF);

    CMIDIEvent shortEvent(0xC0, 5, 0, 0, 2);
    EXPECT_EQ(GetData1(shortEvent), 5);
    EXPECT_EQ(GetData2(shortEvent), -1);
    EXPECT_EQ(GetPitchBend(shortEvent), 0);
    shortEvent.SetSize(99); // larger than an event can hold: only four bytes are looked at
    EXPECT_EQ(GetData2(shortEvent), 0);
    ClearData(shortEvent);
    EXPECT_EQ(shortEvent.GetData()[0], 0);
}

TEST(DspMIDIBuffer, CapacityOrderSearchAndConsume)
{
    CBufferMIDITarget fixed(2);
    fixed.growable = false;
    CMIDIEvent e;
    EXPECT_TRUE(fixed.ReceiveEvent(e));
    EXPECT_TRUE(fixed.ReceiveEvent(e));
    EXPECT_FALSE(fixed.ReceiveEvent(e));
    EXPECT_EQ(fixed.GetDroppedCount(), 1u);

    CBufferMIDITarget three(3);
    three.ReceiveEvent(e);
    three.ReceiveEvent(e);
    three.ReceiveEvent(e);
    CBufferMIDITarget small(2);
    small.growable = false;
    EXPECT_FALSE(small.ReceiveEvents(three.GetEvents()));
    EXPECT_EQ(small.GetCount(), 2);

    CBufferMIDITarget b(4);
    b.ReceiveEvent(CMIDIEvent(0x90, 1, 1, 5.0));
    b.ReceiveEvent(CMIDIEvent(0x90, 2, 1, 1.0));
    b.ReceiveEvent(CMIDIEvent(0x90, 3, 1, 5.0));
    b.Sort();
    EXPECT_EQ(b.GetEvents().GetAt(0)->GetData()[1], 2);
    EXPECT_EQ(b.GetEvents().GetAt(1)->GetData()[1], 1);
    EXPECT_EQ(b.GetEvents().GetAt(2)->GetData()[1], 3);

    CBufferMIDITarget f(4);
    for (double t : {1.0, 3.0, 4.0})
        f.ReceiveEvent(CMIDIEvent(0x90, 0, 0, t));
    f.FindFirstEventAt(3.0);
    EXPECT_EQ(f.GetFoundIndex(), 1);
    f.FindFirstEventAt(-1.0);
    EXPECT_EQ(f.GetFoundIndex(), -1);
    f.FindFirstEventAt(5.0);
    EXPECT_EQ(f.GetFoundIndex(), -1);

    CBufferMIDITarget c(4);
    for (double t : {10.0, 64.0, 70.0})
        c.ReceiveEvent(CMIDIEvent(0x90, 0, 0, t));
    c.ConsumeUntil(64.0);
    ASSERT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetEvents().GetAt(0)->GetTime(), 0.0);
    EXPECT_EQ(c.GetEvents().GetAt(1)->GetTime(), 6.0);

    // A growable buffer grows to exactly what it needs.
    CBufferMIDITarget g(1);
    g.ReceiveEvent(e);
    g.ReceiveEvent(e);
    EXPECT_EQ(g.GetCapacity(), 2);
}

TEST(DspMIDIBuffer, ReservedBufferReceivesWithoutAllocating)
{
    CBufferMIDITarget b(4096);
    b.growable = false;
    auto events = MakeEvents(4096, 64, 3);
    VelkTest::CAllocationScope scope;
    for (const auto& ev : events)
        b.ReceiveEvent(ev);
    b.Sort();
    b.ConsumeUntil(32.0);
    b.ReceiveEvent(events[0]);
    EXPECT_EQ(scope.Count(), 0u);
}

#include "audio/dsp/midi/CMIDIEventCollection.h"

TEST(DspMIDIEventCollection, CopiesSourcesOrDefaults)
{
    CMIDIEvent source[2] = {CMIDIEvent(0x90, 1, 2, 3.0), CMIDIEvent(0x80, 4, 5, 6.0, 2, 7)};
    CMIDIEventCollection copied(2, source);
    EXPECT_EQ(copied.GetCount(), 2);
    EXPECT_EQ(copied.GetAt(1)->GetTime(), 6.0);
    EXPECT_EQ(copied.GetAt(1)->GetPort(), 7);
    CMIDIEventCollection defaults(3);
    EXPECT_EQ(defaults.GetAt(2)->GetSize(), 3);
    CMIDIEventCollection empty(0);
    EXPECT_EQ(empty.GetCount(), 0);
}
