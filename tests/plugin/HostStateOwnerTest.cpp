// The state a host saves and restores has one owner (the window's object,
// under a lock of its own); work for the window runs on its thread only;
// and when delete returns, nothing of the plug-in calls the host again.
// A is the window's thread (this test's), B are host threads.
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// The number in the attribute `name="..."` of the first element that has it.
double NumberAfter(const std::string& text, const char* name)
{
    const size_t at = text.find(name);
    if (at == std::string::npos)
        return 0;
    const size_t start = text.find_first_of("-0123456789", at + std::strlen(name));
    const size_t end = text.find_first_not_of("-+.0123456789e", start);
    return std::atof(text.substr(start, end - start).c_str());
}

SSaved ReadSaved(const std::string& text)
{
    SSaved saved;
    const bool one = text.find("One/skin.xml") != std::string::npos;
    const bool two = text.find("Two/skin.xml") != std::string::npos;
    saved.skin = one == two ? -1 : (one ? 0 : 1);
    saved.zoom = NumberAfter(text, "skinZoom");
    const size_t name = text.find("presetName=\"");
    if (name != std::string::npos) {
        const size_t start = name + std::strlen("presetName=\"");
        saved.preset = text.substr(start, text.find('"', start) - start);
    }
    saved.param = NumberAfter(text, " param1=");
    return saved;
}

// A saved state's core part is one restore's whole: a variant's preset name
// comes with that variant's parameter.
constexpr double VariantParam(int variant)
{
    return 10.0 * variant - 15.0;
}
bool CorePartIsWhole(const SSaved& saved)
{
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

// Several host threads and A call in random interleavings: save, restore,
// connect, attach, detach, open and close the editor, clicks, and at the end
// delete from a random thread. No call waits past its bound, a save gives
// the latest restore (or, with restores under way, one of them whole), and
// nothing calls the host once delete returned.
TEST_F(HostStateOwner, RandomHostCallsKeepEveryOwnersRules)
{
    unsigned seed = unsigned(std::random_device {}());
    if (const char* fixed = std::getenv("VELK_HOST_STRESS_SEED"))
        seed = unsigned(std::strtoul(fixed, nullptr, 10));
    std::printf("host-call stress seed %u (VELK_HOST_STRESS_SEED)\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    OpenEditor();
    const SSaved base = ReadSaved(core->SaveStateText(nullptr));
    MakeVariants();
    auto* record = new SHostRecord;
    record->Listen(*core, *gui);

    constexpr int kThreads = 3, kOps = 60;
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
    std::atomic<int> mixed {0}, stale {0}, slow {0}, finished {0};
    std::atomic<bool> deleted {false}, stopA {false}, aStopped {false};
    // A re-connect the window's thread makes late (past the caller's wait)
    // takes the global skin then: saves soon after one are not held to the
    // latest restore.
    Clock::time_point lastConnect = Clock::now() - 1h;
    const HWND hostFrame = frame.GetHandle();
    const auto hostThread = [&](unsigned threadSeed, bool deletes) {
        std::mt19937 random(threadSeed);
        for (int op = 0; op < kOps; ++op) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            const auto start = Clock::now();
            // Saves and restores mostly, some attaches and detaches, few re-connects.
            const unsigned pick = unsigned(random() % 20);
            switch (pick == 0 ? 4u : pick < 5 ? 5u : pick % 4) {
            case 0:
            case 1: {
                const int variant = int(random() % 4);
                const SChange change = beginChange();
                Restore(variant);
                endChange(change, variant);
                break;
            }
            case 2:
            case 3: {
                int known = -1, started = 0;
                {
                    const std::lock_guard<std::mutex> hold(book);
                    known = restoresUnderWay == 0 ? lastRestored : -2;
                    started = restoresStarted;
                }
                const SSaved got = ReadSaved(core->SaveStateText(nullptr));
                // The global skin after a re-connect, or the state before any restore.
                // Each part whole: a click's preset load changes the core's
                // part and leaves the window's.
                bool whole = got.skin < 0 || got.SameWindowPart(base);
                for (const SSaved& e : expected)
                    whole = whole || got.SameWindowPart(e);
                whole = whole && CorePartIsWhole(got);
                if (!whole) {
                    ++mixed;
                    std::printf("mixed save: skin %d zoom %g preset \"%s\" param %g\n", got.skin, got.zoom,
                                got.preset.c_str(), got.param);
                }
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
            while (finished.load() < kThreads - 1)
                std::this_thread::sleep_for(1ms);
            // The host's own threads agree: A calls nothing more.
            stopA = true;
            while (!aStopped)
                std::this_thread::sleep_for(1ms);
            delete core;
            g_deleteReturned = true;
            delete record;
            deleted = true;
        }
        ++finished;
    };
    std::mt19937 random(seed);
    const bool deleteOnA = random() % 2 == 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(hostThread, unsigned(random()), !deleteOnA && t == 0);
    // A: the user opens and closes the editor, clicks (a preset load that
    // tells the host); A pumps.
    while (finished.load() < kThreads) {
        if (stopA) {
            aStopped = true;
            StandIn::PumpMessages();
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const unsigned what = unsigned(random() % 10);
        if (what == 0)
            gui->DetachFromParentWindow();
        else if (what == 1)
            gui->AttachToParentWindow(hostFrame);
        if (what == 2) {
            const SChange change = beginChange();
            StandIn::Click(hostFrame, 20, 20);
            StandIn::PumpMessages();
            endChange(change, -1);
        }
        StandIn::PumpMessages();
        StandIn::AdvanceTime(20);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    for (std::thread& t : threads)
        t.join();
    if (deleteOnA) {
        delete core;
        g_deleteReturned = true;
        delete record;
    }
    core = nullptr;
    EXPECT_TRUE(PumpUntil([] { return g_coreDestroyed.load(); })) << "the core was never destroyed";
    Settle();
    EXPECT_EQ(mixed.load(), 0) << "a save mixed two states";
    EXPECT_EQ(stale.load(), 0) << "a save gave an older state than the latest restore";
    EXPECT_EQ(slow.load(), 0) << "a host's call waited past its bound";
    EXPECT_EQ(g_callsAfterDelete.load(), 0);
    frame.DestroySystemObject();
    Settle();
    EXPECT_LE(StandIn::LiveObjects(StandIn::EObjectKind::Window), windowsBefore) << StandIn::DescribeLiveObjects();
}
