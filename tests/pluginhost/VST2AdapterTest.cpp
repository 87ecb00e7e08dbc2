#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTAudioProcessor.h"
#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "core/events/TCommand.h"
#include "core/serialization/CMemDataObject.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Velk::Audio;
using Velk::Audio::VSTHost::CVSTPluginAdapter;
using VelkTest::CBlockStreams;
using VelkTest::RecordOf;
using VelkTest::TestVSTPath;

namespace {

struct CCounter
{
    int count = 0;
    void Hit() { ++count; }
};

std::unique_ptr<CVSTPluginAdapter> Load(const char* name, int32_t id = 0)
{
    return std::unique_ptr<CVSTPluginAdapter>(VSTHost::LoadVSTPlugin(TestVSTPath(name).c_str(), id));
}

void Init(Plugin::IAudioProcessor& p, int block = 512, int ins = 2, int outs = 2)
{
    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = block;
    setup.inputsCount = ins;
    setup.outputsCount = outs;
    p.Initialize(48000.0, setup);
}

CVelkTestRecord& ResetRecord(const char* name)
{
    CVelkTestRecord* r = RecordOf(TestVSTPath(name));
    EXPECT_NE(r, nullptr);
    std::memset(r, 0, sizeof(*r));
    return *r;
}

VstIntPtr Host(int opcode, void* ptr = nullptr, AEffect* effect = nullptr)
{
    return CVSTPluginAdapter::HostCallback(effect, opcode, 0, 0, ptr, 0.0f);
}

} // namespace

TEST(VST2Host, CallbackAnswersWithoutAnAdapter)
{
    EXPECT_EQ(Host(1), 2400);
    EXPECT_EQ(Host(16), 44100);
    EXPECT_EQ(Host(17), 512);
    EXPECT_EQ(Host(34), 1000);
    EXPECT_EQ(Host(38), 1);
    EXPECT_EQ(Host(7), 0);
    char text[80];
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(Host(32, text), 0);
    EXPECT_STREQ(text, "Corvanel Audio");
    EXPECT_EQ(Host(33, text), 0);
    EXPECT_STREQ(text, "Corvanel's VST Host");
    const struct
    {
        const char* text;
        VstIntPtr answer;
    } canDo[] = {{"sizeWindow", 1},       {"SizeWindow", 0},      {"sendVstEvents", 1},   {"sendVstMidiEvent", 1},
                 {"receiveVstMidiEvent", 1}, {"receiveVstEvents", 1}, {"shellCategory", 1}, {"sendVstTimeInfo", 1},
                 {"offline", 0},          {"", 0}};
    for (const auto& c : canDo)
        EXPECT_EQ(Host(37, const_cast<char*>(c.text)), c.answer) << c.text;
    EXPECT_EQ(Host(37, nullptr), 0);
}

// Plug-ins size their state while being made: a host that knows its rate and
// block size tells them from the first call on, and until the first set-up.
TEST(VST2Host, ThePluginIsToldTheHostsFormatFromItsFirstCall)
{
    const struct
    {
        double rate;
        int32_t block;
        int32_t expectedBlock;
        int32_t expectedOpenBlock; // once open, before a set-up
    } cases[] = {{44100.0, 0, 512, 1024}, {96000.0, 256, 256, 256}};
    for (const auto& c : cases) {
        VSTHost::SetVSTDefaultFormat(c.rate, c.block);
        auto plugin = Load("VelkTestEffect");
        ASSERT_TRUE(plugin);
        const CVelkTestRecord& r = *RecordOf(TestVSTPath("VelkTestEffect"));
        EXPECT_EQ(r.entrySampleRate, int32_t(c.rate));
        EXPECT_EQ(r.entryBlockSize, c.expectedBlock);
        EXPECT_EQ(r.openSampleRate, int32_t(c.rate));
        EXPECT_EQ(r.openBlockSize, c.expectedBlock);
        AEffect* effect = plugin->GetEffect();
        EXPECT_EQ(Host(16, nullptr, effect), VstIntPtr(c.rate));
        EXPECT_EQ(Host(17, nullptr, effect), c.expectedOpenBlock);
        Init(*plugin->GetProcessor(), 128);
        EXPECT_EQ(Host(16, nullptr, effect), 48000);
        EXPECT_EQ(Host(17, nullptr, effect), 128);
    }
    VSTHost::SetVSTDefaultFormat(44100.0, 0);
}

TEST(VST2Host, OpensBeforeAskingNamesAndDescribesThePlugin)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    CVelkTestRecord* r = RecordOf(TestVSTPath("VelkTestEffect"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nameQueriesBeforeOpen, 0);
    EXPECT_EQ(r->opcodes[0], 0) << "effOpen first";
    EXPECT_STREQ(plugin->GetProductInfo().GetName(), "Velk Test Effect");
    EXPECT_STREQ(plugin->GetProductInfo().GetMakerName(), "Velk Tests");
    EXPECT_STREQ(plugin->GetProductInfo().GetComment(), "Velk Test Product");
    EXPECT_EQ(plugin->GetProductInfo().GetCategory(), 0);
    ASSERT_NE(plugin->GetEditor(), nullptr);
    EXPECT_EQ(plugin->GetPresetsManager(), nullptr);
    ASSERT_EQ(plugin->GetPresets()->GetCount(), 3);
    auto* preset = const_cast<Plugin::IHostedPreset*>(plugin->GetPresets()->GetAt(2));
    EXPECT_STREQ(preset->GetName(), "Loud");
    preset->Apply();
    EXPECT_EQ(plugin->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 1.0);
    const auto& io = plugin->GetProcessor()->GetProcessInfo();
    EXPECT_STREQ(io.GetInputs().GetAt(1)->GetName(), "In 2");
    EXPECT_STREQ(io.GetOutputs().GetAt(0)->GetName(), "Out 1");
    EXPECT_EQ(plugin->GetProcessor()->GetTailSize(), 128);

    auto synth = Load("VelkTestInstrument");
    ASSERT_TRUE(synth) << "a module exporting only main loads";
    EXPECT_EQ(synth->GetProductInfo().GetCategory(), 1);
    EXPECT_EQ(synth->GetEditor(), nullptr);
}

TEST(VST2Host, RefusesARecordWithoutTheMagicAndReleasesTheModule)
{
    EXPECT_EQ(VSTHost::LoadVSTPlugin(TestVSTPath("VelkTestBadMagic").c_str(), 0), nullptr);
    EXPECT_EQ(dlopen(TestVSTPath("VelkTestBadMagic").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(VSTHost::LoadVSTPlugin((TestVSTPath("VelkTestEffect") + ".missing").c_str(), 0), nullptr);
}

TEST(VST2Host, ModuleLoadCountsAndNewlyLoadedFlag)
{
    const std::string path = TestVSTPath("VelkTestEffect");
    bool fresh = false;
    HMODULE a = PluginHost::LoadPluginModule(path.c_str(), &fresh);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 1);
    HMODULE b = PluginHost::LoadPluginModule(path.c_str(), &fresh);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 2);
    EXPECT_NE(PluginHost::GetPluginModuleEntry(a, "VSTPluginMain"), nullptr);
    EXPECT_TRUE(PluginHost::FreePluginModule(a));
    EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 1);
    EXPECT_TRUE(PluginHost::FreePluginModule(b));
    EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 0);
    EXPECT_FALSE(PluginHost::FreePluginModule(a));
    EXPECT_EQ(PluginHost::GetModuleLoadCount(nullptr), 0);
}

TEST(VST2Host, ProcessesWithGainLatencyAndSetUp)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    CVelkTestRecord& r = ResetRecord("VelkTestEffect");
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p);
    EXPECT_EQ(r.sampleRate, 48000.0f);
    EXPECT_EQ(r.blockSize, 512);
    EXPECT_EQ(r.arrangementIn, 2);
    EXPECT_EQ(r.arrangementOut, 2);
    EXPECT_EQ(r.mainsOn, 1);
    EXPECT_EQ(p.GetLatency(), 64);
    EXPECT_EQ(p.GetIOConfiguration().GetInputs().GetCount(), 2);

    CBlockStreams in(2, 512), out(2, 512);
    in.Data(0)[0] = 1.0f;
    in.Data(1)[0] = -1.0f;
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 512;
    p.Process(block);
    EXPECT_FLOAT_EQ(out.Data(0)[64], 0.5f);
    EXPECT_FLOAT_EQ(out.Data(1)[64], -0.5f);
    EXPECT_FLOAT_EQ(out.Data(0)[63], 0.0f);

    // A mono host input feeds both plug-in inputs.
    CBlockStreams mono(1, 512);
    mono.Data(0)[0] = 0.25f;
    block.inputs = &mono;
    p.Process(block);
    EXPECT_FLOAT_EQ(r.firstInput[0], 0.25f);
    EXPECT_FLOAT_EQ(r.firstInput[1], 0.25f);
    p.Stop();
    EXPECT_EQ(r.mainsOn, 0);
}

TEST(VST2Host, LongBlocksWithoutMaximumRunIn1024Slices)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    CVelkTestRecord& r = ResetRecord("VelkTestEffect");
    Init(*plugin->GetProcessor(), 0);
    EXPECT_EQ(r.blockSize, 1024) << "no maximum announces 1024";
    r.processCalls = 0;
    CBlockStreams in(2, 4096), out(2, 4096);
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 4096;
    in.Data(0)[1024] = 1.0f;
    plugin->GetProcessor()->Process(block);
    ASSERT_EQ(r.processCalls, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.blockSizes[i], 1024);
    EXPECT_FLOAT_EQ(out.Data(0)[1024 + 64], 0.5f) << "pointers advance between slices";
}

TEST(VST2Host, TimeInformationFollowsTheTransport)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    CVelkTestRecord& r = ResetRecord("VelkTestEffect");
    Init(*plugin->GetProcessor());
    CBlockStreams in(2, 64), out(2, 64);
    DSP::CTransportInfo transport;
    transport.tempo = 140.0;
    transport.numerator = 3;
    transport.denominator = 4;
    transport.playing = true;
    transport.musicalPosition = 8.0;
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 64;
    block.transport = &transport;
    plugin->GetProcessor()->Process(block);
    EXPECT_EQ(r.tempo, 140.0);
    EXPECT_EQ(r.ppqPos, 8.0);
    EXPECT_EQ(r.timeSigNumerator, 3);
    EXPECT_TRUE(r.timeFlags & 2) << "playing";
    EXPECT_TRUE(r.timeFlags & 1) << "transport changed";
    EXPECT_TRUE(r.timeFlags & 0x2000) << "time signature valid";
    EXPECT_TRUE(r.timeFlags & 0x400) << "tempo valid";
    transport.numerator = 0;
    plugin->GetProcessor()->Process(block);
    EXPECT_EQ(r.timeSigNumerator, 4);
    EXPECT_EQ(r.timeSigDenominator, 4);
    EXPECT_FALSE(r.timeFlags & 0x2000);
    EXPECT_TRUE(r.timeFlags & 2) << "the playing flag is kept";
    EXPECT_FALSE(r.timeFlags & 1) << "no change since the last block";
}

TEST(VST2Host, MIDIReachesTheInstrumentAndComesBack)
{
    auto synth = Load("VelkTestInstrument");
    ASSERT_TRUE(synth);
    CVelkTestRecord& r = ResetRecord("VelkTestInstrument");
    Plugin::IAudioProcessor& p = *synth->GetProcessor();
    Init(p, 512, 0, 2);
    CBlockStreams out(2, 512);
    MIDI::CBufferMIDITarget events(16);
    events.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 100, 10.0));
    // A system-exclusive message split over three events and two blocks.
    MIDI::CMIDIEvent s1(0xF0, 0x7D, 0x01, 20.0, 4);
    s1.GetData()[3] = 0x02;
    events.ReceiveEvent(s1);
    events.ReceiveEvent(MIDI::CMIDIEvent(0x03, 0x04, 0x05, 21.0, 3));
    MIDI::CBufferMIDITarget received(256);
    Plugin::CProcessBlock block;
    block.outputs = &out;
    block.samplesCount = 512;
    block.midiInput = &events.GetEvents();
    block.midiOutput = &received;
    p.Process(block);
    EXPECT_EQ(r.midiEvents, 1);
    EXPECT_EQ(r.sysExCount, 0) << "still incomplete";
    ASSERT_GE(received.GetCount(), 1);
    const auto* echoed = received.GetEvents().GetAt(0);
    EXPECT_EQ(echoed->GetData()[0], 0x90);
    EXPECT_EQ(echoed->GetData()[1], 60);
    EXPECT_EQ(echoed->GetTime(), 10.0);

    MIDI::CBufferMIDITarget rest(16);
    rest.ReceiveEvent(MIDI::CMIDIEvent(0x06, 0xF7, 0x00, 3.0, 2));
    block.midiInput = &rest.GetEvents();
    received.Clear();
    p.Process(block);
    EXPECT_EQ(r.sysExCount, 1) << "arrives once, complete";
    ASSERT_EQ(r.sysExLength, 9);
    const uint8_t expected[9] = {0xF0, 0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF7};
    EXPECT_EQ(std::memcmp(r.sysEx, expected, 9), 0);
    ASSERT_EQ(received.GetCount(), 3) << "echoed in 4-byte pieces";
    EXPECT_EQ(received.GetEvents().GetAt(0)->GetSize(), 4);
    EXPECT_EQ(received.GetEvents().GetAt(2)->GetData()[0], 0xF7);
    EXPECT_EQ(received.GetEvents().GetAt(2)->GetData()[1], 0x00);
}

TEST(VST2Host, ParametersNotifyChangesAndGestures)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    Plugin::IPluginParam& gain = *plugin->GetProcessor()->GetParams()->GetAt(0);
    Plugin::IPluginParam& drive = *plugin->GetProcessor()->GetParams()->GetAt(1);
    CCounter changes, begins, ends;
    Velk::Core::TCommand<CCounter> onChange(&changes, &CCounter::Hit), onBegin(&begins, &CCounter::Hit),
        onEnd(&ends, &CCounter::Hit);
    gain.GetValueChangedEventProvider().AddListener(&onChange);
    gain.GetBeginCaptureEventProvider().AddListener(&onBegin);
    gain.GetEndCaptureEventProvider().AddListener(&onEnd);
    gain.SetValue(0.5);
    EXPECT_EQ(changes.count, 0) << "same value as a 32-bit float";
    gain.SetValue(0.75);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(gain.GetValue(), 0.75);
    gain.BeginCapture();
    gain.BeginCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(gain.IsCaptured());
    gain.EndCapture();
    EXPECT_EQ(ends.count, 1);
    gain.GetValueChangedEventProvider().RemoveListener(&onChange);
    gain.GetBeginCaptureEventProvider().RemoveListener(&onBegin);
    gain.GetEndCaptureEventProvider().RemoveListener(&onEnd);

    EXPECT_STREQ(gain.GetInfo().GetName(), "Gain");
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "%");
    std::unique_ptr<char[]> text(drive.GetValueAsText());
    drive.SetValue(0.5);
    text.reset(drive.GetValueAsText());
    EXPECT_STREQ(text.get(), "50") << "no display text: the percentage";
    text.reset(gain.GetValueAsText());
    EXPECT_STREQ(text.get(), "-2.5 dB");
    gain.SetValueFromText("0.125");
    EXPECT_EQ(gain.GetValue(), 0.125) << "the plug-in parses its own texts";
    drive.SetValueFromText("20");
    EXPECT_FLOAT_EQ(float(drive.GetValue()), 0.2f);
    double value = 0.0;
    ASSERT_TRUE(gain.GetInfo().GetValueToText()->TextToValue("30", &value));
    EXPECT_DOUBLE_EQ(value, 0.3);
}

TEST(VST2Host, StateRoundTripAndRefusal)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    p.SetParamValue(0, 0.3);
    p.SetParamValue(1, 0.6);
    p.SetParamValue(2, 0.9); // beyond the count: ignored
    Velk::Serialization::CMemDataObject state;
    ASSERT_TRUE(plugin->SerializeTo(state));
    int version = 0, id = 0, program = -1;
    EXPECT_TRUE(state.ReadInt("version", version));
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(state.ReadInt("uniqueID", id));
    EXPECT_EQ(id, 0x566b4731);
    EXPECT_TRUE(state.ReadInt("programNumber", program));
    double p0 = 0.0;
    EXPECT_TRUE(state.ReadDouble("p0", p0));
    EXPECT_FLOAT_EQ(float(p0), 0.3f);
    EXPECT_FALSE(state.Has("chunk"));

    auto other = Load("VelkTestEffect");
    ASSERT_TRUE(other->DeSerializeFrom(state));
    EXPECT_FLOAT_EQ(float(other->GetProcessor()->GetParams()->GetAt(1)->GetValue()), 0.6f);

    // Another plug-in's state applies nothing, not even the bypass.
    Velk::Serialization::CMemDataObject foreign(state);
    foreign.Remove("uniqueID");
    foreign.WriteInt("uniqueID", 1234);
    foreign.Remove("bypassed");
    foreign.WriteBool("bypassed", true);
    foreign.Remove("p0");
    foreign.WriteDouble("p0", 0.9);
    EXPECT_FALSE(other->DeSerializeFrom(foreign));
    EXPECT_FALSE(other->GetProcessor()->IsBypassed());
    EXPECT_FLOAT_EQ(float(other->GetProcessor()->GetParams()->GetAt(0)->GetValue()), 0.3f);

    // A missing parameter takes its default.
    Velk::Serialization::CMemDataObject partialParams(state);
    partialParams.Remove("p1");
    ASSERT_TRUE(other->DeSerializeFrom(partialParams));
    EXPECT_EQ(other->GetProcessor()->GetParams()->GetAt(1)->GetValue(), 0.0);
}

TEST(VST2Host, ShellYieldsItsPluginsAndChunkStates)
{
    VSTHost::CVSTShellIterator shell(TestVSTPath("VelkTestShell").c_str());
    std::vector<std::pair<int32_t, std::string>> found;
    for (shell.First(); !shell.IsDone(); shell.Next())
        found.emplace_back(shell.GetCurrentID(), shell.GetCurrentName());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], std::make_pair(0x566b5331, std::string("Shell One")));
    EXPECT_EQ(found[2], std::make_pair(0x566b5333, std::string("Shell Three")));
    shell.Close();

    VSTHost::CVSTShellIterator single(TestVSTPath("VelkTestEffect").c_str());
    single.First();
    EXPECT_EQ(single.GetCurrentID(), 0);
    EXPECT_STREQ(single.GetCurrentName(), "Velk Test Effect");
    single.Next();
    EXPECT_TRUE(single.IsDone());

    auto two = Load("VelkTestShell", 0x566b5332);
    ASSERT_TRUE(two);
    EXPECT_STREQ(two->GetProductInfo().GetName(), "Shell Two");
    EXPECT_EQ(two->GetUniqueID(), 0x566b5332);
    EXPECT_TRUE(VSTHost::VSTPluginFileContainsID(TestVSTPath("VelkTestShell").c_str(), 0x566b5333));
    EXPECT_FALSE(VSTHost::VSTPluginFileContainsID(TestVSTPath("VelkTestShell").c_str(), 42));
    two->GetProcessor()->SetParamValue(0, 0.875);
    Velk::Serialization::CMemDataObject state;
    ASSERT_TRUE(two->SerializeTo(state));
    ASSERT_TRUE(state.Has("chunk"));
    EXPECT_FALSE(state.Has("p0"));
    auto again = Load("VelkTestShell", 0x566b5332);
    CVelkTestRecord& r = ResetRecord("VelkTestShell");
    ASSERT_TRUE(again->DeSerializeFrom(state));
    EXPECT_EQ(again->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.875);
    EXPECT_EQ(r.lastChunkIndex, 0) << "a version 2 state holds the bank chunk";
    EXPECT_EQ(r.setProgramCalls, 1);

    // Version 1 (or none, in a full stream): a single-program chunk, no program.
    Velk::Serialization::CMemDataObject old(state);
    old.Remove("version");
    r.setProgramCalls = 0;
    r.lastChunkIndex = -1;
    ASSERT_TRUE(again->DeSerializeFrom(old));
    EXPECT_EQ(again->GetStateVersion(), 1);
    EXPECT_EQ(r.lastChunkIndex, 1);
    EXPECT_EQ(r.setProgramCalls, 0);
}

TEST(VST2Host, BypassByTheHostDelaysByTheLatencyAndPassesMIDI)
{
    auto plugin = Load("VelkTestEffect");
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p, 256);
    CCounter bypassChanges;
    Velk::Core::TCommand<CCounter> onBypass(&bypassChanges, &CCounter::Hit);
    ASSERT_NE(p.GetBypassEvents(), nullptr);
    p.GetBypassEvents()->AddListener(&onBypass);
    p.SetBypass(true);
    p.SetBypass(true);
    EXPECT_EQ(bypassChanges.count, 1);
    CVelkTestRecord& r = ResetRecord("VelkTestEffect");
    CBlockStreams in(2, 256), out(2, 256);
    in.Data(0)[0] = 1.0f;
    MIDI::CBufferMIDITarget events(16);
    events.ReceiveEvent(MIDI::CMIDIEvent(0xB0, 7, 100, 5.0));
    MIDI::CBufferMIDITarget passed(16);
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 256;
    block.midiInput = &events.GetEvents();
    block.midiOutput = &passed;
    p.Process(block);
    EXPECT_EQ(r.processCalls, 0) << "the plug-in is not called";
    EXPECT_FLOAT_EQ(out.Data(0)[64], 1.0f) << "input delayed by the latency";
    EXPECT_EQ(passed.GetCount(), 1);
    p.GetBypassEvents()->RemoveListener(&onBypass);
}

