#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "tests/dsp/DspChainTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;
using DspChainTest::CDelayFilter;
using DspChainTest::MakeBlock;

namespace {
void InitChain(CFilterChain& chain, int blockSize = 32)
{
    CFilterInitConfig config;
    config.blockSize = blockSize;
    chain.Init(48000.0, config);
}

// Writes silence and takes the latency `next` inside each block; with `own` it reports
// it through a GetLatency of its own instead of m_latency, so that no aggregate is told.
class CLatencyReporter : public CDelayFilter
{
public:
    explicit CLatencyReporter(bool own) : CDelayFilter(2, 2), m_ownLatency(own) {}
    int32_t GetLatency() const override { return m_ownLatency ? m_own : CDelayFilter::GetLatency(); }
    void ProcessBlock(const CProcessBlock& block) override
    {
        if (block.outputs)
            ClearStreamsSamples(*block.outputs, block.samplesCount);
        if (m_ownLatency)
            m_own = next;
        else
            m_latency = next;
    }
    int next = 0;

private:
    bool m_ownLatency;
    int m_own = 0;
};
} // namespace

TEST(ChainFilter, TailsAndLatencies)
{
    CFilterChain chain(3);
    chain.AddFilter(new CDelayFilter(2, 2, 0, 100), true);
    chain.AddFilter(new CDelayFilter(2, 0, 0, 50), true); // no outputs: adds its tail to nothing
    auto* last = new CDelayFilter(2, 2, 0, 30);
    chain.AddFilter(last, true);
    EXPECT_EQ(chain.GetTailLength(), 150);
    chain.AddFilter(new CDelayFilter(2, 2, 0, -1), true);
    EXPECT_EQ(chain.GetTailLength(), -1);

    CFilterChain delays(2);
    auto* second = new CDelayFilter(2, 2, 128);
    delays.AddFilter(new CDelayFilter(2, 2, 64), true);
    delays.AddFilter(second, true);
    InitChain(delays);
    EXPECT_EQ(delays.GetLatency(), 192);
    second->SetLatency(10);
    EXPECT_EQ(delays.GetLatency(), 192) << "kept until the next block";
    CBuffers in(2, 32), out(2, 32);
    CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
    delays.Process(block);
    EXPECT_EQ(delays.GetLatency(), 74);
}

TEST(ChainFilter, LatencyChangedInsideABlockIsSeenOnTheNextQuery)
{
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "latency of its own" : "m_latency");
        // top: parallel(thru, chain(reporter)), then a member of latency 3.
        CFilterChain top(2);
        auto* parallel = new CFilterParallelizer(2);
        parallel->AddFilter(new CDelayFilter(2, 2), true);
        auto* inner = new CFilterChain(1);
        auto* reporter = new CLatencyReporter(own);
        inner->AddFilter(reporter, true);
        parallel->AddFilter(inner, true);
        top.AddFilter(parallel, true);
        top.AddFilter(new CDelayFilter(2, 2, 3), true);
        InitChain(top);
        CFilterBypassManager bypass;
        bypass.Init(&top, 48000.0, 32);
        EXPECT_EQ(bypass.GetLatency(), 3);

        CBuffers in(2, 32), out(2, 32);
        for (int i = 0; i < 32; ++i)
            in.at(0, i) = in.at(1, i) = float(i + 1);
        CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
        int previous = 0;
        for (int latency : {7, 7, 12, 0, 0}) {
            reporter->next = latency;
            bypass.Process(block);
            EXPECT_EQ(parallel->GetLatency(), latency);
            EXPECT_EQ(top.GetLatency(), latency + 3);
            EXPECT_EQ(bypass.GetLatency(), previous + 3) << "the manager asks at its next block";
            // The thru branch was delayed to the latency the block began with.
            EXPECT_EQ(out.at(1, 20), float(20 - previous - 3 + 1));
            previous = latency;
        }
        bypass.Process(block);
        EXPECT_EQ(bypass.GetLatency(), 3);
        EXPECT_EQ(top.GetLatency(), 3);

        // Outside a block the sums stay until the next one.
        reporter->next = 5;
        CProcessBlock none = MakeBlock(&in.list, &out.list, 0);
        reporter->ProcessBlock(none);
        EXPECT_EQ(top.GetLatency(), 3);
        top.Process(block);
        EXPECT_EQ(top.GetLatency(), 5 + 3);
    }
}

TEST(ChainFilter, NarrowMembersPassTheOtherChannelsThrough)
{
    CFilterChain chain(2);
    auto* mono = new CDelayFilter(1, 1);
    mono->amount = 1.0;
    chain.AddFilter(mono, true);
    chain.AddFilter(new CDelayFilter(2, 2), true);
    InitChain(chain);
    CBuffers in(2, 32), out(2, 32);
    for (int i = 0; i < 32; ++i) {
        in.at(0, i) = 0.25f;
        in.at(1, i) = 0.75f;
    }
    CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
    chain.Process(block);
    EXPECT_EQ(out.at(0, 5), 0.25f);
    EXPECT_EQ(out.at(1, 5), 0.75f) << "channel 1 passed around the mono member";
}

TEST(ChainFilter, WideMembersReadSilentScratchChannels)
{
    CFilterChain chain(2);
    chain.SetProcessInfo(CProcessInfo(2, 2));
    chain.AddFilter(new CDelayFilter(2, 2), true);
    auto* wide = new CDelayFilter(4, 4);
    chain.AddFilter(wide, true);
    InitChain(chain);
    EXPECT_EQ(chain.GetViewWidth(), 4);
    EXPECT_EQ(chain.GetScratchChannelsCount(), 2);
    CBuffers in(2, 32, 0.5f), out(2, 32);
    CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
    chain.Process(block);
    EXPECT_EQ(out.at(0, 3), 0.5f);
    EXPECT_EQ(out.at(1, 3), 0.5f);
}

TEST(ChainFilter, ConsumerMemberLeavesTheSignal)
{
    CFilterChain chain(2);
    chain.AddFilter(new CDelayFilter(2, 2), true);
    chain.AddFilter(new CDelayFilter(2, 0), true);
    InitChain(chain);
    CBuffers in(2, 32, 0.5f), out(2, 32);
    CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
    chain.Process(block);
    EXPECT_EQ(out.at(0, 31), 0.5f);
    EXPECT_EQ(out.at(1, 0), 0.5f);
}

TEST(ChainFilter, SilentBlocksAfterSoundKeepRunning)
{
    CFilterChain chain(1);
    chain.AddFilter(new CDelayFilter(2, 2, 4, 4), true);
    InitChain(chain);
    CBuffers in(2, 32, 0.5f), out(2, 32);
    CProcessBlock block = MakeBlock(&in.list, &out.list, 32);
    chain.Process(block);
    CProcessBlock silent = MakeBlock(nullptr, &out.list, 32);
    EXPECT_TRUE(chain.NeedsProcessing(silent));
    EXPECT_TRUE(chain.ProcessSilentBlock(silent));
    EXPECT_EQ(out.at(0, 3), 0.5f) << "the delayed tail came out";
    EXPECT_EQ(out.at(0, 4), 0.0f);
}
