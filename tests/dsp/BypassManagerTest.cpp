#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/bypass/CIOBypassFilter.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/midi/CMIDIEventCollection.h"
#include "tests/support/AllocationCounter.h"
#include "tests/dsp/DspChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;
using DspChainTest::CDelayFilter;
using DspChainTest::MakeBlock;

namespace {

struct CManaged
{
    CDelayFilter filter;
    CFilterBypassManager manager;
    int n;

    CManaged(int inputs, int outputs, int latency, int blockSize, double fadeMs = 10.0)
        : filter(inputs, outputs, latency), n(blockSize)
    {
        CFilterInitConfig config;
        config.blockSize = blockSize;
        filter.Init(48000.0, config);
        manager.SetFadeTime(fadeMs);
        manager.Init(&filter, 48000.0, blockSize);
    }
    void Run(CBuffers& in, CBuffers& out)
    {
        CProcessBlock block = MakeBlock(&in.list, &out.list, n);
        manager.Process(block);
    }
};

// Samples until the manager comes to rest after a switch.
int TransitionLength(CManaged& m)
{
    CBuffers in(1, 1, 0.5f), out(1, 1);
    int samples = 0;
    while (!m.manager.IsStable() && samples < 100000) {
        CProcessBlock block = MakeBlock(&in.list, &out.list, 1);
        m.manager.Process(block);
        ++samples;
    }
    return samples;
}

} // namespace

TEST(BypassManager, TransitionLastsTheFadeOrTheLatency)
{
    const struct
    {
        int latency;
        int expected;
    } cases[] = {{0, 480}, {1024, 1024}};
    for (const auto& c : cases) {
        CManaged m(1, 1, c.latency, 1);
        CBuffers in(1, 1, 0.5f), out(1, 1);
        m.Run(in, out); // primes
        m.manager.SetBypass(true);
        EXPECT_FALSE(m.manager.IsStable());
        EXPECT_EQ(TransitionLength(m), c.expected) << c.latency;
        EXPECT_EQ(m.manager.GetPosition(), 0.0f);
    }
}

TEST(BypassManager, NoFadeBeforeTheFirstBlock)
{
    CManaged m(2, 2, 0, 32);
    m.manager.SetBypass(true);
    EXPECT_TRUE(m.manager.IsStable());
    CBuffers empty(2, 0), emptyOut(2, 0);
    CProcessBlock zero = MakeBlock(&empty.list, &emptyOut.list, 0);
    m.manager.Process(zero);
    EXPECT_FALSE(m.manager.IsPrimed()) << "a block of 0 samples does not prime";
    m.manager.SetBypass(false);
    EXPECT_TRUE(m.manager.IsStable());
    CBuffers in(2, 32, 0.5f), out(2, 32);
    m.Run(in, out);
    m.manager.SetBypass(true);
    EXPECT_FALSE(m.manager.IsStable());
    EXPECT_EQ(m.manager.GetPosition(), 1.0f);
}

TEST(BypassManager, ReversesMidFadeWithoutJump)
{
    CManaged m(1, 1, 0, 48);
    CBuffers in(1, 48, 0.5f), out(1, 48);
    m.Run(in, out);
    m.manager.SetBypass(true);
    m.Run(in, out);
    m.Run(in, out);
    const float position = m.manager.GetPosition();
    EXPECT_GT(position, 0.0f);
    EXPECT_LT(position, 1.0f);
    m.manager.SetBypass(false);
    EXPECT_EQ(m.manager.GetPosition(), position);
    m.Run(in, out);
    EXPECT_GT(m.manager.GetPosition(), position);
}

TEST(BypassManager, BypassedOutputIsTheLatencyAlignedDryInput)
{
    CManaged m(1, 2, 64, 32);
    m.manager.SetBypass(true); // before priming: at once
    CBuffers in(1, 32), out(2, 32);
    float t = 0.0f;
    std::vector<float> sent;
    for (int block = 0; block < 4; ++block) {
        for (int i = 0; i < 32; ++i) {
            in.at(0, i) = t += 1.0f;
            sent.push_back(t);
        }
        m.Run(in, out);
    }
    // Block 3 carries what went in 64 samples earlier, on both outputs.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(out.at(0, i), sent[size_t(96 + i - 64)]);
        EXPECT_EQ(out.at(1, i), sent[size_t(96 + i - 64)]);
    }
}

TEST(BypassManager, FollowsALatencyThatChangesWhileTheFilterRuns)
{
    // Running blocks of a filter without latency only run it; once it reports a latency,
    // the next blocks feed the delay lines, so that a bypass then gives the input delayed by it.
    const struct
    {
        int before, after;
    } cases[] = {{0, 48}, {48, 0}, {16, 48}};
    for (const auto& c : cases) {
        CManaged m(1, 1, c.before, 32, 0.0);
        CBuffers in(1, 32), out(1, 32);
        float t = 0.0f;
        std::vector<float> sent;
        auto run = [&] {
            for (int i = 0; i < 32; ++i) {
                in.at(0, i) = t += 1.0f;
                sent.push_back(t);
            }
            m.Run(in, out);
        };
        run();
        run();
        m.filter.SetLatency(c.after);
        CFilterInitConfig config;
        config.blockSize = 32;
        m.filter.Init(48000.0, config); // its own history, as long as the latency
        run();
        run();
        run();
        m.manager.SetBypass(true); // no fade: the next block is the dry input
        run();
        const size_t start = sent.size() - 32;
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(out.at(0, i), sent[start + size_t(i) - size_t(c.after)]) << c.before << " -> " << c.after << " @" << i;
    }
}

TEST(BypassManager, QuadraticCrossfadeAndNoDry)
{
    // p = 0.5 in a non-mixing transition: (1 - 0.25) × 1 + 0.5 × 1 = 1.25.
    CManaged m(1, 1, 0, 1, 0.0);
    CBuffers in(1, 1, 1.0f), out(1, 1);
    m.manager.SetFadeTime(2000.0 / 48.0); // step 1/2000
    m.Run(in, out);
    m.manager.SetBypass(true);
    while (m.manager.GetPosition() > 0.5f)
        m.Run(in, out);
    m.manager.SetBypass(false); // walks up from 0.5
    m.filter.amount = 2.0;      // the filter hears 0.5 and answers 1.0
    m.Run(in, out);
    EXPECT_NEAR(out.at(0, 0), 1.25f, 2e-3f);

    CManaged silent(1, 1, 0, 8);
    silent.manager.SetNoDry(true);
    silent.manager.SetBypass(true);
    CBuffers in8(1, 8, 1.0f), out8(1, 8, 3.0f);
    silent.Run(in8, out8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out8.at(0, i), 0.0f);
}

TEST(BypassManager, IOBypassFilterCopiesInputs)
{
    Filters::CIOBypassFilter filter(2, 3);
    CFilterInitConfig config;
    filter.Init(48000.0, config);
    CBuffers in(2, 4), out(3, 4);
    for (int i = 0; i < 4; ++i) {
        in.at(0, i) = 1.0f;
        in.at(1, i) = 2.0f;
    }
    CProcessBlock block = MakeBlock(&in.list, &out.list, 4);
    filter.Process(block);
    EXPECT_EQ(out.at(0, 2), 1.0f);
    EXPECT_EQ(out.at(1, 2), 2.0f);
    EXPECT_EQ(out.at(2, 2), 2.0f);
    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Bypass Filter");
}

TEST(BypassManager, SilentBlocksKeepEmittingTheDelayedInput)
{
    CManaged m(2, 2, 64, 32);
    m.manager.SetBypass(true);
    CBuffers in(2, 32, 1.0f), out(2, 32, 5.0f);
    m.Run(in, out);
    CProcessBlock silent = MakeBlock(nullptr, &out.list, 32);
    m.manager.ProcessSilentBlock(silent);
    EXPECT_EQ(out.at(0, 31), 0.0f);
    m.manager.ProcessSilentBlock(silent);
    EXPECT_EQ(out.at(0, 0), 1.0f) << "the first block comes out 64 samples late";
    EXPECT_EQ(out.at(1, 31), 1.0f);
}

namespace {
struct CCountingTarget : Velk::Audio::MIDI::IMIDITarget
{
    int events = 0;
    bool ReceiveEvent(const Velk::Audio::MIDI::IConstMIDIEvent&) override
    {
        ++events;
        return true;
    }
    bool ReceiveEvents(const Velk::Audio::MIDI::IConstMIDIEvents& list) override
    {
        events += list.GetCount();
        return true;
    }
};
} // namespace

TEST(BypassManager, MIDIPassesAroundABypassedFilter)
{
    CFilterChain chain(1); // no member: passes MIDI when bypassed
    CFilterInitConfig config;
    chain.Init(48000.0, config);
    CFilterBypassManager manager;
    manager.Init(&chain, 48000.0, 16);
    manager.SetBypass(true);
    Velk::Audio::MIDI::CMIDIEventCollection events(3);
    CCountingTarget target;
    CProcessBlock block = MakeBlock(nullptr, nullptr, 16);
    block.midiInput = &events;
    block.midiOutput = &target;
    manager.Process(block);
    EXPECT_EQ(target.events, 3);
}

TEST(BypassManager, SwitchingAndSilentBlocksAllocateNothing)
{
    // A latency within the Init block size: fades, bypassed blocks and the
    // silent path all run inside the buffers Init made.
    CManaged m(1, 2, 16, 64, 1.0);
    CBuffers in(1, 64, 0.25f), out(2, 64);
    m.Run(in, out); // primes
    VelkTest::CAllocationScope scope;
    for (int round = 0; round < 2; ++round) {
        m.manager.SetBypass(round == 0);
        for (int b = 0; b < 4; ++b) {
            in.Fill(0.25f);
            m.Run(in, out);
            CProcessBlock silent = MakeBlock(&in.list, &out.list, 64);
            in.streams[0].SetSilent(true);
            m.manager.ProcessSilentBlock(silent);
        }
    }
    EXPECT_EQ(scope.Count(), 0u);
}

TEST(BypassManager, ALatencyToldOnceRunningAllocatesNothing)
{
    // A plug-in may tell its latency only after its first blocks: the dry
    // delay lines were made ahead for it.
    CManaged m(2, 2, 0, 64, 1.0);
    CBuffers in(2, 64, 0.25f), out(2, 64);
    m.Run(in, out);
    m.filter.SetLatency(480);
    CFilterInitConfig config;
    config.blockSize = 64;
    m.filter.Init(48000.0, config);
    VelkTest::CAllocationScope scope;
    for (int round = 0; round < 3; ++round) {
        m.manager.SetBypass(round == 1);
        for (int b = 0; b < 12; ++b) {
            in.Fill(0.25f);
            m.Run(in, out);
        }
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(m.filter.GetLatency(), 480);
}
