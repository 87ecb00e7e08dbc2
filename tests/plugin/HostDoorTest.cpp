// The plug-in calls its host through one door: never holding a lock of its
// own (a test build stops when it does), what a turn or a lock changed told
// after it, delete from inside a call of ours finishing once that call has
// returned, and a restore that returns being live.
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/core/IStagedStatePart.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "core/runtime/IDynamicObject.h"
#include "core/system/CMutexThreadInvoker.h"
#include "core/system/HeldLocks.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/plugin/StateTextSupport.h"
#include "tests/plugin/SettingsDialogSteps.h"
#include "tests/support/FairHostLock.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using VelkPluginTest::WithParam;
using VelkPluginTest::FindModelParam;

namespace {

std::atomic<bool> g_destroyed {false};
std::atomic<std::thread::id> g_destroyedOn {};

class CTrackedCore : public CAudioPluginInternalsBase
{
public:
    CTrackedCore() : CAudioPluginInternalsBase(MakeChain(), 48000.0, 512) { g_destroyed = false; }
    ~CTrackedCore() override
    {
        g_destroyedOn = std::this_thread::get_id();
        g_destroyed = true;
    }

private:
    static Velk::Audio::DSP::CFilterChain* MakeChain()
    {
        auto* chain = new Velk::Audio::DSP::CFilterChain(5);
        Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
        return chain;
    }
};

class CCall : public Velk::Core::ICommand
{
public:
    explicit CCall(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

// A bound in the dev build's time, widened in the slower build.
std::chrono::milliseconds Bound(int ms)
{
    return std::chrono::milliseconds(int64_t(ms * VelkTest::kBuildSlowdown));
}

class HostDoor : public VelkPluginTest::PluginCoreFixture
{
protected:
    HostDoor() : installed(InstallProductData(std::filesystem::path(temp.Path()) / "install")) { EnsureCore(); }
    // A core with its window's object, made again after a row deleted it.
    void EnsureCore()
    {
        if (core)
            return;
        core = new CTrackedCore;
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    }
    ~HostDoor() override
    {
        StandIn::ClearModalScript();
        delete core;
        for (int i = 0; i < 100 && !g_destroyed; ++i)
            Settle();
        CloseFrame();
    }
    // The host's frame with the editor in it (the window's thread is this one).
    void OpenEditor()
    {
        ASSERT_TRUE(frame.Create(nullptr));
        SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(frame.GetHandle(), SW_SHOW);
        ASSERT_TRUE(gui->AttachToParentWindow(frame.GetHandle()));
        Settle();
    }
    void CloseFrame()
    {
        if (frame.GetHandle())
            frame.DestroySystemObject();
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + Bound(20000);
        while (!done() && Clock::now() < deadline) {
            StandIn::PumpMessages();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // The events a host listens to, on the core and the window.
    std::vector<Velk::Core::IEventProvider*> HostEvents()
    {
        std::vector<Velk::Core::IEventProvider*> events;
        for (int i = 0; i < core->GetInputParamsCount(); ++i)
            events.push_back(&core->GetInputParam(i).GetValueChangedEventProvider());
        events.push_back(gui->GetStateChangedEvents());
        events.push_back(gui->GetSizeChangedEvents());
        events.push_back(&gui->GetChangedSincePresetLoadedEvent());
        events.push_back(&gui->GetSkinLoadFailedEvent());
        events.push_back(&core->GetPresetsManager().GetPresetsChangedEvent());
        return events;
    }

    TestSupport::CScopedEnv installed;
    // The model's threads outlive the core.
    VelkPluginTest::CDrivenTimers modelTimers;
    Velk::System::CMutexThreadInvoker modelInvoker;
    CAudioPluginInternalsBase* core = nullptr;
    CAudioPluginSkinGUI* gui = nullptr;
    Velk::GUI::CFrameWindow frame;
};

} // namespace

#ifndef NDEBUG
// Every event a host listens to goes through the door; entered holding a
// lock of ours, a test build stops naming the lock. Inside a turn the same
// call is noted and told once the turn is let go, in order.
TEST_F(HostDoor, AHostCallHoldingALockOfOursStopsATestBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CCall listener([] {});
    gui->GetStateChangedEvents()->AddListener(&listener);
    EXPECT_DEATH(
        {
            gui->GetLock().Lock();
            gui->TellHost(*gui->GetStateChangedEvents());
        },
        "a call into the host made holding the window's lock");
    EXPECT_DEATH(
        {
            const std::lock_guard<CAudioPluginInternalsBase::CStateOwnerLock> held(core->GetStateOwnerLock());
            core->GetInputParam(1).SetValue(-3.0);
        },
        "made holding the core's state lock");
    gui->GetStateChangedEvents()->RemoveListener(&listener);
}
#endif

TEST_F(HostDoor, WhatIsToldInsideATurnIsToldAfterItInOrder)
{
    std::vector<std::string> told;
    bool heldWhenTold = false;
    CCall state([&] {
        told.push_back("state");
        heldWhenTold = heldWhenTold || Velk::System::HoldsMarkedLock();
    });
    CCall param([&] {
        told.push_back("param");
        heldWhenTold = heldWhenTold || Velk::System::HoldsMarkedLock();
    });
    gui->GetStateChangedEvents()->AddListener(&state);
    core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&param);
    {
        const CHostDoor::CTellAfter after;
        Velk::System::CCriticalSection& lock = gui->GetLock();
        lock.Lock();
        core->GetInputParam(1).SetValue(-7.0);
        gui->TellHost(*gui->GetStateChangedEvents());
        core->GetInputParam(1).SetValue(-8.0);
        EXPECT_TRUE(told.empty()) << "told inside the lock";
        lock.Unlock();
    }
    EXPECT_EQ(told, (std::vector<std::string> {"param", "state"}));
    EXPECT_FALSE(heldWhenTold);
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -8.0);
    gui->GetStateChangedEvents()->RemoveListener(&state);
    core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&param);
}

// The editor's first open, with no window's thread yet, while a host worker
// calls the editor holding a host lock that the host's callbacks take: the
// callbacks of the open run with no turn of ours held, so neither waits for
// the other.
TEST_F(HostDoor, TheEditorsFirstOpenNeverTellsTheHostInsideItsTurn)
{
    const VelkPluginTest::CWatchdog watchdog(60s, "the editor's first open");
    VelkTest::CFairHostLock hostLock;
    std::atomic<int> calls {0}, stuck {0};
    std::atomic<bool> opened {false};
    const std::thread::id a = std::this_thread::get_id();
    CCall callback([&] {
        if (std::this_thread::get_id() != a)
            return;
        ++calls;
        if (!hostLock.try_lock_for(Bound(5000))) {
            ++stuck;
            return;
        }
        hostLock.unlock();
    });
    for (Velk::Core::IEventProvider* events : HostEvents())
        events->AddListener(&callback);
    std::thread worker([&] {
        while (!opened) {
            const std::lock_guard<VelkTest::CFairHostLock> held(hostLock);
            gui->DetachFromParentWindow();
        }
    });
    OpenEditor();
    opened = true;
    worker.join();
    EXPECT_GT(calls.load(), 0) << "the first open told the host nothing";
    EXPECT_EQ(stuck.load(), 0) << "a callback of the first open waited for the host's lock";
    for (Velk::Core::IEventProvider* events : HostEvents())
        events->RemoveListener(&callback);
}

// With the product's model loaded, a restore whose model part turns Link
// Gains on (the link acts on the restore, and Rcv Gain comes back as saved):
// the host's automation callback of Rcv Gain runs with the model's lock let
// go, and a save another thread makes meanwhile is back at once with the
// restore whole.
TEST_F(HostDoor, ARestoresModelPartTellsTheHostOnceTheModelsLockIsLetGo)
{
    ASSERT_TRUE(core->LoadPluginModel(&modelTimers, &modelInvoker));
    Velk::AppEngine::ISkinModel& model = *core->GetPluginModel()->GetModel();
    FindModelParam(model, "link_gains")->SetValue(1.0);
    core->GetInputParam(1).SetValue(-18.0);
    // Saved with the link on and Rcv Gain apart: the model's part brings it back.
    const std::string state = WithParam(WithParam(core->SaveStateText(nullptr), 1, -18.0), 2, -3.0);
    FindModelParam(model, "link_gains")->SetValue(0.0);
    core->GetInputParam(2).SetValue(-9.0);

    std::atomic<int> slowSaves {0}, saves {0};
    std::atomic<bool> heldWhenTold {false};
    CCall callback([&] {
        heldWhenTold = heldWhenTold || Velk::System::HoldsMarkedLock();
        auto save = std::async(std::launch::async, [&] { return core->SaveStateText(nullptr); });
        if (save.wait_for(Bound(2000)) != std::future_status::ready)
            ++slowSaves;
        const std::string saved = save.get();
        EXPECT_NE(saved.find("link_gains"), std::string::npos);
        ++saves;
    });
    core->GetInputParam(2).GetValueChangedEventProvider().AddListener(&callback);
    std::thread b([&] { EXPECT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr)); });
    b.join();
    core->GetInputParam(2).GetValueChangedEventProvider().RemoveListener(&callback);
    EXPECT_GT(saves.load(), 0);
    EXPECT_EQ(slowSaves.load(), 0) << "a save waited for the host's callback";
    EXPECT_FALSE(heldWhenTold.load());
    EXPECT_EQ(FindModelParam(model, "link_gains")->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(core->GetInputParam(2).GetValue(), -3.0) << "Rcv Gain comes back as saved";
}

// Where the host's callback deletes the core, on its own thread.
enum class EDeleteFrom
{
    RestoreOnAHostThread,
    OwnSetValue,
    RestoreOnAHostThreadWithTheEditorOpen,
};

// A host's callback deletes the core on the thread of a call of ours: the
// core goes once that call has returned (on the window's thread, when the
// editor is open), nothing of it runs or calls the host after, and the
// host's call returns normally.
TEST_F(HostDoor, DeleteFromACallbackOnItsOwnThreadWaitsForTheOutermostCall)
{
    const struct
    {
        const char* name;
        EDeleteFrom from;
    } rows[] = {
        {"a host thread's restore", EDeleteFrom::RestoreOnAHostThread},
        {"the thread's own SetValue", EDeleteFrom::OwnSetValue},
        {"a host thread's restore, the editor open", EDeleteFrom::RestoreOnAHostThreadWithTheEditorOpen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EnsureCore();
        if (row.from == EDeleteFrom::RestoreOnAHostThreadWithTheEditorOpen)
            OpenEditor();
        core->GetInputParam(1).SetValue(0.5);
        const std::string state = WithParam(WithParam(core->SaveStateText(nullptr), 1, -5.0), 3, -4.0);
        std::atomic<bool> deleted {false}, aliveAfterDelete {false}, returned {false};
        std::atomic<int> callsAfter {0};
        auto* callback = new CCall([&] {
            if (deleted) {
                ++callsAfter;
                return;
            }
            deleted = true;
            delete core;
            aliveAfterDelete = !g_destroyed;
        });
        // Every event of the host counts a call after delete.
        auto* after = new CCall([&] {
            if (deleted)
                ++callsAfter;
        });
        for (Velk::Core::IEventProvider* events : HostEvents())
            events->AddListener(after);
        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(callback);
        std::thread b([&, row] {
            if (row.from == EDeleteFrom::OwnSetValue)
                core->GetInputParam(1).SetValue(-6.0);
            else
                core->LoadStateText(state.data(), state.size(), nullptr);
            returned = true;
        });
        // The window's thread takes its messages while the host's call runs:
        // with the editor open the core goes there before that call returns.
        EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
        b.join();
        EXPECT_TRUE(deleted.load());
        EXPECT_TRUE(aliveAfterDelete.load()) << "destroyed inside the host's callback";
        EXPECT_TRUE(g_destroyed.load()) << "not destroyed when the host's call returned";
        core = nullptr;
        gui = nullptr;
        EXPECT_TRUE(PumpUntil([] { return g_destroyed.load(); })) << "the core was never destroyed";
        if (row.from == EDeleteFrom::RestoreOnAHostThreadWithTheEditorOpen) {
            EXPECT_EQ(g_destroyedOn.load(), std::this_thread::get_id()) << "the core goes on the window's thread";
        }
        EXPECT_EQ(callsAfter.load(), 0);
        delete callback;
        delete after;
        CloseFrame();
    }
}

// The Current Preset Settings dialog's "Ok" after an edit tells the host
// through the door:
// a delete on a host thread while the host's state-changed callback is busy
// returns only once that callback is over.
TEST_F(HostDoor, TheSettingsDialogsOkIsWaitedForByDelete)
{
    OpenEditor();
    std::atomic<bool> busy {false}, returnedWhileBusy {false}, deleted {false};
    const std::thread::id a = std::this_thread::get_id();
    CCall callback([&] {
        if (std::this_thread::get_id() != a || deleted)
            return;
        busy = true;
        std::this_thread::sleep_for(50ms);
        busy = false;
    });
    gui->GetStateChangedEvents()->AddListener(&callback);
    std::thread b([&] {
        while (!busy)
            std::this_thread::sleep_for(100us);
        delete core;
        returnedWhileBusy = busy.load();
        deleted = true;
    });
    VelkPluginTest::AddSettingsEditAndOkStep([this] { return gui; });
    gui->OpenPresetSettings();
    EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
    b.join();
    core = nullptr;
    gui = nullptr;
    EXPECT_TRUE(PumpUntil([] { return g_destroyed.load(); }));
    EXPECT_FALSE(returnedWhileBusy.load()) << "delete returned while the state-changed callback ran";
}

// The user's edit and "Ok" in the Current Preset Settings dialog tell the
// host once the settings are all applied: a host that deletes the core from that
// notification, on the window's thread, destroys nothing the command still
// uses, and hears nothing more.
TEST_F(HostDoor, DeleteFromTheSettingsDialogsNotificationComesAfterItsWork)
{
    OpenEditor();
    bool deleted = false;
    int callsAfter = 0;
    CCall callback([&] {
        if (deleted) {
            ++callsAfter;
            return;
        }
        deleted = true;
        delete core;
    });
    for (Velk::Core::IEventProvider* events : HostEvents())
        events->AddListener(&callback);
    VelkPluginTest::AddSettingsEditAndOkStep([this] { return gui; });
    gui->OpenPresetSettings();
    StandIn::ClearModalScript();
    EXPECT_TRUE(deleted);
    core = nullptr;
    gui = nullptr;
    EXPECT_TRUE(PumpUntil([] { return g_destroyed.load(); }));
    EXPECT_EQ(callsAfter, 0);
}

// B1 applies a restore while B2 restores another: B2's restore returns once
// its state is live, so B2 reads what it restored, and its own later write
// stands (in the plug-in and in a save).
TEST_F(HostDoor, ARestoreThatReturnsIsLive)
{
    const VelkPluginTest::CWatchdog watchdog(60s, "two host threads restoring");
    const std::string base = core->SaveStateText(nullptr);
    const std::string n = WithParam(WithParam(base, 1, -20.0), 2, -20.0);
    const std::string o = WithParam(WithParam(base, 1, -10.0), 2, -10.0);
    std::atomic<bool> b1In {false}, b2Restoring {false};
    const std::thread::id* b1Id = nullptr;
    std::thread::id b1;
    CCall callback([&] {
        if (!b1Id || std::this_thread::get_id() != *b1Id || b1In.exchange(true))
            return;
        // Holds B1 inside the apply of N until B2 restores, for a while.
        const auto deadline = Clock::now() + Bound(2000);
        while (!b2Restoring && Clock::now() < deadline)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(20ms);
    });
    core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&callback);
    std::promise<void> b1Known;
    std::thread t1([&] {
        b1Known.get_future().wait();
        core->LoadStateText(n.data(), n.size(), nullptr);
    });
    b1 = t1.get_id();
    b1Id = &b1;
    b1Known.set_value();
    double read1 = 0, read2 = 0;
    std::string saved;
    std::thread t2([&] {
        while (!b1In)
            std::this_thread::sleep_for(100us);
        b2Restoring = true;
        core->LoadStateText(o.data(), o.size(), nullptr);
        read1 = core->GetInputParam(1).GetValue();
        read2 = core->GetInputParam(2).GetValue();
        core->GetInputParam(2).SetValue(-2.0);
        saved = core->SaveStateText(nullptr);
    });
    t1.join();
    t2.join();
    core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&callback);
    EXPECT_DOUBLE_EQ(read1, -10.0) << "read before the restore was live";
    EXPECT_DOUBLE_EQ(read2, -10.0) << "read before the restore was live";
    EXPECT_NE(saved.find(" param2=\"-2"), std::string::npos) << saved;
    EXPECT_DOUBLE_EQ(core->GetInputParam(2).GetValue(), -2.0) << "the host's write after its restore was undone";
}

// Two host threads set the I/O configuration at once while the audio thread
// renders: each listener call reads the selection under one owner, so the
// layout the filter runs is the one the core holds (and saves) every time.
TEST_F(HostDoor, TwoThreadsSettingTheIOConfigurationLeaveTheFilterOnTheOneTheCoreHolds)
{
    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
    // Main 2 x 2, then the alternatives 1 x 1 and 2 x 2.
    chain->SetProcessInfo(Velk::Audio::DSP::MakeSymmetricProcessInfo(2));
    CAudioPluginInternalsBase configurable(chain, 48000.0, kBlock);
    Velk::Core::TIValue<int>& selected = *configurable.GetConnections().GetSelectedIOConfig();
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        while (!stop)
            RunBlock(configurable);
    });
    int differ = 0;
    for (int round = 0; round < 300; ++round) {
        std::atomic<int> ready {0};
        const auto set = [&](int index) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            selected.SetValue(index);
        };
        std::thread x(set, 0), y(set, 1);
        x.join();
        y.join();
        const int held = selected.GetValue();
        const int channels = held == 0 ? 1 : 2;
        if (configurable.GetFilter().GetIOConfiguration().GetInputs().GetCount() != channels ||
            configurable.GetConnections().GetConnectedInputsCount()->GetValue() != channels)
            ++differ;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(differ, 0) << "rounds where the filter ran another configuration than the core held";
}

// A host's preset entries that may tell it, each an outermost call of ours.
enum class EPresetEntry
{
    Next,
    Previous,
    LoadFile,
    SaveFile,
};

// A host's callback deletes the core on the thread of a preset step, load or
// save (told a parameter's automation or the presets' change inside it): the
// entry runs to its end and returns, the core goes as it returns, and
// nothing of it is touched or tells the host after (ASan watches the rest).
TEST_F(HostDoor, DeleteFromACallbackInsideAPresetEntryWaitsForTheEntry)
{
    const struct
    {
        const char* name;
        EPresetEntry entry;
        bool fromParam; // else from the presets-changed event
    } rows[] = {
        {"next preset, a parameter's automation", EPresetEntry::Next, true},
        {"previous preset, the presets changed", EPresetEntry::Previous, false},
        {"a preset file's load, a parameter's automation", EPresetEntry::LoadFile, true},
        {"a preset file's load, the presets changed", EPresetEntry::LoadFile, false},
        {"a preset's save, the presets changed", EPresetEntry::SaveFile, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EnsureCore();
        CPresetsManager& presets = core->GetPresetsManager();
        ASSERT_GE(presets.GetFactoryPresets().GetCount(), 2);
        // Values no preset holds: any load sets every parameter.
        for (int i = 0; i < core->GetInputParamsCount(); ++i) {
            const auto& info = core->GetInputParam(i).GetInfo();
            core->GetInputParam(i).SetValue(info.GetMin() + 0.377 * (info.GetMax() - info.GetMin()));
        }
        const std::string file = presets.GetFactoryPresets().GetAt(1)->GetFilePath();
        const std::string saved = (std::filesystem::path(temp.Path()) / "saved.preset").string();
        std::atomic<bool> deleted {false}, aliveAfterDelete {false}, destroyedWhenReturned {false};
        std::atomic<bool> returned {false}, answer {false};
        std::atomic<int> callsAfter {0};
        std::thread::id b;
        std::promise<void> bKnown;
        std::shared_future<void> bKnownFuture = bKnown.get_future().share();
        auto* callback = new CCall([&] {
            if (std::this_thread::get_id() != b)
                return;
            if (deleted) {
                ++callsAfter;
                return;
            }
            deleted = true;
            delete core;
            aliveAfterDelete = !g_destroyed;
        });
        auto* after = new CCall([&] {
            if (deleted)
                ++callsAfter;
        });
        for (Velk::Core::IEventProvider* events : HostEvents())
            events->AddListener(after);
        if (row.fromParam) {
            for (int i = 0; i < core->GetInputParamsCount(); ++i)
                core->GetInputParam(i).GetValueChangedEventProvider().AddListener(callback);
        } else {
            presets.GetPresetsChangedEvent().AddListener(callback);
        }
        std::thread t([&, row] {
            bKnownFuture.wait();
            switch (row.entry) {
            case EPresetEntry::Next: answer = presets.LoadNextPreset(); break;
            case EPresetEntry::Previous: answer = presets.LoadPreviousPreset(); break;
            case EPresetEntry::LoadFile: answer = presets.LoadPresetFile(file.c_str(), "Preset"); break;
            case EPresetEntry::SaveFile: answer = presets.SavePresetFile(saved.c_str(), "Preset"); break;
            }
            destroyedWhenReturned = g_destroyed.load();
            returned = true;
        });
        b = t.get_id();
        bKnown.set_value();
        t.join();
        EXPECT_TRUE(returned.load());
        EXPECT_TRUE(answer.load()) << "the entry did not run to its end";
        EXPECT_TRUE(deleted.load());
        EXPECT_TRUE(aliveAfterDelete.load()) << "destroyed inside the host's callback";
        EXPECT_TRUE(destroyedWhenReturned.load()) << "not destroyed once the entry returned";
        EXPECT_EQ(callsAfter.load(), 0);
        core = nullptr;
        gui = nullptr;
        EXPECT_TRUE(PumpUntil([] { return g_destroyed.load(); }));
        delete callback;
        delete after;
    }
}

// Events a host hears besides the core's values and the window's state.
enum class EOtherEvent
{
    Opacity,
    ControlSetting,
    Trigger,
    LastMessage,
    RestoredControlSetting,
};

// The skin's opacity, the control settings (edited, or set by a restore) and
// the last MIDI message go through the door: told with no lock of ours held,
// and a delete on a host thread while the host's listener is busy returns
// only once it is over.
TEST_F(HostDoor, OpacityAndMIDISettingsEventsAreGatedByTheDoor)
{
    const VelkPluginTest::CWatchdog watchdog(120s, "the opacity and MIDI settings events");
    const struct
    {
        const char* name;
        EOtherEvent event;
    } rows[] = {
        {"the skin's opacity", EOtherEvent::Opacity},
        {"a control setting's edit", EOtherEvent::ControlSetting},
        {"a trigger's edit", EOtherEvent::Trigger},
        {"the last MIDI message", EOtherEvent::LastMessage},
        {"a restore's control setting", EOtherEvent::RestoredControlSetting},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EnsureCore();
        OpenEditor();
        CMIDIController& midi = core->GetMIDIController();
        std::string state;
        if (row.event == EOtherEvent::RestoredControlSetting) {
            midi.GetInputs().Item(1).SetChannel(9);
            state = core->SaveStateText(nullptr);
            midi.GetInputs().Item(1).SetChannel(2);
        }
        Velk::Core::IEventProvider* events = nullptr;
        std::function<void()> tell;
        switch (row.event) {
        case EOtherEvent::Opacity:
            events = gui->GetOpacityChangedEvent();
            tell = [this] { gui->GetSkinWidget().SetSkinOpacity(0.5); };
            break;
        case EOtherEvent::ControlSetting:
            events = &midi.GetInputs().Item(1).GetChangeEventProvider();
            tell = [&midi] { midi.GetInputs().Item(1).SetChannel(5); };
            break;
        case EOtherEvent::Trigger:
            events = &midi.GetTrigger(0).GetChangeEventProvider();
            tell = [&midi] { midi.GetTrigger(0).SetNumber(64); };
            break;
        case EOtherEvent::LastMessage:
            events = &midi.GetLastMessage().GetReceivedEventProvider();
            tell = [this, &midi] {
                midi.GetLastMessageWriter().Write(1, 7, 100);
                core->Idle();
            };
            break;
        case EOtherEvent::RestoredControlSetting:
            events = &midi.GetInputs().Item(1).GetChangeEventProvider();
            tell = [this, &state] { core->LoadStateText(state.data(), state.size(), nullptr); };
            break;
        }
        std::atomic<bool> busy {false}, told {false}, heldWhenTold {false}, returnedWhileBusy {false};
        std::atomic<bool> deleted {false};
        const std::thread::id a = std::this_thread::get_id();
        CCall listener([&] {
            if (std::this_thread::get_id() != a || told.exchange(true))
                return;
            heldWhenTold = Velk::System::HoldsMarkedLock();
            busy = true;
            std::this_thread::sleep_for(50ms);
            busy = false;
        });
        events->AddListener(&listener);
        std::thread b([&] {
            const auto deadline = Clock::now() + Bound(10000);
            while (!busy && Clock::now() < deadline)
                std::this_thread::sleep_for(100us);
            delete core;
            returnedWhileBusy = busy.load();
            deleted = true;
        });
        tell();
        EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
        b.join();
        core = nullptr;
        gui = nullptr;
        EXPECT_TRUE(PumpUntil([] { return g_destroyed.load(); }));
        EXPECT_TRUE(told.load()) << "the host was not told";
        EXPECT_FALSE(heldWhenTold.load()) << "told holding a lock of ours";
        EXPECT_FALSE(returnedWhileBusy.load()) << "delete returned while the host's listener ran";
        CloseFrame();
    }
}

namespace {

// A framework user's state part: applies as it reads, and tells the host
// (a parameter of the core) while it does.
class CUserPart : public Velk::Serialization::ISerializable
{
public:
    explicit CUserPart(CAudioPluginInternalsBase& core) : m_core(core) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("value", value);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        heldWhenRead = heldWhenRead || Velk::System::HoldsMarkedLock();
        if (!stream.ReadInt("value", value))
            return false;
        m_core.GetInputParam(3).SetValue(-double(value));
        return true;
    }
    int value = 0;
    bool heldWhenRead = false;

private:
    CAudioPluginInternalsBase& m_core;
};

} // namespace

// A model or window part of a framework user's is read (and so applied, with
// what it tells the host) with no lock of ours held; a model part it refuses
// refuses the state with nothing else applied.
TEST_F(HostDoor, AUsersStatePartsAreReadWithNoLockOfOursHeld)
{
    CUserPart model(*core), window(*core);
    core->SetModelState(&model);
    core->SetGUIState(&window);
    model.value = 4;
    window.value = 5;
    core->GetInputParam(1).SetValue(-11.0);
    const std::string state = core->SaveStateText(nullptr);
    model.value = window.value = 0;
    core->GetInputParam(1).SetValue(-1.0);
    EXPECT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr));
    EXPECT_EQ(model.value, 4);
    EXPECT_EQ(window.value, 5);
    EXPECT_FALSE(model.heldWhenRead);
    EXPECT_FALSE(window.heldWhenRead);
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -11.0);

    std::string refused = state;
    const size_t at = refused.find("<model");
    ASSERT_NE(at, std::string::npos) << state;
    refused.replace(refused.find("value=", at), 6, "other=");
    core->GetInputParam(1).SetValue(-1.0);
    EXPECT_FALSE(core->LoadStateText(refused.data(), refused.size(), nullptr));
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), -1.0) << "a refused model part left the rest applied";
    core->SetModelState(nullptr);
    core->SetGUIState(nullptr);
}

namespace {

class CValuePart : public Velk::Serialization::ISerializable
{
public:
    explicit CValuePart(int value) : m_value(value) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("value", m_value);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return false; }

private:
    const int m_value;
};

// A framework user's staged part whose answer waits to be let go, and which
// gives saves what it is about to apply.
class CSlowStagedPart : public Velk::Serialization::ISerializable, public IStagedStatePart
{
public:
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("value", value.load());
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        const std::function<void()> apply = StageState(stream);
        if (apply)
            apply();
        return bool(apply);
    }
    std::function<void()> StageState(const Velk::Serialization::IReadDataStream& stream) override
    {
        return StageStateForSaves(stream).apply;
    }
    SStaged StageStateForSaves(const Velk::Serialization::IReadDataStream& stream) override
    {
        int read = 0;
        if (!stream.ReadInt("value", read))
            return {};
        return {[this, read] {
                    applying = true;
                    const auto deadline = Clock::now() + Bound(10000);
                    while (!letGo && Clock::now() < deadline)
                        std::this_thread::sleep_for(100us);
                    value = read;
                },
                std::make_shared<CValuePart>(read)};
    }
    std::atomic<int> value {0};
    std::atomic<bool> applying {false}, letGo {false};
};

std::string ElementText(const std::string& state, const char* name)
{
    const size_t at = state.find(std::string("<") + name);
    return at == std::string::npos ? std::string() : state.substr(at, state.find('>', at) - at);
}

} // namespace

// A save made while a restore applies its model part gives that restore
// whole: its core values with the model part it is applying, not the part
// as it was.
TEST_F(HostDoor, ASaveDuringARestoreGivesItsModelPartWithItsValues)
{
    CSlowStagedPart model;
    core->SetModelState(&model);
    model.value = 4;
    core->GetInputParam(1).SetValue(-11.0);
    const std::string state = core->SaveStateText(nullptr);
    model.value = 0;
    core->GetInputParam(1).SetValue(-1.0);
    std::thread restore([&] { EXPECT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr)); });
    const auto deadline = Clock::now() + Bound(10000);
    while (!model.applying && Clock::now() < deadline)
        std::this_thread::sleep_for(100us);
    ASSERT_TRUE(model.applying.load());
    const std::string during = core->SaveStateText(nullptr);
    model.letGo = true;
    restore.join();
    EXPECT_EQ(ElementText(during, "model"), ElementText(state, "model")) << during;
    EXPECT_EQ(ElementText(during, "params"), ElementText(state, "params")) << during;
    EXPECT_EQ(model.value.load(), 4);
    core->SetModelState(nullptr);
}
