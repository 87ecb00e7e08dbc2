#include "tests/dsp/TestFilters.h"

#include "audio/dsp/filters/CMIDIActivityMeter.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;
using VelkTest::CCoreDriver;
using VelkTest::CSeparateBuffers;

namespace {

struct MeterFixture : ::testing::Test
{
    CPeakMeter meter {1, -60.0, 0.0, 0.0, true, false};
    CSeparateBuffers none {0, 0};

    CCoreDriver& Drive(int blockSize)
    {
        driver.reset(new CCoreDriver(meter, 48000.0, blockSize));
        return *driver;
    }
    void Feed(CSeparateBuffers& in, int n) { driver->Run(&in.list, &none.list, n); }
    double PeakDb()
    {
        meter.UpdateOutputParams();
        return meter.GetPrivateOutputParamsValues().GetValue(0);
    }

    std::unique_ptr<CCoreDriver> driver;
};

} // namespace

TEST_F(MeterFixture, ReleaseFallsTwentyDecibelsInReleaseTime)
{
    auto& d = Drive(19200);
    d.SetParam(CPeakMeter::kRelease, 400.0); // default already; attack and hold 0
    CSeparateBuffers impulse(1, 1, 1.0f), silence(1, 19200, 0.0f);
    Feed(impulse, 1);
    EXPECT_EQ(PeakDb(), 0.0);
    EXPECT_FALSE(meter.IsClipped(0)); // exactly 1.0 does not clip
    Feed(silence, 19200);
    EXPECT_NEAR(PeakDb(), -20.0, 1e-6);
    // An equal sample neither restarts the hold nor raises the maximum.
    const double before = meter.GetPeakLevel(0);
    CSeparateBuffers equal(1, 1, float(before));
    Feed(equal, 1);
    EXPECT_LE(meter.GetMaximum(0), 1.0);
    CSeparateBuffers over(1, 1, 1.0000001f);
    Feed(over, 1);
    EXPECT_TRUE(meter.IsClipped(0));
    meter.UpdateOutputParams();
    EXPECT_EQ(meter.GetPrivateOutputParamsValues().GetValue(3), 1.0);
}

TEST_F(MeterFixture, ResetSwitchesAndHoldSpeed)
{
    auto& d = Drive(4);
    d.SetParam(CPeakMeter::kHoldResetSpeed, 0.0);
    CSeparateBuffers loud(1, 4, 2.0f), quiet(1, 4, 0.0f);
    Feed(loud, 4);
    ASSERT_TRUE(meter.IsClipped(0));
    for (int i = 0; i < 50; ++i)
        Feed(quiet, 4);
    meter.UpdateOutputParams();
    EXPECT_EQ(meter.GetPrivateOutputParamsValues().GetValue(1), 0.0); // Peak Hold stays at the top (clamped)

    d.SetParam(CPeakMeter::kClipReset, 1.0);
    Feed(quiet, 4);
    EXPECT_FALSE(meter.IsClipped(0));
    Feed(loud, 4);
    d.SetParam(CPeakMeter::kClipReset, 1.0); // same value again: no reset
    Feed(quiet, 4);
    EXPECT_TRUE(meter.IsClipped(0));
    d.SetParam(CPeakMeter::kClipReset, 0.0); // back to 0: resets again
    Feed(quiet, 4);
    EXPECT_FALSE(meter.IsClipped(0));

    d.SetParam(CPeakMeter::kMaxPeakReset, 1.0);
    Feed(quiet, 4);
    EXPECT_EQ(meter.GetMaximum(0), 0.0);
    meter.Reset();
    EXPECT_EQ(meter.GetHoldLevel(0), 0.0);
}

TEST(DspPeakMeter, OutputsIdleResetShortListsAndTail)
{
    CPeakMeter stereo(2, -60.0, 0.0, 6.0, false, true);
    ASSERT_EQ(stereo.GetOutputParams().GetCount(), 8);
    EXPECT_STREQ(stereo.GetOutputParams().GetAt(0)->GetName(), "Peak(1)");
    EXPECT_STREQ(stereo.GetOutputParams().GetAt(7)->GetName(), "Clipped(2)");
    EXPECT_EQ(stereo.GetOutputParams().GetAt(2)->GetMax(), 6.0);
    EXPECT_EQ(stereo.GetOutputParamsValues().GetCount(), 8);
    EXPECT_EQ(stereo.GetPrivateOutputParamsValues().GetCount(), 0);

    CCoreDriver d(stereo, 48000.0, 8);
    EXPECT_EQ(stereo.GetTailLength(), 264000);
    CSeparateBuffers loud(2, 8, 0.5f), none(0, 0), shortList(1, 8, 0.5f);
    d.Run(&shortList.list, &none.list, 8);
    EXPECT_EQ(stereo.GetPeakLevel(0), 0.0); // fewer streams than connected channels
    d.Run(&loud.list, &none.list, 8, 1);
    EXPECT_EQ(stereo.GetPeakLevel(1), 0.5);
    d.Run(&loud.list, &none.list, 8, 0); // idle: levels drop to the floor
    stereo.UpdateOutputParams();
    EXPECT_EQ(stereo.GetOutputParamsValues().GetValue(4), -60.0);
    EXPECT_EQ(stereo.GetOutputParamsValues().GetValue(5), -60.0);
    EXPECT_NEAR(stereo.GetOutputParamsValues().GetValue(6), 20 * std::log10(0.5), 1e-9);
    // Measured again, then idle again: the levels drop again.
    d.Run(&loud.list, &none.list, 8, 1);
    EXPECT_EQ(stereo.GetPeakLevel(0), 0.5);
    d.Run(&loud.list, &none.list, 8, 0);
    EXPECT_EQ(stereo.GetPeakLevel(0), 0.0);
    EXPECT_EQ(stereo.GetHoldLevel(1), 0.0);
}

TEST(DspMIDIActivityMeter, RiseAndFall)
{
    CMIDIActivityMeter meter;
    ASSERT_EQ(meter.GetPrivateOutputParams().GetCount(), 1);
    EXPECT_STREQ(meter.GetPrivateOutputParams().GetAt(0)->GetName(), "MIDI Activity");
    CFilterInitConfig config;
    config.blockSize = 512;
    meter.Init(44100.0, config);

    Velk::Audio::MIDI::CBufferMIDITarget events(4), empty(4);
    events.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(0x90, 60, 1, 0.0));
    CSeparateBuffers none(0, 0);
    CProcessBlock block;
    block.outputs = &none.list;
    block.samplesCount = 512;
    block.midiInput = &events.GetEvents();
    meter.Process(block);
    EXPECT_EQ(meter.GetActivity(), 1.0);
    block.midiInput = &empty.GetEvents();
    meter.Process(block);
    EXPECT_NEAR(meter.GetActivity(), 1.0 - 512.0 / 4410.0, 1e-12);
    for (int i = 0; i < 7; ++i)
        meter.Process(block);
    EXPECT_GT(meter.GetActivity(), 0.0);
    meter.Process(block); // ninth event-free block
    EXPECT_EQ(meter.GetActivity(), 0.0);

    // A block of no samples leaves the light where it is.
    block.midiInput = &events.GetEvents();
    meter.Process(block);
    block.midiInput = &empty.GetEvents();
    EXPECT_TRUE(meter.ProcessSilentBlock(block));
    const double after = meter.GetActivity();
    EXPECT_NEAR(after, 1.0 - 512.0 / 4410.0, 1e-12);
    block.samplesCount = 0;
    meter.Process(block);
    EXPECT_EQ(meter.GetActivity(), after);
    meter.UpdateOutputParams();
    EXPECT_EQ(meter.GetPrivateOutputParamsValues().GetValue(0), after);

    // Through silent blocks it keeps falling while lit (its tail has no end
    // then) and, once out, the silent blocks are skipped (tail 1).
    block.samplesCount = 512;
    block.midiInput = &events.GetEvents();
    meter.Process(block);
    block.midiInput = &empty.GetEvents();
    EXPECT_EQ(meter.GetTailLength(), -1);
    int processed = 0;
    while (processed < 20 && meter.ProcessSilentBlock(block))
        ++processed;
    EXPECT_EQ(processed, 9) << "the ninth silent block puts it out";
    EXPECT_EQ(meter.GetActivity(), 0.0);
    EXPECT_EQ(meter.GetTailLength(), 1);
    meter.Reset();
    meter.UpdateOutputParams();
    EXPECT_EQ(meter.GetPrivateOutputParamsValues().GetValue(0), 0.0);
}

TEST(DspMIDIActivityMeter, FallsAlikeWithoutAMIDIList)
{
    // A block with no MIDI list falls as one with an empty list, down to 0 and staying there.
    Velk::Audio::MIDI::CBufferMIDITarget events(4), empty(4);
    events.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(0x90, 60, 1, 0.0));
    CMIDIActivityMeter withList, withoutList;
    CFilterInitConfig config;
    config.blockSize = 512;
    withList.Init(44100.0, config);
    withoutList.Init(44100.0, config);
    CSeparateBuffers none(0, 0);
    CProcessBlock block;
    block.outputs = &none.list;
    block.samplesCount = 512;
    block.midiInput = &events.GetEvents();
    withList.Process(block);
    withoutList.Process(block);
    for (int i = 0; i < 12; ++i) {
        block.midiInput = &empty.GetEvents();
        withList.Process(block);
        block.midiInput = nullptr;
        withoutList.Process(block);
        ASSERT_EQ(withoutList.GetActivity(), withList.GetActivity()) << i;
    }
    EXPECT_EQ(withoutList.GetActivity(), 0.0);
}

TEST_F(MeterFixture, AttackAndHoldBallistics)
{
    auto& d = Drive(480);
    d.SetParam(CPeakMeter::kAttack, 1.0); // 48 samples to 90 %
    d.SetParam(CPeakMeter::kHold, 2.0);   // 96 samples of hold
    CSeparateBuffers ones(1, 48, 1.0f), zeros(1, 96, 0.0f), more(1, 1, 0.0f);
    Feed(ones, 48);
    EXPECT_NEAR(meter.GetPeakLevel(0), 0.9, 1e-9);
    const double held = meter.GetPeakLevel(0);
    Feed(zeros, 96); // within the hold: no release
    EXPECT_EQ(meter.GetPeakLevel(0), held);
    Feed(more, 1); // the hold has run out: the release starts
    EXPECT_LT(meter.GetPeakLevel(0), held);
    EXPECT_EQ(meter.GetHoldLevel(0), held); // the held level keeps it (meter hold 1500 ms)
}

// Blocks without values to take (a chain's members): an idle block after a measured one
// still drops the levels, later idle ones keep them down, a measured one raises them again.
TEST(DspPeakMeter, IdleBlocksWithoutValuesDropTheLevelsOnce)
{
    CPeakMeter meter(2, -60.0, 0.0, 6.0, false, true);
    CCoreDriver d(meter, 48000.0, 8);
    CSeparateBuffers loud(2, 8, 0.5f), none(0, 0);
    CProcessBlock block;
    block.inputs = &loud.list;
    block.outputs = &none.list;
    block.samplesCount = 8;
    const struct
    {
        int hostFlag;
        double level; // channel 1's peak and hold after the block
    } steps[] = {{1, 0.5}, {0, 0.0}, {0, 0.0}, {1, 0.5}, {1, 0.5}, {0, 0.0}};
    for (const auto& step : steps) {
        block.hostFlag = step.hostFlag;
        meter.Process(block);
        EXPECT_EQ(meter.GetPeakLevel(1), step.level);
        EXPECT_EQ(meter.GetHoldLevel(1), step.level);
    }
}
