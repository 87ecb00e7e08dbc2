#include "tests/support/AllocationCounter.h"
#include "tests/dsp/TestFilters.h"

#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CMIDIActivityMeter.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;
using VelkTest::CCoreDriver;

namespace {

// A stereo gain, level, peak meter and MIDI activity meter on host buffers
// of either layout, driven block by block like the plug-in core does.
template <class TBuffers>
struct CStereoChain
{
    static constexpr double kRate = 48000.0;
    int blockSize;
    CGain gain;
    CLevel level {2};
    CPeakMeter meter {2, -60.0, 0.0, 0.0, true, true};
    CMIDIActivityMeter activity;
    std::unique_ptr<CCoreDriver> gainDriver, levelDriver, meterDriver, activityDriver;
    TBuffers in, out;
    VelkTest::CSeparateBuffers noChannels {0, 0};
    Velk::Audio::MIDI::CBufferMIDITarget midi {4096};

    explicit CStereoChain(int n)
        : blockSize(n), gain(Settings()), in(2, n), out(2, n)
    {
        midi.growable = false;
        gainDriver.reset(new CCoreDriver(gain, kRate, n));
        levelDriver.reset(new CCoreDriver(level, kRate, n));
        meterDriver.reset(new CCoreDriver(meter, kRate, n));
        activityDriver.reset(new CCoreDriver(activity, kRate, n));
    }
    static CGainSettings Settings()
    {
        CGainSettings s;
        s.channels = 2;
        s.minimum = -20.0;
        s.maximum = 20.0;
        s.format = "%+.1f";
        return s;
    }

    void Block(int index)
    {
        const int n = blockSize;
        for (int i = 0; i < n; ++i) {
            const float v = 0.8f * float(std::sin(0.01 * double(index * n + i)));
            in.at(0, i) = v;
            in.at(1, i) = -v;
        }
        in.streams[0].SetSilentFlag(false);
        in.streams[1].SetSilentFlag(false);
        midi.Clear();
        if (index % 3 == 0)
            midi.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(0x90, 60, 100, double(index % n)));
        if (index % 4 == 1)
            gainDriver->SetParam(0, -6.0 * double(index % 3));
        if (index % 5 == 2)
            levelDriver->SetParam(0, 100.0 - double(index % 50));
        gainDriver->Run(&in.list, &out.list, n);
        levelDriver->Run(&out.list, &out.list, n);
        meterDriver->Run(&out.list, &noChannels.list, n);
        activityDriver->Run(nullptr, &noChannels.list, n, 1, &midi.GetEvents());
        meter.UpdateOutputParams();
        activity.UpdateOutputParams();
        gain.UpdateOutputObjects();
    }

    // Every input silent: the filters get ProcessSilentBlock.
    void SilentBlock()
    {
        in.streams[0].SetSilent(true);
        in.streams[1].SetSilent(true);
        midi.Clear();
        const int n = blockSize;
        gainDriver->RunSilent(&in.list, &out.list, n);
        levelDriver->RunSilent(&out.list, &out.list, n);
        meterDriver->RunSilent(&out.list, &noChannels.list, n);
        activityDriver->RunSilent(nullptr, &noChannels.list, n, &midi.GetEvents());
        meter.UpdateOutputParams();
    }
};

template <class TBuffers>
void RunChain(int blockSize)
{
    CStereoChain<TBuffers> chain(blockSize);
    chain.Block(0); // first block: commits at once
    VelkTest::CAllocationScope scope;
    for (int b = 1; b < 40; ++b)
        chain.Block(b);
    for (int b = 0; b < 4; ++b)
        chain.SilentBlock();
    // A MIDI sort of a full reserve on the audio thread.
    for (int i = 0; i < 4096; ++i)
        chain.midi.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(0x90, 1, 1, double((i * 7919) % 97)));
    chain.midi.Sort();
    EXPECT_EQ(scope.Count(), 0u) << "block size " << blockSize;
    EXPECT_EQ(chain.midi.GetDroppedCount(), 0u);

    // The meters published something sensible.
    const auto& values = chain.meter.GetPrivateOutputParamsValues();
    ASSERT_EQ(values.GetCount(), 8);
    EXPECT_GT(values.GetValue(2), -60.0); // Peak Max of channel 1
    EXPECT_LE(values.GetValue(2), 0.0);
    EXPECT_EQ(values.GetValue(3), 0.0); // never clipped
}

} // namespace

TEST(DspChain, SeparateBuffersAllocateNothingPerBlock)
{
    for (int n : {32, 480, 4096})
        RunChain<VelkTest::CSeparateBuffers>(n);
}

TEST(DspChain, InterleavedBuffersAllocateNothingPerBlock)
{
    for (int n : {64, 512})
        RunChain<VelkTest::CInterleavedBuffer>(n);
}

TEST(DspChain, LayoutsGiveTheSameSamples)
{
    CStereoChain<VelkTest::CSeparateBuffers> a(128);
    CStereoChain<VelkTest::CInterleavedBuffer> b(128);
    for (int blk = 0; blk < 10; ++blk) {
        a.Block(blk);
        b.Block(blk);
        for (int i = 0; i < 128; ++i) {
            ASSERT_EQ(a.out.at(0, i), b.out.at(0, i));
            ASSERT_EQ(a.out.at(1, i), b.out.at(1, i));
        }
    }
    EXPECT_EQ(a.meter.GetPrivateOutputParamsValues().GetValue(0), b.meter.GetPrivateOutputParamsValues().GetValue(0));
    // Silent blocks: gain and level have no tail and only clear; the meter
    // keeps measuring while its tail runs.
    a.SilentBlock();
    EXPECT_TRUE(a.out.streams[0].IsSilent());
    EXPECT_GT(a.meter.GetPeakLevel(0), 0.0);
}
