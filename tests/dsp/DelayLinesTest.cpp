#include "audio/dsp/delay/CMultiChannelDelay.h"
#include "tests/dsp/DspChainTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;
using DspChainTest::MakeBlock;

TEST(DelayLines, RingRoundsToPowersOfTwo)
{
    Velk::Core::TCircularBuffer<float> ring;
    const int cases[][2] = {{1, 2}, {3, 4}, {512, 512}, {600, 1024}, {0, 0}};
    for (const auto& c : cases) {
        ring.SetCount(c[0]);
        EXPECT_EQ(ring.GetCount(), c[1]) << c[0];
    }
    EXPECT_EQ(ring.samples, nullptr);
}

TEST(DelayLines, DelaysByWholeSamplesInPlaceOrNot)
{
    for (bool inPlace : {false, true}) {
        CMultiChannelDelay delay(1);
        delay.Init(0, 1);
        delay.SetDelay(3);
        CBuffers in(1, 8), out(1, 8);
        for (int i = 0; i < 8; ++i)
            in.at(0, i) = float(i + 1);
        CProcessBlock b = MakeBlock(&in.list, inPlace ? &in.list : &out.list, 8);
        delay.ProcessBlock(b);
        CBuffers& result = inPlace ? in : out;
        const float expected[] = {0, 0, 0, 1, 2, 3, 4, 5};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(result.at(0, i), expected[i]) << i << (inPlace ? " in place" : "");
    }
}

TEST(DelayLines, RingsFollowTheMinimumLength)
{
    CMultiChannelDelay delay(2);
    delay.Init(512, 2);
    EXPECT_EQ(delay.GetLine(0).ring.GetCount(), 512);
    delay.SetDelay(600);
    EXPECT_EQ(delay.GetLine(0).ring.GetCount(), 1024);
    EXPECT_EQ(delay.GetLine(1).ring.GetCount(), 1024);
    EXPECT_TRUE(delay.GetLine(0).cleared);
    delay.SetDelay(300); // max(300, 512) = 512: shrinks back, zeroed again
    EXPECT_EQ(delay.GetLine(0).ring.GetCount(), 512);
    EXPECT_TRUE(delay.GetLine(1).cleared);
}

// The same delay set again is skipped; whatever changed the lines or rings in
// between must not let it be skipped wrongly.
TEST(DelayLines, RepeatedDelayStillAppliesAfterOtherChanges)
{
    CMultiChannelDelay delay(2);
    delay.Init(0, 2);
    delay.SetDelay(5);
    delay.SetChannelDelay(0, 2);
    delay.SetDelay(5);
    EXPECT_EQ(delay.GetLine(0).delay, 5);

    delay.SetChannelCount(3); // the new line starts at 0
    delay.SetDelay(5);
    EXPECT_EQ(delay.GetLine(2).delay, 5);
    EXPECT_EQ(delay.GetLine(2).ring.GetCount(), 8);

    delay.Init(512, 3); // rings back to the minimum length
    delay.SetDelay(600);
    delay.EnsureLength(0);
    EXPECT_EQ(delay.GetLine(1).ring.GetCount(), 512);
    delay.SetDelay(600);
    EXPECT_EQ(delay.GetLine(1).ring.GetCount(), 1024);
}

TEST(DelayLines, SilentBlocksRunOutWithTheDelay)
{
    CMultiChannelDelay delay(1);
    delay.Init(0, 1);
    delay.SetDelay(100);
    CBuffers in(1, 64, 0.5f), out(1, 64);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 64);
    delay.ProcessBlock(b);
    CProcessBlock silent = MakeBlock(nullptr, &out.list, 64);
    EXPECT_TRUE(delay.ProcessSilentBlock(silent));  // 0 fed
    EXPECT_TRUE(delay.ProcessSilentBlock(silent));  // 64 fed
    EXPECT_FALSE(delay.ProcessSilentBlock(silent)); // 128 >= 100
    // The delayed signal really came out during the silent blocks.
    delay.ProcessBlock(b);
    delay.ProcessSilentBlock(silent);
    EXPECT_EQ(out.at(0, 35), 0.0f);
    EXPECT_EQ(out.at(0, 36), 0.5f); // 100 samples after the block started
}

TEST(DelayLines, ZeroDelayCopiesAndForgetsTheRing)
{
    CMultiChannelDelay delay(1);
    delay.Init(0, 1);
    delay.SetDelay(4);
    CBuffers in(1, 8, 1.0f), out(1, 8);
    CProcessBlock b = MakeBlock(&in.list, &out.list, 8);
    delay.ProcessBlock(b);
    EXPECT_FALSE(delay.GetLine(0).cleared);
    delay.SetChannelDelay(0, 0);
    in.Fill(2.0f);
    delay.ProcessBlock(b);
    EXPECT_TRUE(delay.GetLine(0).cleared);
    EXPECT_EQ(out.at(0, 0), 2.0f);
    delay.SetChannelDelay(0, 4);
    in.Fill(0.0f);
    delay.ProcessBlock(b);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out.at(0, i), 0.0f) << "the old signal was dropped";
}

TEST(DelayLines, ChannelsWithoutLinesOrInputs)
{
    CMultiChannelDelay delay(2);
    delay.Init(0, 2);
    delay.SetDelay(1);
    CBuffers in3(3, 4, 1.0f), out(3, 4, 7.0f);
    CProcessBlock b = MakeBlock(&in3.list, &out.list, 4);
    delay.ProcessBlock(b);
    EXPECT_EQ(out.at(2, 0), 7.0f) << "beyond the lines: untouched";
    EXPECT_EQ(out.at(1, 1), 1.0f);

    CBuffers in1(1, 4, 1.0f), out2(3, 4, 7.0f);
    CProcessBlock b1 = MakeBlock(&in1.list, &out2.list, 4);
    delay.ProcessBlock(b1);
    EXPECT_TRUE(out2.streams[1].IsSilent()) << "a line without input is silenced";
    EXPECT_EQ(out2.at(2, 0), 7.0f);
}

// Whatever filled a line (a delayed block, a silent block running out, Feed), an in-place
// block without delay leaves its samples as they are and forgets the ring: a delay set
// afterwards starts from zeros.
TEST(DelayLines, InPlaceWithoutDelayForgetsWhatTheLinesHeld)
{
    enum EFill { kDelayedBlock, kSilentBlock, kFeed, kNothing };
    for (EFill fill : {kDelayedBlock, kSilentBlock, kFeed, kNothing}) {
        CMultiChannelDelay delay(1);
        delay.Init(8, 1);
        CBuffers held(1, 4, 5.0f);
        if (fill == kFeed) {
            // At the delay the blocks below keep: only Feed tells the lines hold something.
            delay.SetDelay(0);
            delay.Feed(MakeBlock(&held.list, nullptr, 4));
        } else if (fill != kNothing) {
            delay.SetDelay(2);
            if (fill == kDelayedBlock)
                delay.ProcessBlock(MakeBlock(&held.list, &held.list, 4));
            else
                delay.ProcessSilentBlock(MakeBlock(nullptr, &held.list, 4));
        }
        delay.SetDelay(0);
        for (int block = 0; block < 2; ++block) {
            CBuffers buffer(1, 4, 3.0f);
            delay.ProcessBlock(MakeBlock(&buffer.list, &buffer.list, 4));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(buffer.at(0, i), 3.0f) << fill << " block " << block << " sample " << i;
        }
        delay.SetDelay(2);
        CBuffers buffer(1, 4, 1.0f);
        delay.ProcessBlock(MakeBlock(&buffer.list, &buffer.list, 4));
        const float expected[] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buffer.at(0, i), expected[i]) << fill << " sample " << i;
    }
}
