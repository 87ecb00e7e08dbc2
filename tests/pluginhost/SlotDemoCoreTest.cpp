// The slot demo's core: the product's core around a filter that runs the
// plug-in held in its input custom property.
#include "audio/pluginhost/demo/CSlotDemoCore.h"

#include "audio/pluginhost/demo/CHostedPluginFilter.h"
#include "audio/pluginhost/demo/SlotValues.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "core/ownership/IRefCountItem.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Velk::Audio::PluginHost::CSlotDemoCore;
namespace fs = std::filesystem;

constexpr int kBlock = 256;

class SlotDemoCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "plugins");
        fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "plugins/VelkTestEffect.so");
    }
    // The peak of the left output over blocks of a 0.5 tone.
    float Run(CSlotDemoCore& demo, int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i)
                m_in[size_t(i)] = 0.5f * float(std::sin(6.283185307179586 * 440.0 * double(m_phase++) / 44100.0));
            const float* in[2] = {m_in.data(), m_in.data()};
            float* out[2] = {m_left.data(), m_right.data()};
            demo.GetCore().Process(in, out, kBlock, nullptr, 0);
            for (float sample : m_left)
                peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    // Loads the test effect from the plug-in folder into the slot.
    void LoadEffect(CSlotDemoCore& demo, const fs::path& path)
    {
        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> effect(loader.Load(path.c_str()));
        ASSERT_NE(effect, nullptr);
        demo.GetSlot().SetValue(*effect);
    }
    // The slot's hosted parameter, null when nothing runs.
    static Velk::Audio::Plugin::IPluginParam* Param(CSlotDemoCore& demo, int index)
    {
        auto* holder = Velk::Audio::PluginHost::SlotPluginHolder(demo.GetSlot().GetValue());
        auto* plugin = holder ? holder->GetItem() : nullptr;
        auto* processor = plugin ? plugin->GetProcessor() : nullptr;
        return processor && processor->GetParams() ? processor->GetParams()->GetAt(index) : nullptr;
    }
    static int Latency(CSlotDemoCore& demo) { return demo.GetCore().GetConnections().GetLatency()->GetValue(); }
    // Empties the slot, lets the audio thread let go of the plug-in in a few
    // blocks and releases it.
    void Unload(CSlotDemoCore& demo)
    {
        demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        Run(demo, 2);
        demo.GetFilter().Collect();
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_data {"XDG_DATA_HOME", m_folder / "data"};
    VelkTest::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_folder / "documents"};
    VelkTest::CScopedEnv m_vst {"VST_PATH", m_folder / "plugins"};
    std::vector<float> m_in = std::vector<float>(kBlock), m_left = std::vector<float>(kBlock),
                       m_right = std::vector<float>(kBlock);
    int64_t m_phase = 0;
};

} // namespace

TEST_F(SlotDemoCore, RunsThePluginInItsSlotWithoutAllocatingAndPassesAudioWhenEmpty)
{
    CSlotDemoCore demo(44100.0, kBlock);
    const auto* published = demo.GetCore().GetConnections().GetInputCustomProperties();
    ASSERT_NE(published, nullptr);
    // The slot and its MIDI routing.
    EXPECT_EQ(published->GetCount(), 2);
    EXPECT_NEAR(Run(demo, 40), 0.5f, 1e-3f);
    EXPECT_FALSE(demo.GetFilter().IsRunningPlugin());

    Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> effect(
        loader.Load((m_folder / "plugins/VelkTestEffect.so").c_str()));
    ASSERT_NE(effect, nullptr);
    demo.GetSlot().SetValue(*effect);
    effect.reset();
    EXPECT_EQ(demo.GetPluginName(), "Velk Test Effect");
    EXPECT_EQ(demo.GetParameterNames(), (std::vector<std::string> {"Gain", "Drive"}));
    Run(demo, 2);
    {
        // The slot's instance is taken and run by the audio thread without allocating.
        VelkTest::CAllocationScope allocations;
        const float peak = Run(demo, 40);
        EXPECT_EQ(allocations.Count(), 0u);
        EXPECT_NEAR(peak, 0.25f, 1e-3f);
    }
    EXPECT_TRUE(demo.GetFilter().IsRunningPlugin());

    // Emptied: the instance the audio thread let go is released on this side.
    demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_NEAR(Run(demo, 40), 0.5f, 1e-3f);
    EXPECT_FALSE(demo.GetFilter().IsRunningPlugin());
    demo.GetFilter().Collect();
}

TEST_F(SlotDemoCore, PublishesTheLatencyOfTheSlotsPlugin)
{
    CSlotDemoCore demo(44100.0, kBlock);
    EXPECT_EQ(Latency(demo), 0);
    LoadEffect(demo, m_folder / "plugins/VelkTestEffect.so");
    // The test effect delays by 64 samples and says so.
    EXPECT_EQ(demo.GetFilter().GetLatency(), 64);
    EXPECT_EQ(Latency(demo), 64);
    Run(demo, 4);
    demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(Latency(demo), 0);
    Run(demo, 2);
    demo.GetFilter().Collect();
}

// Plug-ins that tell their latency only once running, or change it later:
// the audio thread notes it, the core's idle (GUI thread) publishes it.
TEST_F(SlotDemoCore, FollowsALatencyThePluginTellsOnceRunningOrChanges)
{
    fs::copy_file(VelkTest::TestVSTPath("VelkTestLate"), m_folder / "plugins/VelkTestLate.so");
    {
        CSlotDemoCore demo(44100.0, kBlock);
        LoadEffect(demo, m_folder / "plugins/VelkTestLate.so");
        EXPECT_EQ(Latency(demo), 0) << "not told before its first block";
        Run(demo, 2);
        EXPECT_EQ(Latency(demo), 0) << "the audio thread only notes it";
        demo.GetCore().Idle();
        EXPECT_EQ(demo.GetFilter().GetLatency(), 480);
        EXPECT_EQ(Latency(demo), 480);

        // The host's bypass of the plug-in delays by the latency it told late.
        auto* holder = Velk::Audio::PluginHost::SlotPluginHolder(demo.GetSlot().GetValue());
        ASSERT_NE(holder, nullptr);
        holder->GetItem()->GetProcessor()->SetBypass(true);
        Run(demo, 4); // the delay line fills with the tone, then with silence
        std::fill(m_in.begin(), m_in.end(), 0.0f);
        const float* in[2] = {m_in.data(), m_in.data()};
        float* out[2] = {m_left.data(), m_right.data()};
        for (int b = 0; b < 3; ++b)
            demo.GetCore().Process(in, out, kBlock, nullptr, 0);
        int at = -1;
        for (int b = 0; b < 3 && at < 0; ++b) {
            m_in[0] = b == 0 ? 1.0f : 0.0f;
            demo.GetCore().Process(in, out, kBlock, nullptr, 0);
            for (int i = 0; i < kBlock && at < 0; ++i)
                if (m_left[size_t(i)] > 0.5f)
                    at = b * kBlock + i;
        }
        EXPECT_EQ(at, 480);
        Unload(demo);
    }

    // A VST3 plug-in restarts its component with a latency change (here when
    // its Mode reaches the top step).
    VelkTest::CScopedEnv vst3(Velk::Audio::PluginHost::kVST3PathVariable, m_folder / "vst3");
    fs::create_directories(m_folder / "vst3");
    fs::copy(VelkTest::TestVST3Path("VelkTestVST3Effect"), m_folder / "vst3/VelkTestVST3Effect.vst3",
             fs::copy_options::recursive);
    {
        CSlotDemoCore demo(44100.0, kBlock);
        Velk::Audio::VST3Host::CVST3PluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> effect(
            loader.Load((m_folder / "vst3/VelkTestVST3Effect.vst3").c_str()));
        ASSERT_NE(effect, nullptr);
        demo.GetSlot().SetValue(*effect);
        effect.reset();
        EXPECT_EQ(Latency(demo), 32);
        Run(demo, 2);
        ASSERT_NE(Param(demo, 2), nullptr);
        for (const auto& [mode, latency] : {std::pair {4.0, 96}, std::pair {1.0, 32}}) {
            Param(demo, 2)->SetValue(mode);
            Run(demo, 2);
            demo.GetCore().Idle();
            EXPECT_EQ(Latency(demo), latency) << "mode " << mode;
        }
        Unload(demo);
    }
}

// The same with the audio on a thread of its own (a race here is a fault in
// the sanitizer builds).
TEST_F(SlotDemoCore, FollowsALateLatencyWhileTheAudioRunsOnItsOwnThread)
{
    fs::copy_file(VelkTest::TestVSTPath("VelkTestLate"), m_folder / "plugins/VelkTestLate.so");
    CSlotDemoCore demo(44100.0, kBlock);
    LoadEffect(demo, m_folder / "plugins/VelkTestLate.so");
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    std::thread audio([&] {
        std::vector<float> in(kBlock, 0.1f), left(kBlock), right(kBlock);
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        while (!stop.load()) {
            demo.GetCore().Process(ins, outs, kBlock, nullptr, 0);
            blocks.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // The GUI side's idle ticks, a bounded number of them.
    for (int i = 0; i < 2000 && Latency(demo) != 480; ++i) {
        demo.GetCore().Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int seen = Latency(demo);
    stop.store(true);
    audio.join();
    EXPECT_EQ(seen, 480);
    EXPECT_GT(blocks.load(), 0);
    Unload(demo);
}

TEST_F(SlotDemoCore, StateReloadsTheModuleFromThePluginFolderAndRefusesOneOutsideIt)
{
    std::string state;
    {
        CSlotDemoCore demo(44100.0, kBlock);
        LoadEffect(demo, m_folder / "plugins/VelkTestEffect.so");
        ASSERT_NE(Param(demo, 1), nullptr);
        Param(demo, 1)->SetValue(0.7);
        state = demo.GetCore().SaveStateText(nullptr);
        Run(demo, 2);
    }
    // Stored as the back-end does: relative to the plug-in folder, with its identifier.
    EXPECT_NE(state.find("VelkTestEffect"), std::string::npos);
    EXPECT_EQ(state.find(fs::path(m_folder / "plugins").string()), std::string::npos) << state;
    {
        CSlotDemoCore demo(44100.0, kBlock);
        ASSERT_TRUE(demo.GetCore().LoadStateText(state.data(), state.size(), nullptr));
        EXPECT_EQ(demo.GetPluginName(), "Velk Test Effect");
        ASSERT_NE(Param(demo, 1), nullptr);
        EXPECT_NEAR(Param(demo, 1)->GetValue(), 0.7, 1e-6);
        EXPECT_EQ(Latency(demo), 64);
        EXPECT_NEAR(Run(demo, 40), 0.25f, 1e-3f);
        EXPECT_TRUE(demo.GetFilter().IsRunningPlugin());

        // A whole state without a slot empties it.
        const std::string empty = CSlotDemoCore(44100.0, kBlock).GetCore().SaveStateText(nullptr);
        ASSERT_TRUE(demo.GetCore().LoadStateText(empty.data(), empty.size(), nullptr));
        EXPECT_EQ(demo.GetPluginName(), "");
        Run(demo, 2);
        demo.GetFilter().Collect();
    }

    // A module outside the plug-in folders is not loaded by a state: the slot
    // keeps the path for the user to relocate, and audio passes through.
    fs::create_directories(m_folder / "elsewhere");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "elsewhere/VelkTestEffect.so");
    std::string outside;
    {
        CSlotDemoCore demo(44100.0, kBlock);
        LoadEffect(demo, m_folder / "elsewhere/VelkTestEffect.so");
        ASSERT_NE(Param(demo, 0), nullptr);
        outside = demo.GetCore().SaveStateText(nullptr);
    }
    EXPECT_NE(outside.find(m_folder / "elsewhere"), std::string::npos);
    {
        CSlotDemoCore demo(44100.0, kBlock);
        demo.GetCore().LoadStateText(outside.data(), outside.size(), nullptr);
        EXPECT_EQ(Param(demo, 0), nullptr);
        EXPECT_NEAR(Run(demo, 40), 0.5f, 1e-3f);
        EXPECT_FALSE(demo.GetFilter().IsRunningPlugin());
        EXPECT_EQ(Latency(demo), 0);
    }

    // A state naming a class that is no hosted plug-in is refused, the slot unchanged.
    {
        CSlotDemoCore demo(44100.0, kBlock);
        LoadEffect(demo, m_folder / "plugins/VelkTestEffect.so");
        for (const char* type : {"{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}", "no class"}) {
            std::string hostile = state;
            const size_t at = hostile.find(Velk::Audio::VSTHost::CVSTPluginPropertyValue::ClassId);
            ASSERT_NE(at, std::string::npos);
            hostile.replace(at, std::strlen(Velk::Audio::VSTHost::CVSTPluginPropertyValue::ClassId), type);
            EXPECT_FALSE(demo.GetCore().LoadStateText(hostile.data(), hostile.size(), nullptr)) << type;
            EXPECT_EQ(demo.GetPluginName(), "Velk Test Effect");
            EXPECT_NE(Param(demo, 0), nullptr);
        }
        // A state that would empty the slot but whose model part is refused
        // changes nothing either.
        std::string badModel = CSlotDemoCore(44100.0, kBlock).GetCore().SaveStateText(nullptr);
        const size_t model = badModel.find("<model");
        const size_t tagEnd = badModel.find('>', model);
        ASSERT_NE(tagEnd, std::string::npos) << badModel;
        if (badModel[tagEnd - 1] == '/')
            badModel.replace(tagEnd - 1, 2, "><params count=\"1\"/></model>");
        else
            badModel.insert(tagEnd + 1, "<params count=\"1\"/>");
        EXPECT_FALSE(demo.GetCore().LoadStateText(badModel.data(), badModel.size(), nullptr)) << badModel;
        EXPECT_EQ(demo.GetPluginName(), "Velk Test Effect");
        Run(demo, 2);
        demo.GetFilter().Collect();
    }
}

// MIDI reaches the slot's plug-in as its routing table says: by port (an
// event without one is on the first) and channel; none without a table. The
// routing goes into the state and comes back with it.
TEST_F(SlotDemoCore, MIDIReachesThePluginAsItsRoutingSays)
{
    using Velk::Audio::MIDI::CMIDIEvent;
    using Velk::Audio::PluginHost::CMIDIRoutingTable;
    // From the plug-in folder, as a state reloads only modules from there.
    const std::string module = m_folder / "plugins/VelkTestInstrument.so";
    fs::copy_file(VelkTest::TestVSTPath("VelkTestInstrument"), module);
    CSlotDemoCore demo(44100.0, kBlock);
    LoadEffect(demo, module);
    CVelkTestRecord* record = VelkTest::RecordOf(module);
    ASSERT_NE(record, nullptr);
    Run(demo, 2);
    // The events the instrument took in one block of them.
    const auto taken = [&](const std::vector<Velk::Audio::MIDI::CMIDIEvent>& list) {
        const float* inputs[2] = {m_in.data(), m_in.data()};
        float* outputs[2] = {m_left.data(), m_right.data()};
        const int before = record->midiEvents;
        demo.GetCore().Process(inputs, outputs, kBlock, list.data(), int(list.size()));
        return record->midiEvents - before;
    };
    // Note-ons: channel 1 without a port, channel 3 without a port, channel 1 on port 1, and a clock on port 2.
    const std::vector<CMIDIEvent> events {CMIDIEvent(0x90, 60, 100, 0), CMIDIEvent(0x92, 62, 100, 1),
                                          CMIDIEvent(0x90, 64, 100, 2, 3, 1), CMIDIEvent(0xF8, 0, 0, 3, 1, 2)};
    struct SCase
    {
        const char* what;
        std::vector<CMIDIRoutingTable::MIDIConnection> routes;
        int taken;
    };
    const SCase cases[] = {
        {"no table", {}, 0},
        {"all ports, all channels", {{0, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 2, 1, 0, 0}}, 4},
        {"first port, channel 3", {{0, 0, 1, 0, 3}}, 1},
        {"second port", {{0, 1, 1, 0, 0}}, 1},
        {"third port (system messages)", {{0, 2, 1, 0, 5}}, 1},
        {"another slot", {{0, 0, 1, 1, 0}}, 0},
        {"output only", {{1, 0, 0, 0, 0}}, 0},
    };
    for (const SCase& c : cases) {
        if (c.routes.empty()) {
            demo.GetMIDIRouting().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        } else {
            CMIDIRoutingTable table;
            for (const auto& connection : c.routes)
                table.AddConnection(connection);
            demo.GetMIDIRouting().SetValue(table);
        }
        EXPECT_EQ(taken(events), c.taken) << c.what;
    }

    CMIDIRoutingTable table;
    table.AddConnection({0, 0, 1, 0, 3});
    demo.GetMIDIRouting().SetValue(table);
    const std::string state = demo.GetCore().SaveStateText(nullptr);
    demo.GetMIDIRouting().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(taken(events), 0);
    ASSERT_TRUE(demo.GetCore().LoadStateText(state.data(), state.size(), nullptr));
    Run(demo, 2);
    ASSERT_TRUE(demo.GetFilter().IsRunningPlugin());
    // The module may have been let go and loaded again with the state.
    record = VelkTest::RecordOf(module);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(taken(events), 1);
    {
        // The routing runs without allocating.
        VelkTest::CAllocationScope allocations;
        taken(events);
        EXPECT_EQ(allocations.Count(), 0u);
    }
    Unload(demo);
}
