#include "tests/dsp/TestFilters.h"

#include "audio/dsp/midi/CBufferMIDITarget.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::Audio::DSP;
using VelkTest::CRecordingFilter;
using VelkTest::CSeparateBuffers;

namespace {

CFilterInitConfig Config(int inputs, int outputs, int index = -1, int blockSize = 64)
{
    CFilterInitConfig c;
    c.inputChannels = inputs;
    c.outputChannels = outputs;
    c.ioConfigurationIndex = index;
    c.blockSize = blockSize;
    return c;
}

} // namespace

TEST(DspBaseFilter, InitResolvesChannelsAndReportsChanges)
{
    struct Case
    {
        int alternatives, index, inputs, outputs, wantIn, wantOut;
    } cases[] = {
        {0, -1, -1, -1, 2, 2}, {0, -1, 8, 8, 2, 2}, {1, 5, -1, -1, 2, 2}, {2, 0, -1, -1, 1, 1}, {2, 1, 1, 8, 1, 2},
    };
    for (const auto& c : cases) {
        CRecordingFilter f(c.alternatives);
        f.Init(48000.0, Config(c.inputs, c.outputs, c.index));
        EXPECT_EQ(f.GetInputChannels(), c.wantIn);
        EXPECT_EQ(f.GetOutputChannels(), c.wantOut);
        EXPECT_EQ(f.resets, 1);
    }

    CRecordingFilter f;
    f.Init(48000.0, Config(-1, -1));
    EXPECT_TRUE(f.lastChanged);
    f.Init(48000.0, Config(-1, -1));
    EXPECT_FALSE(f.lastChanged);
    f.Init(48000.0, Config(-1, -1, -1, 128));
    EXPECT_TRUE(f.lastChanged);

    // Load defaults applies every default, flagged.
    CFilterInitConfig withDefaults = Config(-1, -1);
    withDefaults.loadDefaults = true;
    f.Init(48000.0, withDefaults);
    ASSERT_EQ(f.lastParams.size(), 2u);
    EXPECT_EQ(f.lastParams[1], 2.0);
}

TEST(DspBaseFilter, SilentBlocksHonourTails)
{
    CSeparateBuffers in(2, 64), out(2, 64, 1.0f);
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 64;

    CRecordingFilter noTail;
    noTail.Init(48000.0, Config(-1, -1));
    EXPECT_FALSE(noTail.NeedsProcessing(block));
    EXPECT_FALSE(noTail.ProcessSilentBlock(block));
    EXPECT_EQ(noTail.skipped, 64);
    EXPECT_TRUE(out.streams[0].IsSilent());
    EXPECT_EQ(noTail.processed, 0);

    CRecordingFilter tail(0, 100);
    tail.Init(48000.0, Config(-1, -1));
    EXPECT_FALSE(tail.ProcessSilentBlock(block)); // never processed: no tail to finish
    tail.Process(block);
    EXPECT_TRUE(tail.ProcessSilentBlock(block));
    EXPECT_TRUE(tail.ProcessSilentBlock(block));
    EXPECT_FALSE(tail.ProcessSilentBlock(block));
    EXPECT_EQ(tail.processed, 3);

    CRecordingFilter forever(0, -1);
    forever.Init(48000.0, Config(-1, -1));
    EXPECT_FALSE(forever.ProcessSilentBlock(block));
    forever.Process(block);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(forever.ProcessSilentBlock(block));

    CProcessBlock noOutputs = block;
    noOutputs.outputs = nullptr;
    EXPECT_FALSE(forever.ProcessSilentBlock(noOutputs));
}

TEST(DspBaseFilter, MIDIFilterRunsOnSilentBlockWithEvents)
{
    CSeparateBuffers in(2, 16), out(2, 16);
    Velk::Audio::MIDI::CBufferMIDITarget midi(4);
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 16;
    block.midiInput = &midi.GetEvents();

    CRecordingFilter f(0, 0, true);
    f.Init(48000.0, Config(-1, -1));
    EXPECT_FALSE(f.ProcessSilentBlock(block));
    midi.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(0x90, 60, 100, 3.0));
    EXPECT_TRUE(f.ProcessSilentBlock(block));
    EXPECT_EQ(f.processed, 1);
}

TEST(DspBaseFilter, SkippedSilentBlockAppliesCurrentThenPending)
{
    CRecordingFilter f;
    f.Init(48000.0, Config(-1, -1));
    CFilterPropertiesVariations pair;
    InitForFilter(pair, f, 1);
    CommitChanges(pair, false); // current keeps its flags, pending has none
    CSeparateBuffers in(2, 8), out(2, 8);
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 8;
    block.variations = &pair;
    pair.GetPendingSet().SetParam(0, 4.0);
    EXPECT_FALSE(f.ProcessSilentBlock(block));
    EXPECT_EQ(f.paramsChanged, 1); // only the pending set carries a flag
    EXPECT_EQ(f.lastParams[0], 4.0);

    CProcessBlock plain = block;
    plain.variations = nullptr;
    f.ProcessSilentBlock(plain);
    EXPECT_EQ(f.paramsChanged, 1);
}

TEST(DspBaseFilter, SharedEmptyOutputs)
{
    CRecordingFilter a, b;
    EXPECT_EQ(&a.GetOutputStringsValues(), &b.GetOutputStringsValues());
    EXPECT_EQ(a.GetOutputStringsValues().GetCount(), 0);
    EXPECT_EQ(a.GetOutputCurvesDirty().GetCount(), 0);
    EXPECT_NE(static_cast<const void*>(&a.GetOutputParamsValues()),
              static_cast<const void*>(&a.GetPrivateOutputParamsValues()));
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(a.FindOutput(kind, "Dynamics"), -1);
        EXPECT_EQ(a.FindOutput(kind, "EQ"), -1);
    }
    // A clone copies descriptions and settings.
    a.Init(44100.0, Config(-1, -1));
    std::unique_ptr<IFilter> clone(a.Clone());
    EXPECT_EQ(clone->GetParams().GetCount(), 2);
    EXPECT_STREQ(clone->GetParams().GetAt(1)->GetName(), "B");
    EXPECT_EQ(dynamic_cast<CRecordingFilter&>(*clone).GetSampleRate(), 44100.0);
}
