#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "tests/dsp/DspChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;
using DspChainTest::CDelayFilter;
using DspChainTest::MakeBlock;

namespace {
void InitParallel(CFilterParallelizer& p, int blockSize)
{
    CFilterInitConfig config;
    config.blockSize = blockSize;
    p.Init(48000.0, config);
}
} // namespace

TEST(ParallelFilter, BranchesAreAlignedByLatency)
{
    CFilterParallelizer p(2);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    p.AddFilter(new CDelayFilter(1, 1, 100), true);
    InitParallel(p, 64);
    EXPECT_EQ(p.GetLatency(), 100);
    CBuffers in(1, 64), out(1, 64);
    std::vector<float> result;
    for (int block = 0; block < 4; ++block) {
        for (int i = 0; i < 64; ++i)
            in.at(0, i) = block == 0 && i == 0 ? 1.0f : 0.0f;
        CProcessBlock b = MakeBlock(&in.list, &out.list, 64);
        p.Process(b);
        for (int i = 0; i < 64; ++i)
            result.push_back(out.at(0, i));
    }
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i], i == 100 ? 2.0f : 0.0f) << i;
}

TEST(ParallelFilter, MonoBranchFeedsEveryOutput)
{
    CFilterParallelizer p(2);
    p.SetProcessInfo(CProcessInfo(2, 2));
    p.AddFilter(new CDelayFilter(1, 1), true);
    p.AddFilter(new CDelayFilter(2, 2), true);
    InitParallel(p, 16);
    CBuffers in(2, 16), out(2, 16);
    for (int i = 0; i < 16; ++i) {
        in.at(0, i) = 1.0f;
        in.at(1, i) = 10.0f;
    }
    CProcessBlock b = MakeBlock(&in.list, &out.list, 16);
    p.Process(b);
    EXPECT_EQ(out.at(0, 3), 2.0f);
    EXPECT_EQ(out.at(1, 3), 11.0f) << "the mono branch is added into both channels";
}

TEST(ParallelFilter, LongAlignmentGetsALargerRing)
{
    CFilterParallelizer p(2);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    p.AddFilter(new CDelayFilter(1, 1, 600), true);
    InitParallel(p, 32);
    CBuffers in(1, 32, 0.5f), out(1, 32);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 32);
    p.Process(b);
    EXPECT_EQ(p.GetCommand(0)->delays.GetLine(0).ring.GetCount(), 1024);
    EXPECT_EQ(p.GetCommand(1)->delays.GetLine(0).ring.GetCount(), 512);
    EXPECT_EQ(p.GetTailLength(), 0);
}

TEST(ParallelFilter, SilentBlocksRunWhileDelaysHoldSignal)
{
    CFilterParallelizer p(2);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    p.AddFilter(new CDelayFilter(1, 1, 40), true);
    InitParallel(p, 32);
    CBuffers in(1, 32, 0.5f), out(1, 32);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 32);
    p.Process(b);
    CProcessBlock silent = MakeBlock(nullptr, &out.list, 32);
    EXPECT_TRUE(p.ProcessSilentBlock(silent));
    EXPECT_EQ(out.at(0, 8), 0.5f) << "the fast branch, delayed by 40, still sounds";
    bool produced = true;
    for (int k = 0; k < 6 && produced; ++k)
        produced = p.ProcessSilentBlock(silent);
    EXPECT_FALSE(produced);
}

TEST(ParallelFilter, CloneNeedsItsOwnInit)
{
    CFilterParallelizer p(2);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    p.AddFilter(new CDelayFilter(1, 1, 10), true);
    InitParallel(p, 16);
    std::unique_ptr<IFilter> clone(p.Clone());
    CFilterInitConfig config;
    config.blockSize = 16;
    clone->Init(48000.0, config);
    CBuffers in(1, 16, 1.0f), out(1, 16);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 16);
    clone->Process(b);
    EXPECT_EQ(out.at(0, 15), 2.0f);
    EXPECT_EQ(clone->GetLatency(), 10);
}

TEST(ParallelFilter, DryPathStaysOutWhileBranchesPlay)
{
    CFilterParallelizer p(2);
    p.SetDryPath(true);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    p.AddFilter(new CDelayFilter(1, 1, 0), true);
    InitParallel(p, 16);
    CBuffers in(1, 16, 0.5f), out(1, 16);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 16);
    for (int k = 0; k < 3; ++k)
        p.Process(b);
    EXPECT_EQ(out.at(0, 7), 1.0f) << "the two branches, no dry signal";
}

// The sum of the branches is 0 + first + second..., as from a cleared sum: a negative
// zero from every branch sums to +0, and nothing of an earlier block stays.
TEST(ParallelFilter, SumStartsFromZeroEveryBlock)
{
    CFilterParallelizer p(2);
    p.AddFilter(new CDelayFilter(1, 1), true);
    p.AddFilter(new CDelayFilter(1, 1), true);
    InitParallel(p, 8);
    CBuffers in(1, 8), out(1, 8);
    for (float value : {5.0f, -0.0f, 0.25f}) {
        for (int i = 0; i < 8; ++i)
            in.at(0, i) = i % 2 ? value : -value;
        CProcessBlock b = MakeBlock(&in.list, &out.list, 8);
        p.Process(b);
        for (int i = 0; i < 8; ++i) {
            const float x = i % 2 ? value : -value;
            const float expected = (0.0f + x) + x;
            EXPECT_EQ(out.at(0, i), expected) << value << " " << i;
            EXPECT_EQ(std::signbit(out.at(0, i)), std::signbit(expected)) << value << " " << i;
        }
    }
}
