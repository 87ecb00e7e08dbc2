#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/pluginhost/core/CAudioPluginWrapper.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "core/serialization/CMemDataObject.h"
#include "tests/support/AllocationCounter.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <cmath>
#include <memory>

using namespace Velk::Audio;
using PluginHost::CAudioPluginWrapper;
using VelkTest::CBlockStreams;

namespace {

// Records what the oversampling wrapper hands to the plug-in.
class CProbeProcessor : public Plugin::IAudioProcessor
{
public:
    const DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const DSP::IIOConfiguration& GetIOConfiguration() const override { return m_info; }
    int32_t GetTailSize() const override { return tail; }
    int32_t GetLatency() const override { return latency; }
    void Initialize(double rate, const Plugin::CProcessorSetup& setup) override
    {
        sampleRate = rate;
        maxBlock = setup.maxBlockSize;
    }
    void Start() override {}
    void Process(const Plugin::CProcessBlock& b) override
    {
        ++blocks;
        samples = b.samplesCount;
        midiTimes.clear();
        if (b.midiInput)
            for (int32_t i = 0; i < b.midiInput->GetCount(); ++i)
                midiTimes.push_back(b.midiInput->GetAt(i)->GetTime());
        position = b.transport ? b.transport->GetPositionInSamples() : -1;
        if (b.outputs)
            for (int32_t c = 0; c < b.outputs->GetCount(); ++c) {
                float* out = b.outputs->GetAt(c)->GetSamples();
                for (int i = 0; i < b.samplesCount; ++i)
                    out[i] = 0.5f;
            }
    }
    void Reset() override {}
    void Stop() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
    const Plugin::IPluginParams* GetParams() const override { return nullptr; }
    Plugin::IPluginParams* GetParams() override { return nullptr; }
    const Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t, double) override {}

    DSP::CProcessInfo m_info {2, 2};
    int32_t tail = 0, latency = 0, maxBlock = 0, blocks = 0, samples = 0;
    double sampleRate = 0.0;
    int64_t position = 0;
    std::vector<double> midiTimes;
};

class CProbePlugin : public Plugin::IAudioPlugin
{
public:
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
    Plugin::IAudioProcessor* GetProcessor() override { return &processor; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Plugin::IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }

    CProbeProcessor processor;
    DSP::CFilterProductInfo m_info {"", "Probe", "", "", "", 0, ""};
};

} // namespace

TEST(OversamplingWrapper, CorrectsLatencyTailTimesAndTransport)
{
    auto* probe = new CProbePlugin;
    probe->processor.tail = 3;
    probe->processor.latency = 100;
    CAudioPluginWrapper wrapper(probe, 2.0, 0);
    auto& p = *static_cast<CAudioPluginWrapper::CAudioProcessorWrapper*>(wrapper.GetProcessor());
    EXPECT_EQ(p.GetTailSize(), 2) << "1.5 rounds away from zero";
    probe->processor.tail = -1;
    EXPECT_EQ(p.GetTailSize(), -1);
    EXPECT_EQ(p.GetLatency(), 50) << "no resampler delay before set-up";

    // Before set-up blocks pass through unchanged.
    CBlockStreams in(2, 64), out(2, 64);
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 64;
    p.Process(block);
    EXPECT_EQ(probe->processor.samples, 64);

    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = 64;
    p.Initialize(48000.0, setup);
    EXPECT_EQ(probe->processor.sampleRate, 96000.0);
    EXPECT_EQ(probe->processor.maxBlock, 128);
    const double inLatency = p.GetInputLatency();
    EXPECT_EQ(p.GetLatency(), PluginHost::Near(50.0 + inLatency + p.GetOutputLatency()));

    MIDI::CBufferMIDITarget midi(8);
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 100, 10.0));
    DSP::CTransportInfo transport;
    transport.positionInSamples = 1000;
    block.midiInput = &midi.GetEvents();
    block.transport = &transport;
    p.Process(block);
    EXPECT_EQ(probe->processor.samples, 128);
    ASSERT_EQ(probe->processor.midiTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(probe->processor.midiTimes[0], (10.0 + inLatency) * 2.0);
    EXPECT_EQ(probe->processor.position, PluginHost::Near((1000.0 - inLatency) * 2.0));

    // No inputs: the plug-in still runs for the oversampled length.
    block.inputs = nullptr;
    block.midiInput = nullptr;
    p.Process(block);
    EXPECT_EQ(probe->processor.samples, 128);
}

TEST(OversamplingWrapper, AtRatioFourAMIDINoteLandsScaled)
{
    auto* probe = new CProbePlugin;
    CAudioPluginWrapper wrapper(probe, 4.0, 0);
    auto& p = *static_cast<CAudioPluginWrapper::CAudioProcessorWrapper*>(wrapper.GetProcessor());
    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = 32;
    p.Initialize(44100.0, setup);
    CBlockStreams in(2, 32), out(2, 32);
    MIDI::CBufferMIDITarget midi(8);
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 100, 10.0));
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 32;
    block.midiInput = &midi.GetEvents();
    p.Process(block);
    ASSERT_EQ(probe->processor.midiTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(probe->processor.midiTimes[0], (10.0 + p.GetInputLatency()) * 4.0);
}

TEST(HostedProcessing, AllocatesNothingPerBlock)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> effect(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
    std::unique_ptr<VSTHost::CVSTPluginAdapter> synth(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestInstrument").c_str(), 0));
    ASSERT_TRUE(effect && synth);
    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = 256;
    effect->GetProcessor()->Initialize(48000.0, setup);
    synth->GetProcessor()->Initialize(48000.0, setup);
    CBlockStreams in(2, 256), out(2, 256), mono(1, 256);
    MIDI::CBufferMIDITarget midi(64), received(1024);
    received.growable = false;
    for (int i = 0; i < 8; ++i)
        midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, uint8_t(60 + i), 100, double(i * 10)));
    DSP::CTransportInfo transport;
    transport.playing = true;
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 256;
    block.midiInput = &midi.GetEvents();
    block.midiOutput = &received;
    block.transport = &transport;
    effect->GetProcessor()->Process(block);
    synth->GetProcessor()->Process(block);
    VelkTest::CAllocationScope scope;
    for (int k = 0; k < 20; ++k) {
        received.Clear();
        block.inputs = k % 2 ? &mono : &in;
        effect->GetProcessor()->Process(block);
        synth->GetProcessor()->Process(block);
        effect->GetProcessor()->SetParamValue(0, 0.25 + 0.01 * k);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_GT(received.GetCount(), 0);
}

TEST(HostingMaps, IOMapCountsMappingsAndPersistence)
{
    DSP::CProcessorIOMap map;
    EXPECT_FALSE(map.IsSet());
    EXPECT_EQ(map.GetInputChannel(0), -1);
    map.SetInputsCount(2);
    EXPECT_EQ(map.GetInputsMap(), (std::vector<int32_t> {0, 1}));
    EXPECT_EQ(map.GetReverseInputsMap(), (std::vector<int32_t> {0, 1}));
    map.SetInputMapping(0, 3);
    map.SetInputMapping(1, 3);
    EXPECT_EQ(map.GetReverseInputsMap()[3], 1) << "the higher plug-in input wins";
    map.SetInputMapping(5, 1); // beyond the map: ignored
    EXPECT_EQ(map.GetInputsMap().size(), 2u);

    Velk::Serialization::CMemDataObject unset;
    ASSERT_TRUE(DSP::CProcessorIOMap().SerializeTo(unset));
    EXPECT_FALSE(unset.Has("inputsMap"));
    EXPECT_FALSE(unset.Has("outputsMap"));

    map.SetOutputsCount(1);
    map.SetMuteUnusedChannels(true);
    Velk::Serialization::CMemDataObject stored;
    ASSERT_TRUE(map.SerializeTo(stored));
    DSP::CProcessorIOMap back;
    ASSERT_TRUE(back.DeSerializeFrom(stored));
    EXPECT_TRUE(back == map);
    EXPECT_EQ(back.GetReverseInputsMap(), (std::vector<int32_t> {-1, -1, -1, 1}));

    // A stored count far beyond any channel list is cut down.
    stored.Remove("inputsCount");
    stored.WriteInt("inputsCount", 1 << 30);
    DSP::CProcessorIOMap hostile;
    hostile.DeSerializeFrom(stored);
    EXPECT_LE(hostile.GetInputsMap().size(), size_t(DSP::CProcessorIOMap::kMaxChannels));
}

TEST(HostingMaps, MIDIRoutingAndParameterMappingTables)
{
    using C = PluginHost::CMIDIRoutingTable::MIDIConnection;
    PluginHost::CMIDIRoutingTable routes;
    EXPECT_TRUE(routes.AddConnection(C {0, 1, 1, 0, 0}));
    EXPECT_TRUE(routes.AddConnection(C {0, 1, 1, 0, 5}));
    ASSERT_EQ(routes.GetConnections().size(), 1u) << "a channel replaces the all-channels connection";
    EXPECT_EQ(routes.GetConnections()[0].channel, 5);
    EXPECT_TRUE(routes.AddConnection(C {0, 1, 1, 0, 6}));
    EXPECT_FALSE(routes.AddConnection(C {0, 1, 1, 0, 6}));
    EXPECT_TRUE(routes.AddConnection(C {0, 1, 1, 0, 0}));
    ASSERT_EQ(routes.GetConnections().size(), 1u) << "all channels removes every channel-specific one";
    EXPECT_FALSE(routes.AddConnection(C {0, 1, 1, -1, 0}));
    EXPECT_NE(routes.Find(C {-1, -1, 1, -1, 0}), nullptr);
    Velk::Serialization::CMemDataObject data;
    ASSERT_TRUE(routes.SerializeTo(data));
    PluginHost::CMIDIRoutingTable copy;
    ASSERT_TRUE(copy.DeSerializeFrom(data));
    EXPECT_TRUE(copy.IsEqual(&routes));
    routes.RemoveMatching(C {0, -1, -1, -1, 0});
    EXPECT_TRUE(routes.GetConnections().empty());

    PluginHost::CParamsMappingTable table(2);
    table.GetMap()[0].Add(0, 3);
    table.GetMap()[0].Add(0, 3);
    table.GetMap()[1].Add(1, 2);
    EXPECT_EQ(table.GetMap()[0].entries.size(), 1u);
    Velk::Serialization::CMemDataObject mapped;
    ASSERT_TRUE(table.SerializeTo(mapped));
    PluginHost::CParamsMappingTable back;
    ASSERT_TRUE(back.DeSerializeFrom(mapped));
    EXPECT_TRUE(back.IsEqual(&table));
    EXPECT_FALSE(back.IsEqual(&copy));
    EXPECT_TRUE(back.GetMap()[1].RemovePlugin(1));
    EXPECT_FALSE(back.IsEqual(&table));
}
