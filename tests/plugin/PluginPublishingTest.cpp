#include "appengine/model/CSkinModel.h"
#include "appengine/model/CSkinModelExposure.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/runtime/IDynamicObject.h"
#include "core/system/CMutexThreadInvoker.h"
#include "core/system/IRefreshTime.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/capture/CMTCaptureParam.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace Velk::Audio::Plugin;
using namespace Velk::DataModel::ModelFaces;
using Velk::AppEngine::CSkinModel;
using Velk::AppEngine::CSkinModelExposure;
using VelkPluginTest::PluginCoreFixture;
namespace Ids = Velk::Runtime::ModelInterfaceIds;

namespace {

struct CCounter : Velk::Core::ICommand
{
    std::atomic<int> count {0};
    void Execute() override { ++count; }
};

// A skin model on the test's driven clock, running its cross-thread work at once.
struct SModel
{
    explicit SModel(const char* name = "")
        : model(&timers, &invoker)
    {
        model.SetName(name);
    }
    VelkPluginTest::CDrivenTimers timers;
    Velk::System::CMutexThreadInvoker invoker;
    CSkinModel model;

    bool Has(const char* id) const { return model.GetObjectsDictionary().GetObject(id) != nullptr; }
    const IConstParam* ConstParam(const char* id) const
    {
        auto* object = model.GetObjectsDictionary().GetObject(id);
        return object ? static_cast<const IConstParam*>(object->GetConstInterface(Ids::kConstCaptureParam)) : nullptr;
    }
    IParam* Param(const char* id)
    {
        auto* object = model.GetObjectsDictionary().GetObject(id);
        return object ? static_cast<IParam*>(object->GetInterface(Ids::kCaptureParam)) : nullptr;
    }
};

std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> NewParam(const char* name)
{
    auto param = std::make_unique<Velk::DataModel::Objects::CCaptureParam>();
    param->GetWritableInfo().SetName(name);
    param->GetWritableInfo().SetMax(1.0);
    return param;
}

} // namespace

TEST_F(PluginCoreFixture, SkinModelSetUpPublishesOnlyWhatTheSkinUses)
{
    auto core = MakeCore();
    IMIDICCSetting& send = *core->GetMIDIController().GetInputCCSettings().GetAt(1);
    send.SetChannel(1);
    send.SetNumber(7);
    send.SetMin(-60.0);
    send.SetMax(0.0);
    send.SetCurve(6);
    send.SetMIDIEnabled(true);

    // The core's own model, "vantrel", from the product's model file.
    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    CAudioPluginModel vantrel(core->GetConnections(), &coreTimers, &coreInvoker);
    ASSERT_TRUE(vantrel.Load((std::string(core->GetDataPath().GetDataFolder()) + "Models/Vantrel.xml").c_str()));
    ASSERT_NE(vantrel.GetModel(), nullptr);

    SModel skin;
    CSkinModelExposure exposure;
    for (const char* id : {"dsp.input1", "dsp.input1.paused", "dsp.private_output0", "midi.input1.cc",
                           "midi.last_message.cc", "vantrel.link_gains", "vantrel"})
        exposure.AddIdentifier(id);
    SetUpSkinModel(skin.model, core->GetConnections(), &exposure, {vantrel.GetModel()}, nullptr, {}, nullptr, nullptr,
                   nullptr, nullptr, false);
    for (const char* id : {"dsp.input1", "dsp.input1.paused", "dsp.private_output0", "midi.input1.cc",
                           "midi.last_message", "midi.last_message.cc", "vantrel", "vantrel.link_gains"})
        EXPECT_TRUE(skin.Has(id)) << id;
    for (const char* id : {"dsp.input0", "dsp.input2", "midi.input0.cc", "midi.input1.min", "dsp.private_output1",
                           "dsp.sample_rate", "dsp.running", "dsp.load", "dsp.transport.playing"})
        EXPECT_FALSE(skin.Has(id)) << id;
    const IConstParam* cc = skin.ConstParam("midi.input1.cc");
    ASSERT_NE(cc, nullptr);
    EXPECT_STREQ(cc->GetInfo().GetName(), "Send Gain CC");
    EXPECT_EQ(cc->GetInfo().GetDefault(), 65.0);
    EXPECT_EQ(cc->GetValue(), 7.0);

    // The private output's proxy: one change per tick while the tone runs.
    const IConstParam* meter = skin.ConstParam("dsp.private_output0");
    ASSERT_NE(meter, nullptr);
    CCounter meterChanges;
    meter->GetValueChangedEventProvider().AddListener(&meterChanges);
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    // A level of its own for each tick, so that no tick can find the one before.
    std::atomic<int> level {0};
    std::thread audio([&] {
        while (!stop) {
            RunBlock(*core, nullptr, 0, 0.2f + 0.1f * float(level.load()));
            ++blocks;
            std::this_thread::yield();
        }
    });
    for (int tick = 1; tick <= 4; ++tick) {
        level = tick;
        const int seen = blocks;
        while (blocks < seen + 2)
            std::this_thread::yield();
        core->Idle();
        skin.timers.Advance(50);
        EXPECT_EQ(meterChanges.count.load(), tick);
    }
    stop = true;
    audio.join();
    meter->GetValueChangedEventProvider().RemoveListener(&meterChanges);

    // CC 7 on channel 1 moves Send Gain at the next block and shows as the last message.
    const Velk::Audio::MIDI::CMIDIEvent event(0xB0, 7, 100, 0.0);
    RunBlock(*core, &event, 1);
    core->Idle();
    skin.timers.Advance(50);
    const IConstParam* sendGain = skin.ConstParam("dsp.input1");
    ASSERT_NE(sendGain, nullptr);
    EXPECT_DOUBLE_EQ(sendGain->GetValue(), -60.0 + 60.0 * 100.0 / 127.0);
    EXPECT_EQ(skin.ConstParam("midi.last_message.cc")->GetValue(), 7.0);
    // The last message's refresh period is reachable by name.
    auto* holder = skin.model.GetObjectsDictionary().GetObject("midi.last_message");
    auto* refresh = static_cast<Velk::Core::IRefreshTime*>(holder->GetInterface(Velk::AppEngine::kRefreshTimeInterfaceId));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->GetRefreshTime(), 50);

    // Writing the skin's Send Gain reaches the core; the vantrel switch crosses over.
    skin.Param("dsp.input1")->SetValue(-12.0);
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -12.0);
    skin.Param("vantrel.link_gains")->SetValue(1.0);
    auto* link = vantrel.GetModel()->GetObjectsDictionary().GetObject("link_gains");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(static_cast<IParam*>(link->GetInterface(Ids::kCaptureParam))->GetValue(), 1.0);
    skin.model.Clear();
}

TEST_F(PluginCoreFixture, EveryIdentifierWithoutExposureAndThePauseSwitchNames)
{
    auto core = MakeCore();
    SModel skin;
    CCounter a, b;
    SetUpSkinModel(skin.model, core->GetConnections(), nullptr, {}, nullptr, {}, &a, &b, nullptr, nullptr, false);
    for (const char* id : {"dsp.sample_rate", "dsp.max_block_size", "dsp.audio_io_configuration",
                           "dsp.connected_inputs_count", "dsp.latency", "dsp.input0", "dsp.input4", "dsp.input4.paused",
                           "dsp.private_output24", "dsp.private_output2.paused", "midi.input4.enabled",
                           "midi.last_message.channel"})
        EXPECT_TRUE(skin.Has(id)) << id;
    EXPECT_FALSE(skin.Has("dsp.input5"));
    EXPECT_FALSE(skin.Has("dsp.controller.meta.locked"));
    EXPECT_STREQ(skin.ConstParam("dsp.private_output2.paused")->GetInfo().GetName(), "dsp.private_output2");
    EXPECT_STREQ(skin.ConstParam("dsp.input4.paused")->GetInfo().GetName(), "dsp.input4.paused");
    EXPECT_STREQ(skin.ConstParam("midi.input1.enabled")->GetInfo().GetName(), "Send Gain Enabled");
    EXPECT_STREQ(skin.ConstParam("midi.input1.min")->GetInfo().GetName(), "Send Gain min");
    EXPECT_EQ(skin.ConstParam("midi.input1.min")->GetInfo().GetMin(), -60.0);
    EXPECT_EQ(skin.ConstParam("dsp.sample_rate")->GetValue(), 48000.0);

    // A pause switch stops its proxy's refresh.
    skin.Param("dsp.private_output2.paused")->SetValue(1.0);
    EXPECT_EQ(skin.ConstParam("dsp.private_output2.paused")->GetValue(), 1.0);

    // The persistent input's change commands run when the skin writes it.
    skin.Param("dsp.input1")->SetValue(-3.0);
    EXPECT_GE(a.count.load(), 1);
    EXPECT_GE(b.count.load(), 1);
    // Writing a MIDI setting through the skin reaches the controller.
    skin.Param("midi.input1.channel")->SetValue(3.0);
    EXPECT_EQ(core->GetMIDIController().GetInputCCSettings().GetAt(1)->GetChannel(), 3);
    skin.model.Clear();
}

TEST(PluginPublishing, IOConfigurationItemsActionsAndIntegerWrappers)
{
    // Two configurations, one named.
    Velk::Audio::DSP::CProcessInfo process(2, 2);
    process.AddConfiguration(Velk::Audio::DSP::CIOConfiguration(2, 2, "Stereo"));
    process.AddConfiguration(Velk::Audio::DSP::CIOConfiguration(1, 1));
    Velk::Core::TValue<int, Velk::Core::CEventProvider> selected;
    selected.SetValue(-1);
    CGUIConnections connections;
    connections.m_ProcessInfo = &process;
    connections.m_SelectedIOConfig = &selected;
    Velk::DataModel::Objects::CAction openMenu;
    SModel skin;
    SetUpSkinModel(skin.model, connections, nullptr, {}, nullptr, {{"OpenMenu", &openMenu}}, nullptr, nullptr, nullptr,
                   nullptr, false);
    const IConstParam* config = skin.ConstParam("dsp.audio_io_configuration");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetInfo().GetMin(), -1.0);
    EXPECT_EQ(config->GetInfo().GetMax(), 1.0);
    const char* expected[] = {"Auto", "Stereo (2 in-2 out)", "1 in-1 out"};
    for (int v = -1; v <= 1; ++v) {
        char* text = Velk::DataModel::ParamValueAsText(config->GetInfo(), double(v));
        EXPECT_STREQ(text, expected[v + 1]);
        delete[] text;
    }
    skin.Param("dsp.audio_io_configuration")->SetValue(1.7);
    EXPECT_EQ(selected.GetValue(), 1);
    skin.Param("dsp.audio_io_configuration")->SetValue(9.0); // clamped to the range
    EXPECT_EQ(selected.GetValue(), 1);
    EXPECT_FALSE(skin.Has("midi.last_message")); // no MIDI controller
    EXPECT_FALSE(skin.Has("dsp.connected_inputs_count"));

    const IConstParam* enabled = skin.ConstParam("OpenMenu.enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_STREQ(enabled->GetInfo().GetName(), "OpenMenu.enabled");
    EXPECT_EQ(enabled->GetValue(), 1.0);
    char* text = enabled->GetValueAsText();
    EXPECT_STREQ(text, "enabled");
    delete[] text;
    openMenu.SetEnabled(false);
    EXPECT_EQ(enabled->GetValue(), 0.0);
    EXPECT_TRUE(skin.Has("OpenMenu"));
    skin.model.Clear();

    // 2.9 into an integer owner gives 2.
    Velk::Core::TValue<int, Velk::Core::CEventProvider> top;
    Velk::DataModel::Objects::CParamInfo info(Velk::DataModel::Objects::kParamTypeInteger, 1.0, 32.0, 4.0, "Top");
    using V = Velk::Core::TValue<int, Velk::Core::CEventProvider>;
    std::unique_ptr<IParamCapture> wrapper(CreateValueWrapper<V, int>(
        &top, info, [](const V& v) { return v.GetValue(); }, [](V& v, int x) { v.SetValue(x); }, nullptr));
    wrapper->SetValue(2.9);
    EXPECT_EQ(top.GetValue(), 2);
    wrapper->SetValue(1e12);
    EXPECT_EQ(top.GetValue(), 32);
}

TEST(PluginPublishing, ExportWalkersNameObjectsAfterTheirModel)
{
    SModel worker("worker");
    auto a = NewParam("a"), b = NewParam("b");
    worker.model.AddCaptureParam("a", a.get(), nullptr, false);
    worker.model.AddCaptureParam("b", b.get(), nullptr, false);
    SModel target;
    EXPECT_TRUE(ExportModelObjects(target.model, worker.model, nullptr));
    EXPECT_TRUE(target.Has("worker.a"));
    EXPECT_TRUE(target.Has("worker.b"));

    // A filter that refuses worker.b: only worker.a, and still true.
    SModel filtered;
    CSkinModelExposure onlyA;
    onlyA.AddIdentifier("worker.a");
    EXPECT_TRUE(ExportModelObjects(filtered.model, worker.model, &onlyA));
    EXPECT_TRUE(filtered.Has("worker.a"));
    EXPECT_FALSE(filtered.Has("worker.b"));

    // A refused add: the walk goes on and reports false.
    SModel busy;
    auto taken = NewParam("taken");
    busy.model.AddCaptureParam("worker.a", taken.get(), nullptr, false);
    EXPECT_FALSE(ExportModelObjects(busy.model, worker.model, nullptr));
    EXPECT_TRUE(busy.Has("worker.b"));

    // Without a name: bare names; and the sub-model's names can be taken out again.
    SModel bare;
    SModel unnamed;
    unnamed.model.AddCaptureParam("a", a.get(), nullptr, false);
    EXPECT_TRUE(ExportModelObjects(bare.model, unnamed.model, nullptr));
    EXPECT_TRUE(bare.Has("a"));
    RemoveSubModelObjects(bare.model, unnamed.model);
    EXPECT_FALSE(bare.Has("a"));
    for (SModel* m : {&target, &filtered, &busy, &bare, &unnamed, &worker})
        m->model.Clear();
}

namespace {

class CTransport : public ITransportControl
{
public:
    bool playing = false;
    int top = 4;
    Velk::Core::CEventProvider events;
    bool IsPlaying() const override { return playing; }
    void SetPlaying(bool p) override { playing = p; }
    Velk::Core::IEventProvider& GetPlayingEvent() override { return events; }
    bool IsRecording() const override { return false; }
    void SetRecording(bool) override {}
    Velk::Core::IEventProvider& GetRecordingEvent() override { return events; }
    int64_t GetPosition() const override { return 0; }
    void SetPosition(int64_t) override {}
    double GetTempo() const override { return 120.0; }
    void SetTempo(double) override {}
    Velk::Core::IEventProvider& GetTempoEvent() override { return events; }
    int GetTimeSignatureNumerator() const override { return top; }
    void SetTimeSignatureNumerator(int value) override { top = value; }
    int GetTimeSignatureDenominator() const override { return 4; }
    void SetTimeSignatureDenominator(int) override {}
    Velk::Core::IEventProvider& GetTimeSignatureEvent() override { return events; }
    bool IsRecordOnPlay() const override { return false; }
    void SetRecordOnPlay(bool) override {}
    Velk::Core::IEventProvider& GetRecordOnPlayEvent() override { return events; }
};

class CEngine : public IAudioEngineControl
{
public:
    ITransportControl* transport = nullptr;
    bool running = true;
    Velk::Core::CEventProvider events;
    void SetRunning(bool r) override { running = r; }
    bool IsRunning() const override { return running; }
    Velk::Core::IEventProvider& GetRunningEvent() override { return events; }
    ITransportControl* GetTransportControl() override { return transport; }
    void SetMTCSync(bool) override {}
    bool IsMTCSync() const override { return false; }
    void SetMIDIClockSync(bool) override {}
    bool IsMIDIClockSync() const override { return false; }
    void SetMTCOutput(bool) override {}
    bool IsMTCOutput() const override { return false; }
    void SetMIDIClockOutput(bool) override {}
    bool IsMIDIClockOutput() const override { return false; }
    Velk::Core::IEventProvider& GetClockSettingsEvent() override { return events; }
};

class CCpu : public ICpuMeter
{
public:
    double load = 0.25;
    double GetLoad() const override { return load; }
    double GetMaxLoad() const override { return 0.5; }
};

} // namespace

TEST(PluginPublishing, EngineTransportAndCpuMeterWhenTheCoreHasThem)
{
    CEngine engine;
    CTransport transport;
    CCpu cpu;
    CGUIConnections connections;
    connections.m_AudioEngineControl = &engine;
    connections.m_CpuMeter = &cpu;
    {
        SModel skin;
        SetUpSkinModel(skin.model, connections, nullptr, {}, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false);
        for (const char* id : {"dsp.running", "dsp.transport.mtc_sync", "dsp.transport.midiclock_sync",
                               "dsp.transport.mtc_output", "dsp.transport.midiclock_output", "dsp.load", "dsp.max_load"})
            EXPECT_TRUE(skin.Has(id)) << id;
        EXPECT_FALSE(skin.Has("dsp.transport.playing"));
        // dsp.running can be read, not written, through the skin.
        EXPECT_EQ(skin.Param("dsp.running"), nullptr);
        EXPECT_EQ(skin.ConstParam("dsp.running")->GetValue(), 1.0);
        // The load is polled whatever the poll switch says.
        CCounter changes;
        skin.ConstParam("dsp.load")->GetValueChangedEventProvider().AddListener(&changes);
        cpu.load = 0.75;
        skin.timers.Advance(50);
        EXPECT_EQ(changes.count.load(), 1);
        EXPECT_EQ(skin.ConstParam("dsp.load")->GetValue(), 0.75);
        skin.ConstParam("dsp.load")->GetValueChangedEventProvider().RemoveListener(&changes);
        skin.model.Clear();
    }
    engine.transport = &transport;
    SModel skin;
    SetUpSkinModel(skin.model, connections, nullptr, {}, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false);
    const IConstParam* bpm = skin.ConstParam("dsp.transport.bpm");
    ASSERT_NE(bpm, nullptr);
    EXPECT_EQ(bpm->GetInfo().GetDefault(), 100.0);
    EXPECT_EQ(bpm->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(bpm->GetInfo().GetMax(), 400.0);
    skin.Param("dsp.transport.timesig.top")->SetValue(2.9);
    EXPECT_EQ(transport.top, 2);
    skin.Param("dsp.transport.playing")->SetValue(1.0);
    EXPECT_TRUE(transport.playing);
    char* text = skin.ConstParam("dsp.transport.playing")->GetValueAsText();
    EXPECT_STREQ(text, "Playing");
    delete[] text;
    EXPECT_TRUE(skin.Has("dsp.transport.position"));
    skin.model.Clear();
}

TEST(PluginPublishing, MetadataWatchTellsBothCommandsOfAValueChange)
{
    Velk::DataModel::Objects::CMTSharedMetadata meta;
    Velk::DataModel::Objects::CParamInfo lockInfo(Velk::DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "locked");
    ASSERT_NE(meta.CreateParamItem("locked", lockInfo), nullptr);
    Velk::DataModel::Objects::CParamInfo info;
    info.SetMetaDataFactory(&meta);
    // The description keeps its own copy of the metadata.
    const auto* copy = dynamic_cast<const Velk::DataModel::Objects::CMTSharedMetadata*>(info.GetMetaDataFactory());
    ASSERT_NE(copy, nullptr);
    auto* locked = static_cast<IParam*>(copy->GetDictionary().GetObject("locked")->GetInterface(Ids::kCaptureParam));
    ASSERT_NE(locked, nullptr);
    CCounter a, b;
    {
        SModel model;
        WatchMetadata(model.model, info, &a, &b);
        locked->SetValue(1.0);
        EXPECT_EQ(a.count.load(), 1);
        EXPECT_EQ(b.count.load(), 1);
        model.model.Clear();
    }
    // Gone with the model.
    locked->SetValue(0.0);
    EXPECT_EQ(a.count.load(), 1);
}
