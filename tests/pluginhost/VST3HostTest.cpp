#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/events/TCommand.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/support/AllocationCounter.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/plugins/vst3/TestRecord3.h"

#include <filesystem>
#include <fstream>
#include <memory>

using namespace Velk::Audio;
using VST3Host::CVST3ClassId;
using VelkTest::CBlockStreams;
namespace fs = std::filesystem;

namespace {

const char* const kEffectId = "56454C4B5445535447414E3150524F43";
const char* const kInstrumentId = "56454C4B54455354494E535452554D31";

CVST3ClassId Id(const char* text)
{
    CVST3ClassId id;
    EXPECT_TRUE(CVST3ClassId::FromString(text, id));
    return id;
}

std::string Bundle(const char* name)
{
    return VelkTest::TestVST3Path(name);
}

template <class T>
T Export(const char* bundle, const char* name)
{
    const std::string so = VST3Host::ResolveVST3ModulePath(Bundle(bundle).c_str());
    void* module = dlopen(so.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    T proc = reinterpret_cast<T>(dlsym(module, name));
    dlclose(module);
    return proc;
}

CVelkTestVST3Record* Record(const char* bundle)
{
    auto proc = Export<VelkTestVST3RecordProc>(bundle, "VelkTestVST3Record");
    return proc ? proc() : nullptr;
}

std::unique_ptr<Plugin::IAudioPlugin> LoadEffect()
{
    return std::unique_ptr<Plugin::IAudioPlugin>(
        VST3Host::LoadVST3Plugin(Bundle("VelkTestVST3Effect").c_str(), Id(kEffectId)));
}

std::unique_ptr<Plugin::IAudioPlugin> LoadInstrument()
{
    return std::unique_ptr<Plugin::IAudioPlugin>(
        VST3Host::LoadVST3Plugin(Bundle("VelkTestVST3Instrument").c_str(), Id(kInstrumentId)));
}

void Init(Plugin::IAudioProcessor& p, int block, int ins = 2, int outs = 2)
{
    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = block;
    setup.inputsCount = ins;
    setup.outputsCount = outs;
    p.Initialize(48000.0, setup);
}

// A block of two channels of 256 frames, an impulse at the first input's
// start.
struct SImpulseBlock
{
    SImpulseBlock()
        : in(2, 256)
        , out(2, 256)
    {
        in.Data(0)[0] = 1.0f;
        block.inputs = &in;
        block.outputs = &out;
        block.samplesCount = 256;
    }
    SImpulseBlock(const SImpulseBlock&) = delete;
    SImpulseBlock& operator=(const SImpulseBlock&) = delete;

    CBlockStreams in;
    CBlockStreams out;
    Plugin::CProcessBlock block;
};

struct CCounter
{
    int count = 0;
    void Hit() { ++count; }
};

} // namespace

TEST(VST3Host, ClassIdsCategoriesAndArrangements)
{
    CVST3ClassId id;
    ASSERT_TRUE(CVST3ClassId::FromString(kEffectId, id));
    EXPECT_EQ(id.ToString(), kEffectId);
    EXPECT_EQ(id.ToString().size(), 32u);
    EXPECT_FALSE(CVST3ClassId::FromString("56454C4B", id));
    EXPECT_FALSE(CVST3ClassId::FromString("Z6454C4B5445535447414E3150524F43", id));
    const struct
    {
        const char* sub;
        int32_t category;
    } categories[] = {{"Fx|Filter|EQ", 6}, {"Fx|Spatial", 0},   {"Spatial|Fx", 14},   {"Instrument|Synth", 1},
                      {"Fx|Analyzer", 3},  {"Fx|Dynamics", 4},  {"Fx|Distortion", 7}, {"Fx|Delay", 8},
                      {"Fx|Reverb", 9},    {"Fx|Modulation", 10}, {"Fx|Generator", 12}, {"", 14}};
    for (const auto& c : categories)
        EXPECT_EQ(VST3Host::MapVST3Category(c.sub), c.category) << c.sub;
    const std::pair<int, uint64_t> arrangements[] = {{0, 0}, {1, 0x80000}, {2, 3}, {6, 0x3F}, {8, 0xFF},
                                                     {9, 0x2D037}, {24, 0x7307FFFF}, {16, 0xFFFF}, {65, 0}};
    for (const auto& a : arrangements)
        EXPECT_EQ(VST3Host::SpeakerArrangementForCode(a.first), a.second) << a.first;
}

TEST(VST3Host, LoadsDescribesAndConnectsTheTwoParts)
{
    auto plugin = LoadEffect();
    ASSERT_TRUE(plugin);
    CVelkTestVST3Record* r = Record("VelkTestVST3Effect");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->moduleEntries, 1);
    EXPECT_EQ(r->componentInitializes, 1);
    EXPECT_EQ(r->controllerInitializes, 1);
    EXPECT_EQ(r->connects, 2);
    const auto& info = plugin->GetProductInfo();
    EXPECT_STREQ(info.GetName(), "Velk Test VST3 Effect");
    EXPECT_STREQ(info.GetMakerName(), "Velk Tests");
    EXPECT_STREQ(info.GetVersion(), "1.2.3");
    EXPECT_EQ(info.GetCategory(), 6);
    EXPECT_NE(plugin->GetEditor(), nullptr);
    EXPECT_EQ(plugin->GetPresetsManager(), nullptr);
    ASSERT_EQ(plugin->GetPresets()->GetCount(), 3);
    EXPECT_STREQ(const_cast<Plugin::IHostedPreset*>(plugin->GetPresets()->GetAt(1))->GetName(), "Medium");
    CVST3ClassId id;
    ASSERT_TRUE(VST3Host::GetVST3PluginClassId(plugin.get(), id));
    EXPECT_EQ(id.ToString(), kEffectId);

    // A module the process has: no second entry call, and no exit while held.
    EXPECT_TRUE(VST3Host::VST3PluginFileContainsClass(Bundle("VelkTestVST3Effect").c_str(), Id(kEffectId)));
    EXPECT_FALSE(VST3Host::VST3PluginFileContainsClass(Bundle("VelkTestVST3Effect").c_str(), Id(kInstrumentId)));
    EXPECT_EQ(r->moduleEntries, 1);
    EXPECT_EQ(r->moduleExits, 0);
    VST3Host::CVST3ShellIterator shell(Bundle("VelkTestVST3Effect").c_str());
    shell.First();
    ASSERT_FALSE(shell.IsDone());
    EXPECT_STREQ(shell.GetCurrentName(), "Velk Test VST3 Effect");
    shell.Next();
    EXPECT_TRUE(shell.IsDone()) << "the controller class is not an audio class";
    EXPECT_EQ(VST3Host::LoadVST3Plugin(Bundle("VelkTestVST3Effect").c_str(), Id(kInstrumentId)), nullptr);
    plugin.reset();
}

TEST(VST3Host, DiscoversConfigurationsAndProcessesInChunks)
{
    auto plugin = LoadEffect();
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    const auto& configurations = p.GetProcessInfo().GetConfigurations();
    ASSERT_EQ(configurations.GetCount(), 4) << "mono and stereo on each side, each pair once";
    EXPECT_EQ(configurations.GetAt(0)->GetInputs().GetCount(), 2) << "the default configuration first";
    EXPECT_EQ(configurations.GetAt(0)->GetOutputs().GetCount(), 2);
    EXPECT_EQ(p.GetLatency(), 32);
    EXPECT_EQ(p.GetTailSize(), 100);

    CVelkTestVST3Record& r = *Record("VelkTestVST3Effect");
    Init(p, 0);
    EXPECT_EQ(r.setupMaxBlock, 1024) << "no maximum: 1024";
    EXPECT_EQ(r.processing, 1);
    r.processCalls = 0;
    CBlockStreams in(2, 2048), out(2, 2048);
    in.Data(0)[0] = 1.0f;
    in.Data(1)[1100] = 1.0f;
    DSP::CTransportInfo transport;
    transport.playing = true;
    transport.positionInSamples = 5000;
    transport.tempo = 90.0;
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 2048;
    block.transport = &transport;
    p.Process(block);
    ASSERT_EQ(r.processCalls, 2);
    EXPECT_EQ(r.blockSizes[0], 1024);
    EXPECT_EQ(r.blockSizes[1], 1024);
    EXPECT_EQ(r.projectSamples[0], 5000);
    EXPECT_EQ(r.projectSamples[1], 6024) << "the context advances between chunks";
    EXPECT_EQ(r.tempo, 90.0);
    EXPECT_FLOAT_EQ(out.Data(0)[32], 0.5f);
    EXPECT_FLOAT_EQ(out.Data(1)[1132], 0.5f) << "channel pointers advance between chunks";

    // One host input feeds both channels of a stereo bus.
    CBlockStreams mono(1, 2048);
    mono.Data(0)[10] = 1.0f;
    block.inputs = &mono;
    out.Clear();
    p.Process(block);
    EXPECT_FLOAT_EQ(out.Data(0)[42], 0.5f);
    EXPECT_FLOAT_EQ(out.Data(1)[42], 0.5f);
}

TEST(VST3Host, ParametersFlowBetweenFrameworkControllerAndProcessor)
{
    auto plugin = LoadEffect();
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p, 256);
    Plugin::IPluginParams& params = *p.GetParams();
    ASSERT_EQ(params.GetCount(), 4) << "the trailing read-only parameter is not listed";
    EXPECT_STREQ(params.GetAt(0)->GetInfo().GetName(), "Gain");
    EXPECT_STREQ(params.GetAt(0)->GetInfo().GetUnit(), "x");
    const auto& mode = params.GetAt(2)->GetInfo();
    EXPECT_EQ(mode.GetType(), 1);
    EXPECT_EQ(mode.GetMin(), 0.0);
    EXPECT_EQ(mode.GetMax(), 4.0);
    char* text = nullptr;
    mode.GetValueToText()->ValueToText(3.0, &text);
    ASSERT_NE(text, nullptr);
    double parsed = -1.0;
    EXPECT_TRUE(mode.GetValueToText()->TextToValue(text, &parsed));
    EXPECT_EQ(parsed, 3.0);
    delete[] text;
    EXPECT_EQ(params.GetAt(1)->GetInfo().GetType(), 0) << "one step: boolean";
    // The mapper is lent, as every description lends it: asking twice gives the same one.
    const Velk::DataModel::Objects::IParamPositionMapper* mapper = mode.GetPositionMapper();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mode.GetPositionMapper(), mapper);
    EXPECT_DOUBLE_EQ(mapper->PositionToValue(mapper->ValueToPosition(3.0)), 3.0);

    CVelkTestVST3Record& r = *Record("VelkTestVST3Effect");
    SImpulseBlock impulse;
    CBlockStreams& out = impulse.out;
    Plugin::CProcessBlock& block = impulse.block;
    r.pointCount = 0;
    params.GetAt(0)->SetValue(0.5); // the controller's value already
    p.Process(block);
    EXPECT_EQ(r.pointCount, 0) << "an unchanged value sends nothing";
    CCounter changes;
    Velk::Core::TCommand<CCounter> onChange(&changes, &CCounter::Hit);
    params.GetAt(0)->GetValueChangedEventProvider().AddListener(&onChange);
    params.GetAt(0)->SetValue(0.25);
    EXPECT_EQ(changes.count, 1);
    p.Process(block);
    ASSERT_EQ(r.pointCount, 1);
    EXPECT_EQ(r.pointIds[0], 0u);
    EXPECT_EQ(r.pointValues[0], 0.25);
    EXPECT_FLOAT_EQ(out.Data(0)[32], 0.25f);
    params.GetAt(0)->GetValueChangedEventProvider().RemoveListener(&onChange);

    // Bypass through the plug-in's own parameter: it keeps processing.
    const int before = r.processCalls;
    p.SetBypass(true);
    EXPECT_TRUE(p.IsBypassed());
    EXPECT_EQ(params.GetAt(1)->GetValue(), 1.0);
    p.Process(block);
    EXPECT_EQ(r.processCalls, before + 1);
    EXPECT_FLOAT_EQ(out.Data(0)[32], 1.0f);

    // A preset is a program-change value handed to both sides.
    const_cast<Plugin::IHostedPreset*>(plugin->GetPresets()->GetAt(2))->Apply();
    EXPECT_EQ(params.GetAt(3)->GetInfo().GetValueToText() != nullptr, true);
    p.Process(block);
    bool sawProgram = false;
    for (int i = 0; i < std::min(r.pointCount, 16); ++i)
        sawProgram = sawProgram || (r.pointIds[i] == 3u && r.pointValues[i] == 1.0);
    EXPECT_TRUE(sawProgram);
}

TEST(VST3Host, StateRoundTripsAndPresetFiles)
{
    VelkTest::CTempFolder folder;
    auto plugin = LoadEffect();
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p, 128);
    p.GetParams()->GetAt(0)->SetValue(0.125);
    p.GetParams()->GetAt(2)->SetValue(2.0);
    CBlockStreams in(2, 128), out(2, 128);
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 128;
    p.Process(block); // the processor part takes the gain
    Velk::Serialization::CMemDataObject state;
    ASSERT_TRUE(plugin->SerializeTo(state));
    EXPECT_TRUE(state.Has("chunk"));
    EXPECT_TRUE(state.Has("controllerChunk"));

    auto other = LoadEffect();
    ASSERT_TRUE(other->DeSerializeFrom(state));
    EXPECT_EQ(other->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.125);
    EXPECT_EQ(other->GetProcessor()->GetParams()->GetAt(2)->GetValue(), 2.0);

    Velk::Serialization::CMemDataObject withoutController(state);
    withoutController.Remove("controllerChunk");
    EXPECT_TRUE(other->DeSerializeFrom(withoutController));
    Velk::Serialization::CXmlDataObject partial("Root");
    ASSERT_TRUE(partial.Parse("<Root bypassed=\"1\"/>", 20));
    EXPECT_FALSE(other->DeSerializeFrom(partial)) << "a full stream needs version and chunk";

    // Preset files.
    EXPECT_STREQ(plugin->GetPresetLoader()->GetFileFilter(), "*.vstpreset");
    const std::string preset = folder / "a.vstpreset";
    ASSERT_TRUE(plugin->GetPresetSaver()->SaveFile(preset.c_str()));
    other->GetProcessor()->GetParams()->GetAt(0)->SetValue(0.75);
    ASSERT_TRUE(other->GetPresetLoader()->LoadFile(preset.c_str()));
    EXPECT_EQ(other->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.125);

    auto synth = LoadInstrument();
    ASSERT_TRUE(synth);
    EXPECT_FALSE(synth->GetPresetLoader()->LoadFile(preset.c_str())) << "another plug-in's preset";
    std::ifstream source(preset, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    for (size_t cut : {size_t(10), bytes.size() / 2, bytes.size() - 4}) {
        std::ofstream bad(folder / "bad.vstpreset", std::ios::binary);
        bad.write(bytes.data(), std::streamsize(cut));
        bad.close();
        other->GetProcessor()->GetParams()->GetAt(0)->SetValue(0.75);
        EXPECT_FALSE(other->GetPresetLoader()->LoadFile((folder / "bad.vstpreset").c_str())) << cut;
        EXPECT_EQ(other->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.75) << cut;
    }
}

TEST(VST3Host, InstrumentIsInitialisedOnceAndMapsMIDI)
{
    auto synth = LoadInstrument();
    ASSERT_TRUE(synth);
    CVelkTestVST3Record& r = *Record("VelkTestVST3Instrument");
    EXPECT_EQ(r.componentInitializes, 1) << "one object: initialised once";
    EXPECT_EQ(synth->GetProductInfo().GetCategory(), 1);
    EXPECT_EQ(synth->GetEditor(), nullptr);
    Plugin::IAudioProcessor& p = *synth->GetProcessor();
    Init(p, 0, 0, 2);
    r.pointCount = 0;
    CBlockStreams out(2, 2048);
    MIDI::CBufferMIDITarget midi(16), received(64);
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 127, 10.0));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0xB0, 7, 64, 20.0));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0xE0, 0x00, 0x40, 30.0)); // centre
    MIDI::CMIDIEvent s1(0xF0, 0x7D, 0x01, 40.0, 4);
    s1.GetData()[3] = 0x02;
    midi.ReceiveEvent(s1);
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x03, 0x04, 0x05, 41.0, 3));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x06, 0xF7, 0x00, 42.0, 2));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 62, 100, 1500.0));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 64, 100, 2048.0)); // beyond the block
    Plugin::CProcessBlock block;
    block.outputs = &out;
    block.samplesCount = 2048;
    block.midiInput = &midi.GetEvents();
    block.midiOutput = &received;
    p.Process(block);
    EXPECT_EQ(r.noteOns, 2);
    EXPECT_EQ(r.lastNoteOffset, 1500 - 1024) << "delivered in the second chunk";
    EXPECT_EQ(r.sysExCount, 1);
    EXPECT_EQ(r.sysExLength, 9);
    ASSERT_GE(r.pointCount, 2);
    EXPECT_EQ(r.pointIds[0], 0u);
    EXPECT_EQ(r.pointOffsets[0], 20);
    EXPECT_DOUBLE_EQ(r.pointValues[0], 64.0 / 127.0);
    EXPECT_EQ(r.pointIds[1], 1u);
    EXPECT_DOUBLE_EQ(r.pointValues[1], 8192.0 / 16383.0);
    ASSERT_GE(received.GetCount(), 2);
    const auto* echoed = received.GetEvents().GetAt(0);
    EXPECT_EQ(echoed->GetData()[0], 0x90);
    EXPECT_EQ(echoed->GetData()[1], 60);
    EXPECT_EQ(echoed->GetData()[2], 127);
    EXPECT_EQ(echoed->GetTime(), 10.0);
    synth.reset();
    // The module is gone with the last instance: nothing to read any more.
}

TEST(VST3Host, ProcessingAllocatesNothingPerBlock)
{
    auto effect = LoadEffect();
    auto synth = LoadInstrument();
    ASSERT_TRUE(effect && synth);
    Init(*effect->GetProcessor(), 256);
    Init(*synth->GetProcessor(), 256, 0, 2);
    CBlockStreams in(2, 256), out(2, 256);
    MIDI::CBufferMIDITarget midi(16), received(1024);
    received.growable = false;
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 100, 5.0));
    midi.ReceiveEvent(MIDI::CMIDIEvent(0xB0, 7, 90, 9.0));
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
        effect->GetProcessor()->SetParamValue(0, 0.1 + 0.01 * k);
        effect->GetProcessor()->Process(block);
        synth->GetProcessor()->Process(block);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

// What velk-host plugin does: the class list holds the module while the
// plug-in is made from it (one entry, one mapping), and the plug-in is made
// without handing its own changes to a message loop the thread never runs.
TEST(VST3Host, APluginMadeWhileItsClassListHoldsTheModuleEntersItOnceAndRunsWithoutThreadRefreshes)
{
    VST3Host::CVST3ShellIterator classes(Bundle("VelkTestVST3Effect").c_str());
    classes.First();
    ASSERT_FALSE(classes.IsDone());
    CVelkTestVST3Record* r = Record("VelkTestVST3Effect");
    ASSERT_NE(r, nullptr);
    const int32_t entries = r->moduleEntries, exits = r->moduleExits;
    VST3Host::SetVST3ThreadRefreshes(false);
    auto plugin = LoadEffect();
    VST3Host::SetVST3ThreadRefreshes(true);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(r->moduleEntries, entries) << "the module is entered once";
    classes.Close();
    EXPECT_EQ(r->moduleExits, exits) << "the plug-in still holds the module";

    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p, 256);
    SImpulseBlock impulse;
    CBlockStreams& out = impulse.out;
    Plugin::CProcessBlock& block = impulse.block;
    r->pointCount = 0;
    p.GetParams()->GetAt(0)->SetValue(0.25);
    p.Process(block);
    ASSERT_EQ(r->pointCount, 1);
    EXPECT_EQ(r->pointValues[0], 0.25);
    EXPECT_FLOAT_EQ(out.Data(0)[32], 0.25f);
    EXPECT_EQ(p.GetParams()->GetAt(0)->GetValue(), 0.25);
}

TEST(VST3PropertyValue, SavesRelativeToTheFolderAndRestoresAfterAMove)
{
    VelkTest::CTempFolder folder;
    VelkTest::CScopedEnv env(PluginHost::kVST3PathVariable, folder / "vst3");
    fs::create_directories(folder / "vst3");
    fs::copy(Bundle("VelkTestVST3Effect"), folder / "vst3/VelkTestVST3Effect.vst3", fs::copy_options::recursive);
    VST3Host::CVST3PluginPropertyLoader loader;
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> loaded(
        loader.Load((folder / "vst3/VelkTestVST3Effect.vst3").c_str()));
    auto* value = dynamic_cast<VST3Host::CVST3PluginPropertyValue*>(loaded.get());
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetPluginName(), "Velk Test VST3 Effect");
    value->InitAudio({48000.0, 256, 2, 2, 0, 0});
    value->GetPlugin()->GetItem()->GetProcessor()->GetParams()->GetAt(0)->SetValue(0.375);
    CBlockStreams in(2, 256), out(2, 256);
    Plugin::CProcessBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.samplesCount = 256;
    value->GetPlugin()->GetItem()->GetProcessor()->Process(block); // the processor part takes the value
    Velk::Serialization::CXmlDataObject xml("Root");
    ASSERT_TRUE(value->SerializeTo(xml));
    char* text = nullptr;
    ASSERT_TRUE(xml.ToString(&text));
    const std::string saved = text;
    delete[] text;
    EXPECT_NE(saved.find("path=\"VelkTestVST3Effect\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string("pluginID=\"") + kEffectId + "\""), std::string::npos);
    EXPECT_NE(saved.find(std::string("plugin") + kEffectId), std::string::npos);
    loaded.reset();

    fs::create_directories(folder / "vst3/Maker");
    fs::rename(folder / "vst3/VelkTestVST3Effect.vst3", folder / "vst3/Maker/VelkTestVST3Effect.vst3");
    Velk::Serialization::CXmlDataObject back("Root");
    ASSERT_TRUE(back.Parse(saved.c_str(), saved.size()));
    VST3Host::CVST3PluginPropertyValue restored;
    EXPECT_TRUE(restored.DeSerializeFrom(back));
    ASSERT_NE(restored.GetPlugin(), nullptr);
    EXPECT_EQ(restored.GetPath(), folder / "vst3/Maker/VelkTestVST3Effect.vst3");
    EXPECT_EQ(restored.GetPlugin()->GetItem()->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.375);
}

// Many modules are built without type information (or with a copy of the SDK
// of their own): the host calls their objects without checking them against
// its own types, so the sanitizer build hosts them too.
TEST(VST3Host, ModulesWithoutTypeInformationAreListedLoadedAndRun)
{
    VST3Host::CVST3ShellIterator classes(Bundle("VelkTestVST3NoRtti").c_str());
    classes.First();
    ASSERT_FALSE(classes.IsDone());
    EXPECT_EQ(classes.GetCurrentClassId().ToString(), kEffectId);
    classes.Close();
    std::unique_ptr<Plugin::IAudioPlugin> plugin(
        VST3Host::LoadVST3Plugin(Bundle("VelkTestVST3NoRtti").c_str(), Id(kEffectId)));
    ASSERT_TRUE(plugin);
    Plugin::IAudioProcessor& p = *plugin->GetProcessor();
    Init(p, 256);
    p.SetParamValue(0, 0.25);
    SImpulseBlock impulse;
    CBlockStreams& out = impulse.out;
    Plugin::CProcessBlock& block = impulse.block;
    p.Process(block);
    EXPECT_FLOAT_EQ(out.Data(0)[32], 0.25f);
    Velk::Serialization::CMemDataObject state;
    EXPECT_TRUE(plugin->SerializeTo(state));
    p.Stop();
}
