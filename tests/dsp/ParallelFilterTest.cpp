#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "audio/dsp/bypass/CIOBypassFilter.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/ProductChain.h"
#include "tests/dsp/TestFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// The branches read the inputs while the sum grows: outputs that are the inputs, share
// their samples or lie in one interleaved buffer with them give what separate buffers
// give; outputs past the filter's channels are cleared, fewer take the first channels.
TEST(ParallelFilter, OutputsSharingTheInputsGetTheSameSum)
{
    constexpr int n = 8;
    struct CLayout
    {
        const char* name;
        bool inPlace;     // the outputs are the input buffers (through other streams)
        bool sameList;    // ... and the same list object
        int inStride;     // 1: one buffer per channel, 2: one interleaved buffer
        int outStride;
        bool crossed;     // output channel c is input channel 1 - c's buffer
        int outChannels;
    };
    const CLayout layouts[] = {
        {"separate", false, false, 1, 1, false, 2},
        {"same list", true, true, 1, 1, false, 2},
        {"other streams, same buffers", true, false, 1, 1, false, 2},
        {"crossed buffers", true, false, 1, 1, true, 2},
        {"interleaved in place", true, true, 2, 2, false, 2},
        {"interleaved outputs apart", false, false, 1, 2, false, 2},
        {"three outputs", false, false, 1, 1, false, 3},
        {"one output", false, false, 1, 1, false, 1},
    };
    auto input = [](int block, int c, int i) { return float((block * 7 + c * 3 + i) % 5) - 2.0f; };
    for (const CLayout& layout : layouts) {
        CFilterParallelizer p(2);
        p.SetProcessInfo(CProcessInfo(2, 2));
        auto* first = new CDelayFilter(2, 2);
        first->amount = 3.0;
        p.AddFilter(first, true);
        p.AddFilter(new CDelayFilter(2, 2), true);
        InitParallel(p, n);
        std::vector<float> inBuffer(size_t(2 * n)), outBuffer(size_t(3 * n));
        std::vector<CAudioStream> inStreams, outStreams;
        for (int c = 0; c < 2; ++c)
            inStreams.emplace_back(inBuffer.data(), n, layout.inStride == 1 ? c * n : c, layout.inStride);
        for (int c = 0; c < layout.outChannels; ++c) {
            if (layout.inPlace)
                outStreams.push_back(inStreams[size_t(layout.crossed ? 1 - c : c)]);
            else
                outStreams.emplace_back(outBuffer.data(), n, layout.outStride == 1 ? c * n : c, layout.outStride);
        }
        CAudioStreams inList(inStreams.data(), 2), outList(outStreams.data(), layout.outChannels);
        IAudioStreams* outputs = layout.sameList ? &inList : &outList;
        for (int block = 0; block < 2; ++block) {
            // Whatever the last block left, not silent.
            std::fill(outBuffer.begin(), outBuffer.end(), 99.0f);
            for (CAudioStream& o : outStreams)
                o.SetSilentFlag(false);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    inStreams[size_t(c)].GetSamples()[i * layout.inStride] = input(block, c, i);
            CProcessBlock b = MakeBlock(&inList, outputs, n);
            p.Process(b);
            for (int c = 0; c < layout.outChannels; ++c) {
                const IAudioStream& o = *outputs->GetAt(c);
                for (int i = 0; i < n; ++i) {
                    const float x = input(block, c, i);
                    const float expected = c < 2 ? (0.0f + float(x * 3.0)) + x : 0.0f;
                    EXPECT_EQ(o.GetConstSamples()[i * o.GetIncrement()], expected)
                        << layout.name << " block " << block << " channel " << c << " sample " << i;
                }
            }
        }
    }
}

// More branches than the sum takes in one pass: the same adds in branch order.
TEST(ParallelFilter, ManyBranchesAddInTheirOrder)
{
    constexpr int n = 8;
    constexpr int branches = 20;
    CFilterParallelizer p(branches);
    for (int k = 0; k < branches; ++k) {
        auto* branch = new CDelayFilter(1, 1);
        branch->amount = k % 3 == 0 ? 0.1 * (k + 1) : -1e7 * (k + 1);
        p.AddFilter(branch, true);
    }
    InitParallel(p, n);
    CBuffers in(1, n), out(1, n);
    for (int i = 0; i < n; ++i)
        in.at(0, i) = 0.5f + float(i);
    CProcessBlock b = MakeBlock(&in.list, &out.list, n);
    p.Process(b);
    for (int i = 0; i < n; ++i) {
        float expected = 0.0f;
        for (int k = 0; k < branches; ++k)
            expected += float(double(in.at(0, i)) * (k % 3 == 0 ? 0.1 * (k + 1) : -1e7 * (k + 1)));
        EXPECT_EQ(out.at(0, i), expected) << i;
    }
}

// The sum written into the host's channels and into a view of them agree block after
// block while branch outputs turn silent and back, the block size changes and the filter
// is initialised again (three sources, one of them a mono branch spread over both
// channels): a channel no branch plays is cleared, and flagged silent when the block fills it.
TEST(ParallelFilter, SilentBranchOutputsIntoHostOrViewAgree)
{
    constexpr int most = 8;
    struct CBlock
    {
        int silent; // input channels flagged silent (bit c): the pass-through branches copy the flag
        int n;
        int init; // Init again with this block size before the block (0: not)
    };
    const CBlock blocks[] = {{0, 8, 0}, {1, 8, 0}, {3, 8, 0}, {3, 5, 0}, {2, 5, 0}, {0, 3, 0},
                             {3, 8, 0}, {1, 8, 4}, {1, 6, 0}, {0, 8, 0}};
    std::vector<float> results[2];
    for (int viaView = 0; viaView < 2; ++viaView) {
        CFilterParallelizer p(3);
        p.SetProcessInfo(CProcessInfo(2, 2));
        p.AddFilter(new Filters::CIOBypassFilter(2, 2), true);
        p.AddFilter(new Filters::CIOBypassFilter(1, 1), true);
        p.AddFilter(new Filters::CIOBypassFilter(2, 2), true);
        InitParallel(p, most);
        for (int block = 0; block < int(std::size(blocks)); ++block) {
            const int n = blocks[block].n;
            const int silent = blocks[block].silent;
            if (blocks[block].init > 0)
                InitParallel(p, blocks[block].init);
            CBuffers in(2, n), out(2, n);
            CStreamsView view;
            view.SetSize(2, true);
            for (int c = 0; c < 2; ++c) {
                view.Set(c, &out.list, c);
                for (int i = 0; i < n; ++i)
                    in.at(c, i) = float(block * 5 + c * 3 + i) - 7.5f;
                in.streams[size_t(c)].SetSilentFlag((silent >> c) & 1);
            }
            out.Fill(99.0f);
            CProcessBlock b = MakeBlock(&in.list, viaView ? static_cast<IAudioStreams*>(&view) : &out.list, n);
            p.Process(b);
            for (int c = 0; c < 2; ++c) {
                const bool playing[3] = {!((silent >> c) & 1), !(silent & 1), !((silent >> c) & 1)};
                const int reads[3] = {c, 0, c};
                EXPECT_EQ(out.streams[size_t(c)].IsSilent(), !playing[0] && !playing[1])
                    << "block " << block << " channel " << c;
                for (int i = 0; i < n; ++i) {
                    float expected = 0.0f;
                    for (int k = 0; k < 3; ++k)
                        if (playing[k])
                            expected += in.at(reads[k], i);
                    EXPECT_EQ(out.at(c, i), expected) << "block " << block << " channel " << c << " sample " << i;
                }
                results[viaView].push_back(out.streams[size_t(c)].IsSilent() ? 1.0f : 0.0f);
                results[viaView].insert(results[viaView].end(), out.data[size_t(c)].begin(), out.data[size_t(c)].end());
            }
        }
    }
    EXPECT_EQ(results[0], results[1]);
}

// A branch whose members all leave their samples as they are (the product's thru level
// and send/receive chain at unity) hands the host's inputs on to the sum instead of a
// copy, when that is exact. Step after step, two blocks each, whatever the host changes
// (layouts, block size, a silent input or output flag, a gain or level off unity and back,
// the block's variations), the outputs, their silent flags, the inputs and the meters' levels are
// bit for bit those of the same chain fed through views, which always copies.
TEST(ParallelFilter, BranchesAtUnityHandOnTheInputsExactly)
{
    static constexpr int kMost = 64;
    enum ELayout
    {
        kSeparate,     // inputs and outputs in buffers of their own
        kSameList,     // the outputs are the inputs' list
        kOnInputs,     // other list objects over the inputs' samples
        kCrossed,      // output 0 on input 1 and the other way round
        kInterleaved,  // inputs and outputs each interleaved (increment 2)
        kStrided,      // contiguous inputs, interleaved outputs apart from them
        kBetween,      // an output between the two input channels
        kOtherBuffer,  // separate, the outputs elsewhere
        kOtherLists,   // separate, in other channel arrays
    };
    struct CStep
    {
        const char* name;
        ELayout layout;
        int n;
        bool silent;       // input channel 0 flagged silent
        const char* param; // set before the step's first block (null: none)
        double value;
        const char* handed; // per block: thru, send ('y' hands the inputs on)
    };
    const CStep steps[] = {
        {"separate", kSeparate, 64, false, nullptr, 0.0, "yyyy"},
        {"same list", kSameList, 64, false, nullptr, 0.0, "nnnn"},
        {"separate again", kSeparate, 64, false, nullptr, 0.0, "yyyy"},
        {"on the inputs", kOnInputs, 64, false, nullptr, 0.0, "nnnn"},
        {"crossed", kCrossed, 64, false, nullptr, 0.0, "nnnn"},
        {"other buffer", kOtherBuffer, 64, false, nullptr, 0.0, "yyyy"},
        {"other lists", kOtherLists, 64, false, nullptr, 0.0, "yyyy"},
        {"first lists again", kSeparate, 64, false, nullptr, 0.0, "yyyy"},
        {"interleaved", kInterleaved, 64, false, nullptr, 0.0, "nnnn"},
        {"strided outputs", kStrided, 64, false, nullptr, 0.0, "yyyy"},
        {"between the inputs", kBetween, 64, false, nullptr, 0.0, "nnnn"},
        {"shorter block", kSeparate, 40, false, nullptr, 0.0, "yyyy"},
        {"silent input", kSeparate, 64, true, nullptr, 0.0, "nnnn"},
        {"receive gain down", kSeparate, 64, false, "Rcv Gain", -6.0, "ynyn"},
        {"receive gain back", kSeparate, 64, false, "Rcv Gain", 0.0, "ynyy"},
        {"unity set again", kSeparate, 64, false, "Send Gain", 0.0, "ynyy"},
        {"thru level down", kSeparate, 64, false, "Thru Level", 99.0, "nyny"},
        {"thru level back", kSeparate, 64, false, "Thru Level", 100.0, "nyyy"},
        {"longer block", kStrided, 64, false, nullptr, 0.0, "yyyy"},
    };
    struct CSide
    {
        DspChainTest::CProductChain chain {2};
        VelkTest::CCoreDriver driver {chain.top, 48000.0, kMost};
        std::vector<float> buffer = std::vector<float>(size_t(8 * kMost));
        std::vector<CAudioStream> arrays[4]; // inputs and outputs, twice
        std::vector<CAudioStream>* in = &arrays[0];
        std::vector<CAudioStream>* out = &arrays[1];
        CAudioStreams inList, outList;
        CStreamsView inView, outView;

        // The step's channels over the buffer, holding what the block number gives.
        void Lay(const CStep& step, int block)
        {
            std::fill(buffer.begin(), buffer.end(), 99.0f);
            const int pick = step.layout == kOtherLists ? 2 : 0;
            in = &arrays[pick];
            out = &arrays[pick + 1];
            // The arrays not in use point elsewhere: a view left on them reads other samples.
            for (int k = 0; k < 2; ++k)
                for (CAudioStream& stale : arrays[(pick ^ 2) + k])
                    stale.SetOffset(7 * kMost);
            in->clear();
            out->clear();
            for (int c = 0; c < 2; ++c) {
                const bool woven = step.layout == kInterleaved;
                const int inOffset = woven ? c : step.layout == kBetween ? c * 2 * kMost : c * kMost;
                in->emplace_back(buffer.data(), kMost, inOffset, woven ? 2 : 1);
                int outOffset = 4 * kMost + c * kMost, increment = 1;
                if (step.layout == kOnInputs)
                    outOffset = inOffset;
                else if (step.layout == kCrossed)
                    outOffset = (1 - c) * kMost;
                else if (step.layout == kInterleaved || step.layout == kStrided)
                    outOffset = 4 * kMost + c, increment = 2;
                else if (step.layout == kBetween)
                    outOffset = kMost + c * 3 * kMost;
                else if (step.layout == kOtherBuffer)
                    outOffset = 6 * kMost + c * kMost;
                out->emplace_back(buffer.data(), kMost, outOffset, increment);
                for (int i = 0; i < step.n; ++i)
                    (*in)[size_t(c)].GetSamples()[i * (*in)[size_t(c)].GetIncrement()] =
                        float((block * 5 + i * 3 + c) % 7) * 0.125f - 0.375f;
            }
            (*in)[0].SetSilentFlag(step.silent);
            // A host may hand an output flagged silent: the sum clears the flag it writes.
            (*out)[1].SetSilentFlag(block % 2 == 1);
            inList.Set(in->data(), 2, false);
            outList.Set(out->data(), 2, false);
            inView.SetSize(2, false);
            outView.SetSize(2, false);
            for (int c = 0; c < 2; ++c) {
                inView.SetStream(c, &(*in)[size_t(c)]);
                outView.SetStream(c, &(*out)[size_t(c)]);
            }
        }
        Filters::CPeakMeter& Meter(int member)
        {
            return *dynamic_cast<Filters::CPeakMeter*>(chain.sendReceive->GetMember(member).GetFilter());
        }
    };
    CSide tested, reference; // the reference reads views: never handed on
    tested.inView.SetSize(2, true);
    tested.outView.SetSize(2, true);
    reference.inView.SetSize(2, true);
    reference.outView.SetSize(2, true);
    int block = 0;
    for (const CStep& step : steps) {
        if (step.param) {
            for (CSide* side : {&tested, &reference})
                side->driver.SetParam(side->chain.FindParam(step.param), step.value);
        }
        for (int k = 0; k < 2; ++k, ++block) {
            tested.Lay(step, block);
            reference.Lay(step, block);
            const bool same = step.layout == kSameList;
            tested.driver.Run(&tested.inList, same ? &tested.inList : &tested.outList, step.n);
            reference.driver.Run(&reference.inView, same ? &reference.inView : &reference.outView, step.n);
            const std::string where = std::string(step.name) + " block " + std::to_string(k);
            for (int branch = 0; branch < 2; ++branch)
                EXPECT_EQ(tested.chain.parallel->GetCommand(branch)->handsOnInputs, step.handed[2 * k + branch] == 'y')
                    << where << " branch " << branch;
            EXPECT_EQ(tested.buffer, reference.buffer) << where;
            for (int c = 0; c < 2; ++c) {
                EXPECT_EQ((*tested.in)[size_t(c)].IsSilent(), (*reference.in)[size_t(c)].IsSilent()) << where;
                EXPECT_EQ((*tested.out)[size_t(c)].IsSilent(), (*reference.out)[size_t(c)].IsSilent()) << where;
                for (const int member : {1, 4}) {
                    EXPECT_EQ(tested.Meter(member).GetPeakLevel(c), reference.Meter(member).GetPeakLevel(c)) << where;
                    EXPECT_EQ(tested.Meter(member).GetHoldLevel(c), reference.Meter(member).GetHoldLevel(c)) << where;
                }
            }
        }
    }
    EXPECT_GT(tested.Meter(1).GetPeakLevel(0), 0.0) << "the send meter measured";
}
