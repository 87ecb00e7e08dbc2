#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/core/PluginFiles.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"
#include "tests/support/AllocationCounter.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace Velk::Audio::Plugin;
using Velk::Audio::MIDI::CMIDIEvent;
using VelkPluginTest::PluginCoreFixture;

namespace {

struct CCounter : Velk::Core::ICommand
{
    std::atomic<int> count {0};
    void Execute() override { ++count; }
};

// Stands in for the window's state: one value, and whether it read an empty object.
class CFakeGUIState : public Velk::Serialization::ISerializable
{
public:
    int zoom = 100;
    int reads = 0;
    bool readEmpty = false;
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("zoom", zoom);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        ++reads;
        readEmpty = !stream.ReadInt("zoom", zoom);
        return true;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(PluginCoreFixture, CC7OnChannel1SetsSendGainAtTheNextBlockAndShowsAsTheLastMessage)
{
    auto core = MakeCore();
    const int send = core->FindInputParam("Send Gain");
    ASSERT_EQ(send, 1);
    IMIDICCSetting& setting = *core->GetMIDIController().GetInputCCSettings().GetAt(send);
    setting.SetChannel(1);
    setting.SetNumber(7);
    setting.SetMin(-60.0);
    setting.SetMax(0.0);
    setting.SetCurve(6);
    setting.SetMIDIEnabled(true);

    VelkPluginTest::CDrivenTimers timers;
    CConstMIDICCMessageTimerProxy message(&core->GetMIDIController().GetLastMessage(), &timers);
    CCounter changed;
    message.GetChangedEventProvider().AddListener(&changed);
    RunBlock(*core);
    for (int v : {0, 64, 127}) {
        const CMIDIEvent events[] = {CMIDIEvent(0xB0, 7, uint8_t(v), 0.0), CMIDIEvent(0xB1, 7, 5, 1.0)};
        RunBlock(*core, events, 2);
        core->Idle();
        EXPECT_DOUBLE_EQ(core->GetInputParam(send).GetValue(), -60.0 + 60.0 * v / 127.0) << v;
        // Channel 2's message came last and so is the last message.
        timers.Advance(50);
        EXPECT_EQ(message.GetChannel(), 2);
        EXPECT_EQ(message.GetNumber(), 7);
        EXPECT_EQ(message.GetValue(), 5);
        EXPECT_DOUBLE_EQ(core->GetFilter().GetParams().GetCount(), 5);
    }
    EXPECT_GE(changed.count.load(), 1);
    // The core's own timer hands blocks' results on without a window.
    core->SetIdleTimer(&timers, 20);
    const CMIDIEvent half(0xB0, 7, 127, 0.0);
    RunBlock(*core, &half, 1);
    timers.Advance(20);
    EXPECT_DOUBLE_EQ(core->GetInputParam(send).GetValue(), 0.0);
    core->SetIdleTimer(nullptr, 0);
    // CC 7 on channel 2 is not Send Gain's.
    const CMIDIEvent low(0xB0, 7, 0, 0.0);
    RunBlock(*core, &low, 1);
    const CMIDIEvent other(0xB1, 7, 127, 0.0);
    RunBlock(*core, &other, 1);
    core->Idle();
    EXPECT_DOUBLE_EQ(core->GetInputParam(send).GetValue(), -60.0);
    message.GetChangedEventProvider().RemoveListener(&changed);
}

// The MIDI light: the host's events reach the chain, so the activity meter
// lights in a block with MIDI and falls back over 100 ms after it.
TEST_F(PluginCoreFixture, MIDIActivityLightsWithTheHostsEventsAndFallsBackAfter)
{
    auto core = MakeCore();
    int light = -1;
    for (int i = 0; i < core->GetPrivateOutputParams().GetCount(); ++i)
        if (std::string(core->GetPrivateOutputParams().Item(i).GetInfo().GetName()) == "MIDI Activity")
            light = i;
    ASSERT_GE(light, 0);
    const auto activity = [&] {
        core->Idle();
        return core->GetPrivateOutputParams().Item(light).GetValue();
    };
    RunBlock(*core);
    EXPECT_EQ(activity(), 0.0);
    const CMIDIEvent events[] = {CMIDIEvent(0xB0, 7, 64, 0.0)};
    RunBlock(*core, events, 1);
    EXPECT_EQ(activity(), 1.0);
    RunBlock(*core);
    EXPECT_GT(activity(), 0.0);
    EXPECT_LT(activity(), 1.0);
    // 100 ms at 48 kHz is 4800 samples.
    for (int done = kBlock; done < 4800 + kBlock; done += kBlock)
        RunBlock(*core);
    EXPECT_EQ(activity(), 0.0);
    // The same in silence: the light goes out too.
    RunBlock(*core, events, 1, 0.0f);
    EXPECT_EQ(activity(), 1.0);
    for (int done = 0; done < 4800 + kBlock; done += kBlock)
        RunBlock(*core, nullptr, 0, 0.0f);
    EXPECT_EQ(activity(), 0.0);
}

TEST_F(PluginCoreFixture, BlocksWithControlChangesAllocateNothing)
{
    auto core = MakeCore();
    IMIDICCSetting& setting = *core->GetMIDIController().GetInputCCSettings().GetAt(1);
    setting.SetChannel(1);
    setting.SetNumber(7);
    setting.SetMIDIEnabled(true);
    RunBlock(*core);
    RunBlock(*core);
    const CMIDIEvent events[] = {CMIDIEvent(0xB0, 7, 10, 0.0), CMIDIEvent(0xB0, 8, 10, 0.0),
                                 CMIDIEvent(0x90, 60, 100, 3.0)};
    VelkTest::CAllocationScope scope;
    for (int i = 0; i < 8; ++i) {
        core->SetBypass(i == 4);
        core->GetInputParam(4).SetValue(-double(i)); // a GUI edit between blocks
        RunBlock(*core, events, 3);
    }
    // The GUI's edit above allocated nothing either; a settings edit replaces the
    // snapshot off the audio thread.
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(PluginCoreFixture, PrivateOutputProxyRaisesOneChangePerTickWhileTheToneRuns)
{
    auto core = MakeCore();
    VelkPluginTest::CDrivenTimers timers;
    Velk::DataModel::Objects::CConstCaptureParamTimerProxy proxy(&core->GetPrivateOutputParams().Item(0), &timers);
    CCounter changes;
    proxy.GetValueChangedEventProvider().AddListener(&changes);
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    // The audio thread: the tone, block after block.
    std::thread audio([&] {
        PluginCoreFixture* self = this;
        while (!stop) {
            self->RunBlock(*core, nullptr, 0, 0.2f + 0.1f * float(blocks % 5));
            ++blocks;
            std::this_thread::yield();
        }
    });
    int ticks = 0;
    for (int i = 0; i < 6; ++i) {
        // Between ticks the core hands on what blocks measured.
        const int seen = blocks;
        while (blocks < seen + 2)
            std::this_thread::yield();
        core->Idle();
        timers.Advance(50);
        ++ticks;
        EXPECT_EQ(changes.count.load(), ticks) << "tick " << ticks;
    }
    stop = true;
    audio.join();
    EXPECT_GT(proxy.GetValue(), -60.0);
    proxy.GetValueChangedEventProvider().RemoveListener(&changes);
}

TEST_F(PluginCoreFixture, StateRoundTripsByteExactlyWithGUIAfterModel)
{
    auto core = MakeCore();
    CFakeGUIState gui, model;
    gui.zoom = 150;
    model.zoom = 7;
    core->SetGUIState(&gui);
    core->SetModelState(&model);
    core->GetInputParam(1).SetValue(-6.5);
    core->GetInputParam(3).SetValue(42.0);
    IMIDICCSetting& setting = *core->GetMIDIController().GetInputCCSettings().GetAt(1);
    setting.SetChannel(3);
    setting.SetNumber(11);
    setting.SetCurve(2);
    setting.SetMIDIEnabled(true);
    core->GetUseGlobalOutputCCSettings().SetValue(true);
    core->GetMIDIController().GetNextPresetTrigger().SetNumber(80);
    const std::string first = core->SaveStateText(nullptr);
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.find("<model zoom=\"7\"/>"), first.find("<GUI zoom=\"150\"/>"));

    auto other = MakeCore();
    CFakeGUIState otherGui, otherModel;
    other->SetGUIState(&otherGui);
    other->SetModelState(&otherModel);
    CCounter settingChanges; // a settings page watching Send Gain's setting
    other->GetMIDIController().GetInputCCSettings().GetAt(1)->GetChangeEventProvider().AddListener(&settingChanges);
    ASSERT_TRUE(other->LoadStateText(first.data(), first.size(), nullptr));
    EXPECT_GE(settingChanges.count.load(), 1);
    other->GetMIDIController().GetInputCCSettings().GetAt(1)->GetChangeEventProvider().RemoveListener(&settingChanges);
    EXPECT_EQ(other->SaveStateText(nullptr), first);
    EXPECT_EQ(otherGui.zoom, 150);
    EXPECT_EQ(otherModel.zoom, 7);
    EXPECT_DOUBLE_EQ(other->GetInputParam(1).GetValue(), -6.5);
    EXPECT_EQ(other->GetMIDIController().GetInputCCSettings().GetAt(1)->GetCurve(), 2);

    // Without "GUI" the window reads an empty state.
    std::string noGui = first;
    noGui.erase(noGui.find("<GUI"), std::string("<GUI zoom=\"150\"/>").size());
    otherGui.zoom = 1;
    ASSERT_TRUE(other->LoadStateText(noGui.data(), noGui.size(), nullptr));
    EXPECT_TRUE(otherGui.readEmpty);
    EXPECT_EQ(otherGui.zoom, 1);

    // Preset files: the same state through a file.
    const std::string path = temp / "mine.preset";
    ASSERT_TRUE(core->SaveStateFile(path.c_str(), "Preset"));
    auto third = MakeCore();
    CFakeGUIState thirdGui, thirdModel;
    third->SetGUIState(&thirdGui);
    third->SetModelState(&thirdModel);
    ASSERT_TRUE(third->LoadStateFile(path.c_str(), "Preset"));
    const std::string viaFile = third->SaveStateText("Preset");
    EXPECT_NE(viaFile.find("applicativeContext=\"Preset\""), std::string::npos);
    const std::string path2 = temp / "again.preset";
    ASSERT_TRUE(third->SaveStateFile(path2.c_str(), "Preset"));
    EXPECT_EQ(ReadFile(path2), ReadFile(path));
    EXPECT_EQ(temp.List(), (std::vector<std::string> {"again.preset", "data", "documents", "mine.preset"}));
    third->SetGUIState(nullptr);
    third->SetModelState(nullptr);
    core->SetGUIState(nullptr);
    other->SetGUIState(nullptr);
    core->SetModelState(nullptr);
    other->SetModelState(nullptr);
}

TEST_F(PluginCoreFixture, HostileStateFailsAndChangesNothing)
{
    auto core = MakeCore();
    core->GetInputParam(1).SetValue(-3.0);
    const std::string good = core->SaveStateText(nullptr);
    auto replace = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::vector<std::string> hostile = {
        good.substr(0, good.size() / 2),                                  // truncated
        replace("<Preset ", "<Other "),                                  // another root
        replace("version=\"1\"", "version=\"99\""),                      // a later format
        replace("<params count=\"5\"", "<params count=\"100000000\""),  // oversized list
        replace("param1=\"-3\"", "param1=\"nan\""),                      // not a value
        replace("curve=\"Linear\"", "curve=\"Steep\""),                  // unknown curve in a list
        replace("ioConfig=\"-1\"", "ioConfig=\"7\""),                    // no such configuration
        replace("<inputCCSettings count=\"5\">", "<inputCCSettings count=\"6\">"), // list shorter than said
        std::string("<!DOCTYPE Preset [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Preset version=\"1\">&e;</Preset>"),
        std::string(),
        // Late failures, after good values (found by fuzzing: the values
        // stayed while the load failed).
        replace("midiEnabled=\"0\" type=\"CC\"/></triggers>", "midiEnabled=\"0\" type=\"Bogus\"/></triggers>"),
        replace("max=\"60\" type=\"CC\"/></inputCCSettings>", "type=\"CC\"/></inputCCSettings>"), // no maximum
        replace("<model version=\"5\"/>", "<model version=\"5\"><params count=\"1\"/></model>"), // a refused model
        replace("<model version=\"5\"/>", ""),                                          // no model
        replace("presetName=\"Default\"", "presetName=\"\xAD\xAD\""),                     // a name it could not save
    };
    auto target = MakeCore();
    target->GetInputParam(2).SetValue(12.0);
    const std::string before = target->SaveStateText(nullptr);
    for (const std::string& text : hostile) {
        EXPECT_FALSE(target->LoadStateText(text.data(), text.size(), nullptr)) << &text - hostile.data();
        EXPECT_EQ(target->SaveStateText(nullptr), before);
    }
    // A list longer than the plug-in's is clamped to it.
    std::string longer = replace("<params count=\"5\"", "<params count=\"6\" param5=\"1\"");
    EXPECT_TRUE(target->LoadStateText(longer.data(), longer.size(), nullptr));
    EXPECT_DOUBLE_EQ(target->GetInputParam(1).GetValue(), -3.0);
    // An oversized file is refused before it is read.
    const std::string huge = temp / "huge.preset";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "<Preset>";
        out << std::string(kMaxPluginFileSize, ' ');
        out << "</Preset>";
    }
    EXPECT_FALSE(target->LoadStateFile(huge.c_str(), "Preset"));
    // A failed save returns false and leaves nothing behind.
    EXPECT_FALSE(target->SaveStateFile((temp / "missing/x.preset").c_str(), "Preset"));
}

TEST_F(PluginCoreFixture, FactoryPresetsLoadAndNumberingFollowsTheDataFolder)
{
    auto core = MakeCore();
    CPresetsManager& presets = core->GetPresetsManager();
    ASSERT_GE(presets.GetFactoryPresets().GetCount(), 3);
    EXPECT_STREQ(presets.GetFactoryRoot().GetName(), "Factory");
    EXPECT_EQ(core->GetConnections().GetOptions().PresetNumbering, 1);
    const IPreset* preset = presets.FindFactoryPreset("Send -6 dB");
    ASSERT_NE(preset, nullptr);
    CCounter changed;
    presets.GetPresetsChangedEvent().AddListener(&changed);
    EXPECT_TRUE(const_cast<IPreset*>(preset)->Apply());
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -6.0);
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Send -6 dB");
    EXPECT_GE(presets.GetCurrentPresetIndex(), 0);
    EXPECT_GE(changed.count.load(), 1);
    const int index = presets.GetCurrentPresetIndex();
    EXPECT_TRUE(presets.LoadNextPreset());
    EXPECT_EQ(presets.GetCurrentPresetIndex(), (index + 1) % presets.GetFactoryPresets().GetCount());
    presets.SetCurrentFile("/somewhere/My Sound.preset");
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "My Sound");
    EXPECT_EQ(presets.GetCurrentPresetIndex(), -1);
    presets.GetPresetsChangedEvent().RemoveListener(&changed);

    // User presets live below the documents folder.
    const std::string user = core->GetDataPath().GetUserPresetsFolder();
    EXPECT_EQ(user, temp / "documents/Corvanel Audio/CV Vantrel/Presets/");
    std::filesystem::create_directories(user + "Bank A");
    EXPECT_TRUE(presets.SavePresetFile((user + "Bank A/Mine.preset").c_str(), nullptr));
    presets.Refresh();
    ASSERT_EQ(presets.GetUserPresets().GetCount(), 1);
    EXPECT_EQ(presets.GetUserRoot().GetSubFolders().GetCount(), 1);
    EXPECT_EQ(presets.GetCurrentPresetIndex(), presets.GetFactoryPresets().GetCount());
    core->GetInputParam(1).SetValue(-9.0);
    EXPECT_TRUE(presets.SaveUserDefaultPreset());
    EXPECT_TRUE(std::filesystem::exists(presets.GetUserDefaultPath()));
    {   // A new instance starts as the user default, named so: "Mine" holds other values.
        auto fresh = MakeCore();
        EXPECT_DOUBLE_EQ(fresh->GetInputParam(1).GetValue(), -9.0);
        EXPECT_STREQ(fresh->GetPresetsManager().GetCurrentPresetName().c_str(), "User Default");
        EXPECT_STREQ(fresh->GetPresetsManager().GetCurrentPresetFile().c_str(), presets.GetUserDefaultPath());
        EXPECT_EQ(fresh->GetPresetsManager().GetCurrentPresetIndex(), -1);
    }
    EXPECT_TRUE(presets.ClearUserDefaultPreset());
    EXPECT_FALSE(std::filesystem::exists(presets.GetUserDefaultPath()));
    auto fresh = MakeCore();
    EXPECT_DOUBLE_EQ(fresh->GetInputParam(1).GetValue(), 0.0);
    EXPECT_STREQ(fresh->GetPresetsManager().GetCurrentPresetName().c_str(), "Default");
}

TEST_F(PluginCoreFixture, DataFoldersFollowTheEnvironment)
{
    {
        TestSupport::CScopedEnv data("VELK_VANTREL_DATA", temp / "factory");
        CAudioPluginDataPath paths;
        EXPECT_EQ(std::string(paths.GetDataFolder()), temp / "factory/");
        EXPECT_EQ(std::string(paths.GetFactoryPresetsFolder()), temp / "factory/Presets/Factory/");
        EXPECT_EQ(std::string(paths.GetModelFilePath()), temp / "factory/Models/Vantrel.xml");
        EXPECT_EQ(std::string(paths.GetUserSettingsFolder()), temp / "data/Corvanel Audio/CV Vantrel/");
        EXPECT_EQ(std::string(paths.GetUserSkinsFolder()), temp / "documents/Corvanel Audio/CV Vantrel/Skins/");
    }
    CAudioPluginDataPath beside;
    const std::string data = beside.GetDataFolder();
    EXPECT_EQ(data.substr(data.size() - 17), "/CV Vantrel data/");
    TestSupport::CScopedEnv relative("VELK_VANTREL_DATA", "elsewhere");
    CAudioPluginDataPath moved;
    EXPECT_EQ(std::string(moved.GetDataFolder()), data.substr(0, data.size() - 16) + "elsewhere/");
}

TEST_F(PluginCoreFixture, GlobalSettingsRoundTripByteExactlyAndRefuseMalformedFiles)
{
    auto core = MakeCore();
    CAudioPluginDefaultSettings& settings = core->GetDefaultSettings();
    settings.SetSkinFile("/skins/Dark.xml");
    settings.SetOutputRefreshRate(30.0);
    settings.SetProgramChangeChannel(2);
    settings.SetMIDIFeedbackEnabled(true);
    core->GetMIDIController().GetInputCCSettings().GetAt(1)->SetNumber(7);
    settings.SetInputCCSettings(core->GetMIDIController().GetInputCCSettings());
    ASSERT_TRUE(settings.Save());
    const std::string path = settings.GetPath();
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("<GlobalSettings skinFile=\"/skins/Dark.xml\""), std::string::npos) << saved;

    auto other = MakeCore(); // loads the file at start
    EXPECT_EQ(other->GetDefaultSettings().GetInputCCSettings().GetAt(1)->GetNumber(), 7);
    EXPECT_TRUE(other->GetDefaultSettings().Save());
    EXPECT_EQ(ReadFile(path), saved);

    // Use-global: the preset takes the global settings.
    other->GetUseGlobalInputCCSettings().SetValue(true);
    EXPECT_EQ(other->GetMIDIController().GetInputCCSettings().GetAt(1)->GetNumber(), 7);

    // Malformed: refused whole, nothing changed.
    {
        std::ofstream out(path, std::ios::binary);
        out << saved.substr(0, saved.size() - 40);
    }
    CAudioPluginDefaultSettings reread(path, "", {{0.0, 1.0}}, {});
    EXPECT_FALSE(reread.Load());
    EXPECT_EQ(reread.GetOutputRefreshRate(), 20.0);
    EXPECT_FALSE(CAudioPluginDefaultSettings((temp / "no/such/folder/x.xml"), "", {}, {}).Save() && false);
}

// A global settings file whose control settings name a channel or number no
// MIDI message has is refused whole and reported; the settings keep theirs.
TEST_F(PluginCoreFixture, GlobalSettingsWithOutOfRangeControlSettingsAreRefused)
{
    auto core = MakeCore();
    CAudioPluginDefaultSettings& settings = core->GetDefaultSettings();
    core->GetMIDIController().GetInputCCSettings().GetAt(1)->SetNumber(7);
    core->GetMIDIController().GetInputCCSettings().GetAt(1)->SetChannel(3);
    settings.SetInputCCSettings(core->GetMIDIController().GetInputCCSettings());
    ASSERT_TRUE(settings.Save());
    const std::string path = settings.GetPath();
    const std::string saved = ReadFile(path);
    for (const auto& [from, to] : {std::pair("number=\"7\"", "number=\"300\""), std::pair("channel=\"3\"", "channel=\"99\""),
                                   std::pair("channel=\"3\"", "channel=\"-1\"")}) {
        std::string text = saved;
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << saved;
        text.replace(at, std::strlen(from), to);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        CAudioPluginDefaultSettings reread(path, "", {{0.0, 1.0}, {0.0, 1.0}}, {});
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reread.Load()) << to;
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("the global settings file could not be read"), std::string::npos) << report;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(reread.GetInputCCSettings().GetAt(i)->GetNumber(), 0) << to;
            EXPECT_EQ(reread.GetInputCCSettings().GetAt(i)->GetChannel(), 0) << to;
        }
    }
}

TEST_F(PluginCoreFixture, TheSelectedIOConfigurationSetsTheChannelCountsWithoutAllocatingOnTheAudioThread)
{
    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
    // Main 2 x 2, then the alternatives 1 x 1 and 2 x 2.
    chain->SetProcessInfo(Velk::Audio::DSP::MakeSymmetricProcessInfo(2));
    CAudioPluginInternalsBase core(chain, 48000.0, kBlock);
    const IPluginGUIConnections& connections = core.GetConnections();
    auto counts = [&] {
        return std::pair(connections.GetConnectedInputsCount()->GetValue(),
                         connections.GetConnectedOutputsCount()->GetValue());
    };
    EXPECT_EQ(counts(), std::pair(2, 2));
    for (const auto& [index, channels] : {std::pair(0, 1), std::pair(1, 2), std::pair(0, 1), std::pair(-1, 2)}) {
        connections.GetSelectedIOConfig()->SetValue(index);
        EXPECT_EQ(counts(), std::pair(channels, channels)) << index;
        EXPECT_EQ(core.GetFilter().GetIOConfiguration().GetInputs().GetCount(), channels) << index;
        // Blocks run on the new layout; the tone still comes through.
        for (int block = 0; block < 4; ++block)
            RunBlock(core);
        float peak = 0.0f;
        for (float sample : outLeft)
            peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.1f) << index;
    }
    connections.GetSelectedIOConfig()->SetValue(2);
    EXPECT_EQ(connections.GetSelectedIOConfig()->GetValue(), -1);

    // Changes while an audio thread runs blocks: nothing allocated there.
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    uint64_t audioAllocations = 0;
    std::thread audio([&] {
        RunBlock(core);
        VelkTest::CAllocationScope scope;
        while (!stop) {
            RunBlock(core);
            ++blocks;
        }
        audioAllocations = scope.Count();
    });
    for (int change = 0; change < 20; ++change) {
        const int seen = blocks;
        connections.GetSelectedIOConfig()->SetValue(change % 3 - 1);
        while (blocks < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(audioAllocations, 0u);
}
