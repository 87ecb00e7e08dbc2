// The state a host saves and restores has one owner (the window's object,
// under a lock of its own); work for the window runs on its thread only;
// and when delete returns, nothing of the plug-in calls the host again.
// A is the window's thread (this test's), B are host threads.
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/QueuedInvoker.h"
#include "tests/plugin/StateTextSupport.h"
#include "tests/plugin/SettingsDialogSteps.h"
#include "tests/support/FairHostLock.h"
#include "tests/support/StressSeeds.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using VelkPluginTest::NumberAfter;
using VelkPluginTest::PresetNameIn;
using VelkPluginTest::SkinIn;

namespace {

std::atomic<bool> g_coreDestroyed {false};

// The product's core that tells when it is destroyed.
class CTrackedCore : public CAudioPluginInternalsBase
{
public:
    CTrackedCore() : CAudioPluginInternalsBase(MakeChain(), 48000.0, 512) { g_coreDestroyed = false; }
    ~CTrackedCore() override { g_coreDestroyed = true; }

private:
    static Velk::Audio::DSP::CFilterChain* MakeChain()
    {
        auto* chain = new Velk::Audio::DSP::CFilterChain(5);
        Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
        return chain;
    }
};

// A host's record of one plug-in: its callbacks live in it, and the host
// frees it once delete returned. A call after that is counted (and, under
// ASan, reported as a use of freed memory).
std::atomic<bool> g_deleteReturned {false};
std::atomic<int> g_callsAfterDelete {0};

struct SHostRecord
{
    class CCallback : public Velk::Core::ICommand
    {
    public:
        explicit CCallback(SHostRecord& record) : m_record(record) {}
        void Execute() override
        {
            if (g_deleteReturned)
                ++g_callsAfterDelete;
            m_record.calls.fetch_add(1);
        }

    private:
        SHostRecord& m_record;
    };
    std::atomic<int> calls {0};
    std::vector<std::unique_ptr<CCallback>> callbacks;

    void Listen(CAudioPluginInternalsBase& core, CAudioPluginSkinGUI& gui)
    {
        const auto add = [this](Velk::Core::IEventProvider& events) {
            callbacks.push_back(std::make_unique<CCallback>(*this));
            events.AddListener(callbacks.back().get());
        };
        for (int i = 0; i < core.GetInputParamsCount(); ++i)
            add(core.GetInputParam(i).GetValueChangedEventProvider());
        add(*gui.GetStateChangedEvents());
        add(*gui.GetSizeChangedEvents());
        add(gui.GetChangedSincePresetLoadedEvent());
        add(core.GetPresetsManager().GetPresetsChangedEvent());
    }
};

// A host's callback that runs a function.
using CHostCallback = VelkTestSupport::CFunctionCommand;

// What a saved state names: the skin file and zoom (the window's part), and
// the preset name and a parameter (the core's part).
struct SSaved
{
    int skin = -1; // 0 "One", 1 "Two"
    double zoom = 0;
    std::string preset;
    double param = 0;
    bool SameWindowPart(const SSaved& other) const { return skin == other.skin && std::abs(zoom - other.zoom) < 1e-9; }
    bool operator==(const SSaved& other) const
    {
        return SameWindowPart(other) && preset == other.preset && std::abs(param - other.param) < 1e-9;
    }
};

SSaved ReadSaved(const std::string& text)
{
    SSaved saved;
    saved.skin = SkinIn(text);
    saved.zoom = NumberAfter(text, "skinZoom");
    saved.preset = PresetNameIn(text);
    saved.param = NumberAfter(text, " param1=");
    return saved;
}

// A saved state's core part is one restore's whole: a variant's preset name
// comes with that variant's parameter.
constexpr double VariantParam(int variant)
{
    return 10.0 * variant - 15.0;
}
// What a host thread sets the first parameter to just before it deletes the
// core from the callback of that set (a user's edit: the preset keeps its name).
constexpr double kSetBeforeDelete = 3.0;
bool CorePartIsWhole(const SSaved& saved)
{
    // A save on another thread may come between that set and the delete.
    if (std::abs(std::abs(saved.param) - kSetBeforeDelete) < 1e-9)
        return true;
    for (int v = 0; v < 4; ++v)
        if (saved.preset == "Variant " + std::to_string(v))
            return std::abs(saved.param - VariantParam(v)) < 1e-9;
    return true;
}

class HostStateOwner : public VelkPluginTest::PluginCoreFixture
{
protected:
    HostStateOwner() : installed(InstallProductData(fs::path(temp.Path()) / "install"))
    {
        g_deleteReturned = false;
        g_callsAfterDelete = 0;
        const fs::path skins = fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins";
        for (const char* name : {"One", "Two"}) {
            fs::create_directories(skins / name);
            skinPaths.push_back((skins / name / "skin.xml").string());
            std::ofstream(skinPaths.back()) << R"(<SKIN>
  <ACTION type="LoadPresetFile" id="load" file_path="Thru Only.preset"/>
  <INVISIBLE_ACTION_BUTTON action_id="load" width="40" height="40"/>
</SKIN>
)";
        }
        core = new CTrackedCore;
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    }
    ~HostStateOwner() override
    {
        delete core;
        for (int i = 0; i < 100 && !g_coreDestroyed; ++i)
            Settle();
        if (frame.GetHandle())
            frame.DestroySystemObject();
        Settle();
    }

    // The host's frame with the editor in it, skin "One".
    void OpenEditor()
    {
        ASSERT_TRUE(frame.Create(nullptr));
        SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(frame.GetHandle(), SW_SHOW);
        ASSERT_TRUE(gui->AttachToParentWindow(frame.GetHandle()));
        ASSERT_TRUE(gui->SelectListedSkin(skinPaths[0].c_str()));
        Settle();
    }

    // State texts: "One" at 1.1, "Two" at 1.3, "One" at 1.5, "Two" at 1.7
    // (a skin of one with the zoom of another is none of them), each with a
    // preset name and a parameter of its own.
    void MakeVariants()
    {
        const std::string base = core->SaveStateText(nullptr);
        ASSERT_EQ(ReadSaved(base).skin, 0) << base;
        const char* const zooms[] = {"1.1", "1.3", "1.5", "1.7"};
        for (int v = 0; v < 4; ++v) {
            {
                const char* zoom = zooms[v];
                std::string text = base;
                if (v % 2 == 1)
                    text.replace(text.find("One/skin.xml"), 3, "Two");
                const size_t at = text.find("skinZoom");
                const size_t start = text.find_first_of("-0123456789", at);
                const size_t end = text.find_first_not_of("-+.0123456789e", start);
                text.replace(start, end - start, zoom);
                const size_t name = text.find("presetName=\"") + std::strlen("presetName=\"");
                text.replace(name, text.find('"', name) - name, "Variant " + std::to_string(v));
                const size_t param = text.find(" param1=\"") + std::strlen(" param1=\"");
                text.replace(param, text.find('"', param) - param, std::to_string(VariantParam(v)));
                variants.push_back(text);
                expected.push_back(ReadSaved(text));
            }
        }
    }

    bool Restore(int variant)
    {
        return core->LoadStateText(variants[size_t(variant)].data(), variants[size_t(variant)].size(), nullptr);
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }

    // Pumps this thread (A) until `done`, 20 s at most.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + 20s;
        while (!done() && Clock::now() < deadline) {
            StandIn::PumpMessages();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    TestSupport::CScopedEnv installed;
    std::vector<std::string> skinPaths;
    CAudioPluginInternalsBase* core = nullptr;
    CAudioPluginSkinGUI* gui = nullptr;
    Velk::GUI::CFrameWindow frame;
    std::vector<std::string> variants;
    std::vector<SSaved> expected;

    // One seed of the randomized test below.
    void RandomHostCalls(unsigned seed);
};

// What the window's thread's hidden windows would be: only A makes windows.
bool OnlyThisThreadHasTheEditor(CAudioPluginSkinGUI& gui)
{
    const HWND window = gui.GetWindowHandle();
    return !window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

} // namespace

// The editor closed, A busy: B restores, A opens the editor (queued behind
// the restore), B saves holding a lock of its own that A would wait for. B's
// save is back at once with the restored state and makes no window; A opens
// the editor on its own thread once it answers, showing the restored skin.
TEST_F(HostStateOwner, ASaveFromAHostsThreadRunsNoneOfTheWindowsWork)
{
    OpenEditor();
    MakeVariants();
    gui->DetachFromParentWindow();
    Settle();
    ASSERT_EQ(gui->GetWindowHandle(), nullptr);
    std::mutex hostLock;
    std::string saved;
    Clock::duration took {};
    std::atomic<bool> restored {false}, done {false};
    std::thread b([&] {
        Restore(3);
        restored = true;
        while (!done.load())
            std::this_thread::sleep_for(1ms);
    });
    while (!restored)
        std::this_thread::sleep_for(1ms);
    // A opens the editor: behind the restore.
    gui->AttachToParentWindow(frame.GetHandle());
    std::thread saver([&] {
        const std::lock_guard<std::mutex> held(hostLock);
        const auto start = Clock::now();
        saved = core->SaveStateText(nullptr);
        took = Clock::now() - start;
    });
    saver.join();
    done = true;
    b.join();
    EXPECT_LT(took, 1s);
    EXPECT_EQ(ReadSaved(saved), expected[3]) << saved;
    EXPECT_TRUE(OnlyThisThreadHasTheEditor(*gui));
    Settle();
    const std::lock_guard<std::mutex> held(hostLock);
    ASSERT_NE(gui->GetWindowHandle(), nullptr) << "the editor A opened was lost";
    EXPECT_EQ(GetWindowThreadProcessId(gui->GetWindowHandle(), nullptr), GetCurrentThreadId());
    EXPECT_EQ(gui->GetSkinFilePath(), skinPaths[1]);
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), 1.7);
}

// A save from B soon after the editor opened, A busy: the whole state (with
// the GUI's part); after the user picks a skin on A, a save from B names it.
TEST_F(HostStateOwner, ASaveFromAHostsThreadHoldsTheWholeStateAndTheLatestPick)
{
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(gui->AttachToParentWindow(frame.GetHandle()));
    std::string saved;
    std::thread([&] { saved = core->SaveStateText(nullptr); }).join();
    EXPECT_NE(saved.find("<GUI"), std::string::npos) << saved;
    EXPECT_NE(saved.find("params"), std::string::npos) << saved;
    ASSERT_TRUE(gui->SelectListedSkin(skinPaths[1].c_str()));
    std::thread([&] { saved = core->SaveStateText(nullptr); }).join();
    EXPECT_EQ(ReadSaved(saved).skin, 1) << saved;
    Settle();
}

// A restore queued from B and a newer one A makes at once: the newer wins,
// in the window and in saves. Two host threads restoring at once: a save
// and the window hold the skin and the zoom of one of them, never a mix.
TEST_F(HostStateOwner, TheNewerRestoreWinsAndTwoThreadsRestoresNeverMix)
{
    OpenEditor();
    MakeVariants();
    std::thread([&] { Restore(1); }).join();
    Restore(2); // on A, at once
    Settle();
    EXPECT_EQ(gui->GetSkinFilePath(), skinPaths[0]);
    EXPECT_DOUBLE_EQ(gui->GetSkinZoom(), 1.5);
    std::string saved;
    std::thread([&] { saved = core->SaveStateText(nullptr); }).join();
    EXPECT_EQ(ReadSaved(saved), expected[2]) << saved;

    for (int round = 0; round < 10; ++round) {
        std::thread b1([&] { Restore(1); });
        std::thread b2([&] { Restore(2); });
        b1.join();
        b2.join();
        std::thread([&] { saved = core->SaveStateText(nullptr); }).join();
        const SSaved got = ReadSaved(saved);
        EXPECT_TRUE(got == expected[1] || got == expected[2]) << saved;
        Settle();
        const std::string shown = core->SaveStateText(nullptr);
        EXPECT_EQ(ReadSaved(shown), got) << "the window took another state than saves gave";
        EXPECT_EQ(gui->GetSkinFilePath(), skinPaths[size_t(got.skin)]);
    }
}

// 10,000 restores while A is busy: one apply waits, A is busy with it well
// under a second once it answers.
TEST_F(HostStateOwner, RestoresWhileTheWindowsThreadIsBusyAreMerged)
{
    OpenEditor();
    MakeVariants();
    std::thread b([&] {
        for (int i = 0; i < 10000; ++i)
            Restore(i % 4);
    });
    b.join();
    const int loads = gui->GetSkinLoadCount();
    const auto start = Clock::now();
    StandIn::PumpMessages();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_LE(gui->GetSkinLoadCount() - loads, 2);
    Settle();
    std::string saved = core->SaveStateText(nullptr);
    EXPECT_EQ(ReadSaved(saved), expected[3]) << saved;
}

// B deletes the core while A runs a preset load that tells the host: once
// delete returned, the host frees its record and hears nothing more; the
// core goes on A once the load is over.
TEST_F(HostStateOwner, NothingCallsTheHostOnceDeleteReturned)
{
    OpenEditor();
    auto* record = new SHostRecord;
    record->Listen(*core, *gui);
    core->GetInputParam(1).SetValue(0.5);
    const int before = record->calls.load();
    std::atomic<bool> deleted {false};
    std::thread b([&] {
        while (record->calls.load() == before)
            std::this_thread::sleep_for(100us);
        delete core;
        g_deleteReturned = true;
        delete record;
        deleted = true;
    });
    StandIn::Click(frame.GetHandle(), 20, 20);
    EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
    b.join();
    core = nullptr;
    EXPECT_TRUE(PumpUntil([] { return g_coreDestroyed.load(); })) << "the core was never destroyed";
    Settle();
    EXPECT_EQ(g_callsAfterDelete.load(), 0);
}

// The core deleted on B while A waits without answering, and A then ends:
// the core is destroyed as A ends, on A.
TEST_F(HostStateOwner, ACoreDeletedWhileTheWindowsThreadEndsIsDestroyed)
{
    delete core;
    core = nullptr;
    std::atomic<CAudioPluginInternalsBase*> made {nullptr};
    std::atomic<bool> deleted {false};
    // Another thread is the window's here: it makes the core and its editor.
    std::thread a([&] {
        auto* own = new CTrackedCore;
        auto& window = dynamic_cast<CAudioPluginSkinGUI&>(*own->CreatePluginGUI());
        Velk::GUI::CFrameWindow frameOfA;
        if (frameOfA.Create(nullptr) && window.AttachToParentWindow(frameOfA.GetHandle()))
            window.SelectListedSkin(skinPaths[0].c_str());
        StandIn::PumpMessages();
        made = own;
        while (!deleted)
            std::this_thread::sleep_for(1ms);
        // Ends without answering: its windows go with it.
    });
    while (!made)
        std::this_thread::sleep_for(1ms);
    delete made.load();
    deleted = true;
    a.join();
    EXPECT_TRUE(g_coreDestroyed.load()) << "a core deleted as its window's thread ended was never destroyed";
}

// What the first restore's automation callback does, on its host thread B1.
enum class ECallbackDoes
{
    WaitsForALockTheSecondHostThreadHolds, // B2 holds it while it restores and saves
    AsksAWorkerToRestoreAndSave,
    AsksAWorkerToSave,
    RestoresAndSavesNested,
};
struct SCallbackRow
{
    const char* name;
    ECallbackDoes does;
    int latest; // the variant every save and the end state give
};
const SCallbackRow kCallbackRows[] = {
    {"waits for a lock the second host thread holds", ECallbackDoes::WaitsForALockTheSecondHostThreadHolds, 2},
    {"asks a worker to restore and save, and waits", ECallbackDoes::AsksAWorkerToRestoreAndSave, 2},
    {"asks a worker to save, and waits", ECallbackDoes::AsksAWorkerToSave, 1},
    {"restores and saves nested on its thread", ECallbackDoes::RestoresAndSavesNested, 2},
};

// B1 restores variant 1; the host's callback told of it on B1 waits for a
// host lock B2 holds while B2 restores variant 2 and saves, or asks another
// thread to restore or save and waits for it, or restores and saves on its
// own thread. Nothing hangs (the plug-in holds no lock of its own while it is
// in the callback), every save is one restore whole, and the later restore
// is what the plug-in ends with.
TEST_F(HostStateOwner, RestoresAndSavesFromAHostsCallbackOrAgainstItsLockAreWholeAndNeverHang)
{
    OpenEditor();
    MakeVariants();
    for (const SCallbackRow& row : kCallbackRows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Restore(0));
        Settle();
        std::recursive_mutex hostLock;
        std::atomic<std::thread::id> b1 {};
        std::atomic<bool> acted {false}, inside {false};
        std::vector<std::string> saves;
        std::mutex savesLock;
        const auto save = [&] {
            const std::string text = core->SaveStateText(nullptr);
            const std::lock_guard<std::mutex> hold(savesLock);
            saves.push_back(text);
        };
        CHostCallback callback([&] {
            if (std::this_thread::get_id() != b1.load() || acted.exchange(true))
                return;
            inside = true;
            switch (row.does) {
            case ECallbackDoes::WaitsForALockTheSecondHostThreadHolds: {
                const std::lock_guard<std::recursive_mutex> held(hostLock);
                break;
            }
            case ECallbackDoes::AsksAWorkerToRestoreAndSave:
                std::thread([&] {
                    Restore(2);
                    save();
                }).join();
                break;
            case ECallbackDoes::AsksAWorkerToSave:
                std::thread(save).join();
                break;
            case ECallbackDoes::RestoresAndSavesNested:
                Restore(2);
                save();
                break;
            }
        });
        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&callback);
        {
            const VelkPluginTest::CWatchdog watchdog(20s, row.name);
            std::unique_lock<std::recursive_mutex> b2Holds(hostLock, std::defer_lock);
            if (row.does == ECallbackDoes::WaitsForALockTheSecondHostThreadHolds)
                b2Holds.lock();
            std::thread first([&] {
                b1 = std::this_thread::get_id();
                Restore(1);
            });
            if (row.does == ECallbackDoes::WaitsForALockTheSecondHostThreadHolds) {
                // This thread is B2.
                while (!inside)
                    std::this_thread::sleep_for(100us);
                ASSERT_TRUE(Restore(2));
                save();
                b2Holds.unlock();
            }
            first.join();
        }
        core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&callback);
        EXPECT_TRUE(acted.load()) << "the callback was never told";
        ASSERT_FALSE(saves.empty());
        for (const std::string& text : saves)
            EXPECT_EQ(ReadSaved(text), expected[size_t(row.latest)]) << text;
        Settle();
        const std::string end = core->SaveStateText(nullptr);
        EXPECT_EQ(ReadSaved(end), expected[size_t(row.latest)]) << end;
        EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), VariantParam(row.latest));
        EXPECT_EQ(gui->GetSkinFilePath(), skinPaths[size_t(expected[size_t(row.latest)].skin)]);
    }
}

// The user's preset load on A (a click on the skin's Load button) tells the
// host, whose callback waits for a host lock B holds while B restores and
// saves: neither waits for good, B's save is its restore whole, and B's
// restore (the later one) is what the plug-in ends with.
TEST_F(HostStateOwner, APresetLoadOnTheWindowsThreadAndAHostThreadsRestoreNeverHang)
{
    OpenEditor();
    MakeVariants();
    core->GetInputParam(1).SetValue(0.5);
    std::mutex hostLock;
    std::atomic<bool> acted {false}, inside {false}, done {false};
    const std::thread::id a = std::this_thread::get_id();
    CHostCallback callback([&] {
        if (std::this_thread::get_id() != a || acted.exchange(true))
            return;
        inside = true;
        const std::lock_guard<std::mutex> held(hostLock);
    });
    core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&callback);
    std::string saved;
    {
        const VelkPluginTest::CWatchdog watchdog(20s, "a preset load against a host's restore");
        std::thread b([&] {
            {
                const std::lock_guard<std::mutex> held(hostLock);
                const auto deadline = Clock::now() + 10s;
                while (!inside && Clock::now() < deadline)
                    std::this_thread::sleep_for(100us);
                Restore(2);
                saved = core->SaveStateText(nullptr);
            }
            done = true;
        });
        StandIn::Click(frame.GetHandle(), 20, 20);
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        b.join();
    }
    core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&callback);
    EXPECT_TRUE(acted.load()) << "the preset load did not tell the host";
    EXPECT_EQ(ReadSaved(saved), expected[2]) << saved;
    Settle();
    const std::string end = core->SaveStateText(nullptr);
    EXPECT_EQ(ReadSaved(end), expected[2]) << end;
    EXPECT_DOUBLE_EQ(core->GetInputParam(1).GetValue(), VariantParam(2));
}

// Where the callback under way runs when B deletes the core.
enum class ECallbackOn
{
    WindowsThreadInAPresetLoad,
    HostThreadInItsRestore,
    HostThreadInItsRestoreWithoutEditor,
};
struct SDeleteRow
{
    const char* name;
    ECallbackOn on;
};
const SDeleteRow kDeleteRows[] = {
    {"on the window's thread, in the user's preset load", ECallbackOn::WindowsThreadInAPresetLoad},
    {"on a host thread, in its restore", ECallbackOn::HostThreadInItsRestore},
    {"on a host thread, in its restore, no editor open", ECallbackOn::HostThreadInItsRestoreWithoutEditor},
};

// B deletes the core while a host's callback is busy on another thread (not
// waiting for B): delete returns only once the callback is over, and the
// host then frees its record: nothing of the plug-in calls it again or
// touches what it freed.
TEST_F(HostStateOwner, DeleteWaitsForACallbackUnderWayAndNothingCallsTheHostAfter)
{
    for (const SDeleteRow& row : kDeleteRows) {
        SCOPED_TRACE(row.name);
        if (!core) {
            g_deleteReturned = false;
            core = new CTrackedCore;
            gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        }
        if (row.on != ECallbackOn::HostThreadInItsRestoreWithoutEditor)
            OpenEditor();
        core->GetInputParam(1).SetValue(0.5);
        // A state whose parameter 1 differs.
        std::string state = core->SaveStateText(nullptr);
        const size_t param = state.find(" param1=\"") + std::strlen(" param1=\"");
        state.replace(param, state.find('"', param) - param, "-5");
        auto* record = new SHostRecord;
        record->Listen(*core, *gui);
        std::atomic<bool> busy {false}, deleted {false}, returnedWhileBusy {false};
        const std::thread::id a = std::this_thread::get_id();
        auto busyCallback = std::make_unique<CHostCallback>([&, record] {
            if (row.on == ECallbackOn::WindowsThreadInAPresetLoad && std::this_thread::get_id() != a)
                return;
            busy = true;
            // Busy for a while, waiting for nobody, then uses its record.
            const auto until = Clock::now() + 20ms;
            while (Clock::now() < until)
                std::this_thread::yield();
            record->calls.fetch_add(1);
            busy = false;
        });
        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(busyCallback.get());
        {
            const VelkPluginTest::CWatchdog watchdog(20s, row.name);
            std::thread b([&] {
                while (!busy)
                    std::this_thread::sleep_for(100us);
                delete core;
                returnedWhileBusy = busy.load();
                g_deleteReturned = true;
                delete record;
                deleted = true;
            });
            if (row.on == ECallbackOn::WindowsThreadInAPresetLoad) {
                StandIn::Click(frame.GetHandle(), 20, 20);
                EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
                b.join();
            } else {
                std::thread restorer([&] { core->LoadStateText(state.data(), state.size(), nullptr); });
                restorer.join();
                EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
                b.join();
            }
        }
        core = nullptr;
        gui = nullptr;
        EXPECT_TRUE(PumpUntil([] { return g_coreDestroyed.load(); })) << "the core was never destroyed";
        Settle();
        EXPECT_FALSE(returnedWhileBusy.load()) << "delete returned while the host's callback was under way";
        EXPECT_EQ(g_callsAfterDelete.load(), 0);
        if (frame.GetHandle())
            frame.DestroySystemObject();
        Settle();
    }
}

// Several host threads and A call in random interleavings, with the
// product's model loaded: save, restore, connect, attach, detach, two threads
// setting one value at once, the user's clicks on A (preset loads) and the
// settings dialog's "Ok". The editor's first open comes while a host worker
// calls the editor under a host lock. The host's callbacks wait (a few ms,
// or a host lock its threads hold around their calls), are busy, ask a
// worker thread to restore or save and wait for it, or restore and save
// nested on their own thread. The host's threads stop at random points and
// one of them (or A) deletes, often while a callback is under way on A (one
// that waits, with a bound, for the delete), sometimes from inside a
// callback on its own thread. No call waits past its bound, every save is
// whole, a save gives the latest restore, a restore that returns is live
// and a host's write after it stands, and nothing calls the host once
// delete returned.
void HostStateOwner::RandomHostCalls(unsigned seed)
{
    std::printf("host-call stress seed %u (VELK_HOST_STRESS_SEED)\n", seed);
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const VelkPluginTest::CWatchdog watchdog(120s, "the host-call stress test");
    // The product's model, as velk-host runs it (its timers are not driven:
    // only restores and saves reach it).
    VelkPluginTest::CDrivenTimers modelTimers;
    Velk::System::CMutexThreadInvoker modelInvoker;
    ASSERT_TRUE(core->LoadPluginModel(&modelTimers, &modelInvoker));
    // The host's lock: its threads hold it around some of their calls, its
    // callbacks take it (recursive: a callback on a thread that holds it).
    VelkTest::CFairHostLock hostLock;
    {
        // The editor's first open, while a host worker calls the editor
        // holding the host's lock, which the open's callbacks take.
        std::atomic<bool> opened {false};
        std::atomic<int> stuck {0};
        CHostCallback openCallback([&] {
            if (!hostLock.try_lock_for(std::chrono::milliseconds(int64_t(5000 * VelkTest::kBuildSlowdown))))
                ++stuck;
            else
                hostLock.unlock();
        });
        for (Velk::Core::IEventProvider* events :
             {gui->GetSizeChangedEvents(), &gui->GetChangedSincePresetLoadedEvent(), &gui->GetSkinLoadFailedEvent()})
            events->AddListener(&openCallback);
        ASSERT_TRUE(frame.Create(nullptr));
        SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(frame.GetHandle(), SW_SHOW);
        std::thread worker([&] {
            while (!opened) {
                const std::lock_guard<VelkTest::CFairHostLock> held(hostLock);
                gui->DetachFromParentWindow();
            }
        });
        EXPECT_TRUE(gui->AttachToParentWindow(frame.GetHandle()));
        opened = true;
        worker.join();
        Settle();
        for (Velk::Core::IEventProvider* events :
             {gui->GetSizeChangedEvents(), &gui->GetChangedSincePresetLoadedEvent(), &gui->GetSkinLoadFailedEvent()})
            events->RemoveListener(&openCallback);
        EXPECT_EQ(stuck.load(), 0) << "a callback of the editor's first open waited for the host's lock";
        ASSERT_TRUE(gui->AttachToParentWindow(frame.GetHandle()));
        ASSERT_TRUE(gui->SelectListedSkin(skinPaths[0].c_str()));
        Settle();
    }
    const SSaved base = ReadSaved(core->SaveStateText(nullptr));
    MakeVariants();
    auto* record = new SHostRecord;
    record->Listen(*core, *gui);

    constexpr int kThreads = 3, kMinOps = 10, kMaxOps = 60;
    const int windowsBefore = StandIn::LiveObjects(StandIn::EObjectKind::Window);
    // Changes: restores (the variant known), re-connects and preset loads
    // a click starts (the state after them not known here).
    std::mutex book;
    int lastRestored = -1, restoresUnderWay = 0, restoresStarted = 0;
    // A change is known as the latest only when no other overlapped it.
    struct SChange
    {
        int ticket;
        bool alone;
    };
    const auto beginChange = [&] {
        const std::lock_guard<std::mutex> hold(book);
        const bool alone = restoresUnderWay == 0;
        ++restoresUnderWay;
        return SChange {++restoresStarted, alone};
    };
    const auto endChange = [&](const SChange& change, int known) {
        const std::lock_guard<std::mutex> hold(book);
        --restoresUnderWay;
        lastRestored = change.alone && change.ticket == restoresStarted ? known : -1;
    };
    std::atomic<int> mixed {0}, stale {0}, slow {0}, finished {0}, notLive {0}, undone {0};
    std::atomic<bool> deleted {false}, deleting {false}, stopA {false}, aStopped {false};
    // Each part whole: the global skin after a re-connect, or the state
    // before any restore, or a restore's; a click's preset load changes the
    // core's part and leaves the window's.
    const auto checkWhole = [&](const std::string& text) {
        const SSaved got = ReadSaved(text);
        bool whole = got.skin < 0 || got.SameWindowPart(base);
        for (const SSaved& e : expected)
            whole = whole || got.SameWindowPart(e);
        whole = whole && CorePartIsWhole(got);
        if (!whole) {
            ++mixed;
            std::printf("mixed save: skin %d zoom %g preset \"%s\" param %g\n", got.skin, got.zoom, got.preset.c_str(),
                        got.param);
        }
        return got;
    };
    const auto restoreCounted = [&](int variant) {
        const SChange change = beginChange();
        Restore(variant);
        endChange(change, variant);
    };
    const std::thread::id a = std::this_thread::get_id();
    std::atomic<bool> aInCallback {false};
    std::atomic<unsigned> callbackTicket {seed};
    thread_local int t_callbackDepth = 0;
    thread_local bool t_worker = false;
    // Set on the thread that deletes from inside the host's callback.
    thread_local std::function<void()> t_deleteInCallback;
    // What the host does when it is told (of parameter 1, of the changed flag).
    CHostCallback hostCallback([&] {
        if (t_deleteInCallback) {
            const std::function<void()> deleteNow = std::move(t_deleteInCallback);
            t_deleteInCallback = nullptr;
            deleteNow();
            return;
        }
        if (t_worker || t_callbackDepth > 0)
            return;
        ++t_callbackDepth;
        const bool onA = std::this_thread::get_id() == a;
        if (onA)
            aInCallback = true;
        if (onA && deleting) {
            // Waits, with a bound, for the host thread that deletes now.
            const auto until = Clock::now() + 30ms;
            while (!deleted && Clock::now() < until)
                std::this_thread::sleep_for(100us);
        }
        std::mt19937 random(callbackTicket.fetch_add(0x9e3779b9u));
        const unsigned roll = unsigned(random() % 100);
        if (roll < 15) {
            std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2000));
        } else if (roll < 25) {
            const std::lock_guard<VelkTest::CFairHostLock> held(hostLock);
            std::this_thread::sleep_for(200us);
        } else if (roll < 35) {
            // Marshalled to the host's worker, waited for.
            const int variant = int(random() % 4);
            const bool restores = random() % 2 == 0;
            std::thread([&, variant, restores] {
                t_worker = true;
                if (restores)
                    restoreCounted(variant);
                else
                    checkWhole(core->SaveStateText(nullptr));
            }).join();
        } else if (roll < 42) {
            // Nested on the same thread: a host thread restores and saves; A
            // (inside the user's click) saves.
            if (!onA)
                restoreCounted(int(random() % 4));
            checkWhole(core->SaveStateText(nullptr));
        } else if (roll < 52) {
            // Busy, waiting for nobody.
            const auto until = Clock::now() + 2ms;
            while (Clock::now() < until)
                std::this_thread::yield();
        }
        if (onA)
            aInCallback = false;
        --t_callbackDepth;
    });
    core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&hostCallback);
    gui->GetChangedSincePresetLoadedEvent().AddListener(&hostCallback);

    // A re-connect the window's thread makes late (past the caller's wait)
    // takes the global skin then: saves soon after one are not held to the
    // latest restore.
    Clock::time_point lastConnect = Clock::now() - 1h;
    const HWND hostFrame = frame.GetHandle();
    const auto deleteCore = [&](std::mt19937& random) {
        // Often while a callback is under way on A (the user's preset load).
        if (std::this_thread::get_id() != a && random() % 2) {
            const auto deadline = Clock::now() + 200ms;
            while (!aInCallback && Clock::now() < deadline)
                std::this_thread::yield();
        }
        const auto deleteNow = [&] {
            deleting = true;
            delete core;
            g_deleteReturned = true;
            delete record;
            deleted = true;
        };
        // Sometimes from inside the host's callback on this thread, told of
        // the thread's own set or restore.
        const unsigned how = unsigned(random() % 4);
        if (how < 2 && std::this_thread::get_id() != a) {
            t_deleteInCallback = deleteNow;
            if (how == 0)
                core->GetInputParam(1).SetValue(core->GetInputParam(1).GetValue() < 0 ? kSetBeforeDelete
                                                                                      : -kSetBeforeDelete);
            else
                Restore(int(random() % 4));
            if (t_deleteInCallback) {
                t_deleteInCallback = nullptr;
                deleteNow();
            }
            return;
        }
        deleteNow();
    };
    const auto hostThread = [&](unsigned threadSeed, bool deletes) {
        std::mt19937 random(threadSeed);
        const int ops = kMinOps + int(random() % (kMaxOps - kMinOps + 1));
        for (int op = 0; op < ops; ++op) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            std::unique_lock<VelkTest::CFairHostLock> held(hostLock, std::defer_lock);
            if (random() % 3 == 0)
                held.lock();
            const auto start = Clock::now();
            // Saves and restores mostly, some attaches and detaches, few re-connects.
            const unsigned pick = unsigned(random() % 20);
            switch (pick == 0 ? 4u : pick < 5 ? 5u : pick < 7 ? 6u : pick % 4) {
            case 0:
            case 1: {
                // A restore that returns is live: read alone, it is what
                // the host restored, and the host's write after it stands.
                const int variant = int(random() % 4);
                const SChange change = beginChange();
                Restore(variant);
                const bool writes = random() % 4 == 0;
                {
                    const std::lock_guard<std::mutex> hold(book);
                    if (change.alone && change.ticket == restoresStarted &&
                        std::abs(core->GetInputParam(1).GetValue() - VariantParam(variant)) > 1e-9) {
                        ++notLive;
                        std::printf("not live: variant %d, parameter %g\n", variant, core->GetInputParam(1).GetValue());
                    }
                }
                if (writes) {
                    // Parameter 2: the checks of whole saves read parameter 1.
                    const double written = -40.0 + double(random() % 20);
                    core->GetInputParam(2).SetValue(written);
                    const std::lock_guard<std::mutex> hold(book);
                    if (change.alone && change.ticket == restoresStarted &&
                        std::abs(core->GetInputParam(2).GetValue() - written) > 1e-9)
                        ++undone;
                }
                endChange(change, variant);
                break;
            }
            case 6:
                // Two threads may set one value at once (one no check reads).
                core->GetInputParam(core->GetInputParamsCount() - 1).SetValue(-double(random() % 30));
                break;
            case 2:
            case 3: {
                int known = -1, started = 0;
                {
                    const std::lock_guard<std::mutex> hold(book);
                    known = restoresUnderWay == 0 ? lastRestored : -2;
                    started = restoresStarted;
                }
                const SSaved got = checkWhole(core->SaveStateText(nullptr));
                const std::lock_guard<std::mutex> hold(book);
                if (known >= 0 && started == restoresStarted && Clock::now() - lastConnect > 2s &&
                    !(got == expected[size_t(known)]))
                    ++stale;
                break;
            }
            case 4: {
                // A connection takes the global skin again.
                const SChange change = beginChange();
                {
                    const std::lock_guard<std::mutex> hold(book);
                    lastConnect = Clock::now();
                }
                gui->SetConnections(&core->GetConnections());
                endChange(change, -1);
                break;
            }
            case 5:
                if (random() % 2)
                    gui->AttachToParentWindow(hostFrame);
                else
                    gui->DetachFromParentWindow();
                break;
            }
            if (Clock::now() - start > 3s)
                ++slow;
        }
        if (deletes) {
            // The host's own threads agree: its other threads and A call
            // nothing more; the user may still click on A.
            while (finished.load() < kThreads - 1)
                std::this_thread::sleep_for(1ms);
            stopA = true;
            while (!aStopped)
                std::this_thread::sleep_for(1ms);
            deleteCore(random);
        }
        ++finished;
    };
    std::mt19937 random(seed);
    const bool deleteOnA = random() % 2 == 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(hostThread, unsigned(random()), !deleteOnA && t == 0);
    // A: the host opens and closes the editor; the user clicks (a preset
    // load that tells the host); A pumps.
    while (finished.load() < kThreads || (deleteOnA && !deleted)) {
        if (stopA)
            aStopped = true;
        if (deleteOnA && finished.load() == kThreads && random() % 4 == 0) {
            deleteCore(random);
            continue;
        }
        const unsigned what = unsigned(random() % 10);
        if (!stopA && what == 0)
            gui->DetachFromParentWindow();
        else if (!stopA && what == 1)
            gui->AttachToParentWindow(hostFrame);
        if (what == 2 && !deleted) {
            const SChange change = beginChange();
            StandIn::Click(hostFrame, 20, 20);
            StandIn::PumpMessages();
            endChange(change, -1);
        }
        if (what == 3 && !deleted && random() % 3 == 0) {
            // The user's edit and "Ok" in the Current Preset Settings dialog
            // (a host's call may end the dialog first, as "Cancel").
            const SChange change = beginChange();
            VelkPluginTest::AddSettingsEditAndOkStep([this] { return gui; }, false);
            gui->OpenPresetSettings();
            StandIn::ClearModalScript();
            endChange(change, -1);
        }
        StandIn::PumpMessages();
        StandIn::AdvanceTime(20);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    for (std::thread& t : threads)
        t.join();
    core = nullptr;
    EXPECT_TRUE(PumpUntil([] { return g_coreDestroyed.load(); })) << "the core was never destroyed";
    Settle();
    EXPECT_EQ(mixed.load(), 0) << "a save mixed two states";
    EXPECT_EQ(stale.load(), 0) << "a save gave an older state than the latest restore";
    EXPECT_EQ(slow.load(), 0) << "a host's call waited past its bound";
    EXPECT_EQ(notLive.load(), 0) << "a restore returned before it was live";
    EXPECT_EQ(undone.load(), 0) << "a host's write after its restore was undone";
    EXPECT_EQ(g_callsAfterDelete.load(), 0);
    frame.DestroySystemObject();
    Settle();
    EXPECT_LE(StandIn::LiveObjects(StandIn::EObjectKind::Window), windowsBefore) << StandIn::DescribeLiveObjects();
}

// Replay with VELK_HOST_STRESS_SEED=<seed>[,<seed>...]; VELK_HOST_STRESS_RUNS=<n>
// runs n new seeds, each with a core of its own.
TEST_F(HostStateOwner, RandomHostCallsKeepEveryOwnersRules)
{
    for (const unsigned seed : VelkTest::StressSeeds()) {
        if (!core) {
            g_deleteReturned = false;
            g_callsAfterDelete = 0;
            core = new CTrackedCore;
            gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
            variants.clear();
            expected.clear();
        }
        RandomHostCalls(seed);
        if (HasFatalFailure())
            return;
    }
}
