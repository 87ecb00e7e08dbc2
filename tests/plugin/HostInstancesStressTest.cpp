// Several instances of a framework user's plug-in under one host that calls
// them the way a host may: from any thread, its callbacks forwarding one
// instance's change to the next and deleting an instance deep inside such a
// chain, the product's model loaded as velk-host loads it with its timers
// run on the window's thread, Link Gains turned on and off by restores.
// When delete returns the instance is destroyed (a host may unload its
// module then) and nothing of it runs again; a restore that returns is live,
// the model's links included; a host's write after its own restore stands
// unless a later restore or write came; every save is whole.
// A is the window's thread (this test's), B are host threads.
#include "appengine/model/CSkinModel.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "core/runtime/IDynamicObject.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/QueuedInvoker.h"
#include "tests/plugin/StateTextSupport.h"
#include "tests/support/FairHostLock.h"
#include "tests/support/StressSeeds.h"
#include "tests/plugins/core/ModuleCoreRecord.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using VelkPluginTest::WithParam;
using VelkPluginTest::FindModelParam;
using VelkPluginTest::NumberAfter;
using VelkPluginTest::PresetNameIn;
using VelkPluginTest::SkinIn;

namespace {

// The product's parameters the test reads and writes: the model's link sets
// Rcv Gain from Send Gain while Link Gains is on; the host forwards Out Gain
// from one instance to the next.
constexpr int kSend = 1, kRcv = 2, kForward = 4;
constexpr int kVariants = 4;
// Send Gain, Rcv Gain and Link Gains of each restore's state: one with the
// link on and Rcv Gain apart from Send Gain (as the product saves it after a
// host wrote Rcv Gain), one with the link on and the two equal.
constexpr double kVariantSend[kVariants] = {-15.0, -5.0, 5.0, 15.0};
constexpr double kVariantRcv[kVariants] = {-20.0, -8.0, 5.0, -30.0};
constexpr bool kVariantLinked[kVariants] = {false, true, true, false};
const char* const kVariantZoom[kVariants] = {"1.1", "1.3", "1.5", "1.7"};
// What a thread sets Send Gain to just before it deletes from the callback
// of that set.
constexpr double kSetBeforeDelete = 3.0;

std::chrono::milliseconds Bound(int ms)
{
    return std::chrono::milliseconds(int64_t(ms * VelkTest::kBuildSlowdown));
}

std::string ThreadName()
{
    std::ostringstream name;
    name << std::this_thread::get_id();
    return name.str();
}

// Every broken rule of one seed, each line naming the seed and the
// instance; printed as it is found (a later abort keeps the first finding).
class CViolations
{
public:
    explicit CViolations(unsigned seed) : m_seed(seed) {}
    void Add(const std::string& rule, int instance, const std::string& detail)
    {
        const std::string line = "seed " + std::to_string(m_seed) + ", instance " + std::to_string(instance) + ": " +
                                 rule + " (" + detail + ", thread " + ThreadName() + ")";
        std::fprintf(stderr, "violation: %s\n", line.c_str());
        const std::lock_guard<std::mutex> hold(m_lock);
        ++m_counts[rule];
        if (m_lines.size() < 40)
            m_lines.push_back(line);
    }
    std::map<std::string, int> Counts() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_counts;
    }
    std::string Lines() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        std::string all;
        for (const std::string& line : m_lines)
            all += line + "\n";
        return all;
    }

private:
    const unsigned m_seed;
    mutable std::mutex m_lock;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_lines;
};

const char* const kRuleRanAfterDelete = "nothing of an instance runs once its delete returned";
const char* const kRuleNotDestroyed = "when delete returns the instance is destroyed";

// The host's flag that an instance's delete returned, and what of the
// instance's own code runs after it: its destructors, its model's timers,
// the host's listeners it calls.
class CInstanceWatch
{
public:
    CInstanceWatch(int index, CViolations& violations) : m_index(index), m_violations(violations) {}
    void Ran(const char* what)
    {
        if (gone)
            m_violations.Add(kRuleRanAfterDelete, m_index, what);
    }
    std::atomic<bool> gone {false}, coreDestroyed {false}, chainDestroyed {false};

private:
    const int m_index;
    CViolations& m_violations;
};

// A framework user's filter chain (the product's shape) and core, whose
// destructors record.
class CRecordingChain : public Velk::Audio::DSP::CFilterChain
{
public:
    explicit CRecordingChain(CInstanceWatch& watch) : CFilterChain(5), m_watch(watch)
    {
        Velk::Audio::DSP::BuildProductShapedChain(*this, 2);
    }
    ~CRecordingChain() override
    {
        m_watch.Ran("its filter chain's destructor");
        m_watch.chainDestroyed = true;
    }

private:
    CInstanceWatch& m_watch;
};

class CUserCore : public CAudioPluginInternalsBase
{
public:
    explicit CUserCore(CInstanceWatch& watch)
        : CAudioPluginInternalsBase(new CRecordingChain(watch), 48000.0, 512), m_watch(watch)
    {
    }
    ~CUserCore() override
    {
        m_watch.Ran("its core's destructor");
        m_watch.coreDestroyed = true;
    }

private:
    CInstanceWatch& m_watch;
};

// The model's timers as velk-host gives them (a hidden window's, run on the
// window's thread), known as one instance's: a timer that runs once that
// instance's delete returned is recorded. Added and removed from any thread
// (the core goes on the thread that destroys it). A removal waits for a run
// of that timer under way on another thread, so that the command does not
// run once RemoveTimer returned; one from inside the run itself deletes the
// command once the run is over.
class CInstanceTimers : public Velk::System::ITimerProvider
{
public:
    explicit CInstanceTimers(CInstanceWatch& watch) : m_watch(watch) {}
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        const uint64_t period = uint64_t(std::max(periodMs, 10));
        const std::lock_guard<std::mutex> hold(m_lock);
        for (STimer& timer : m_timers)
            if (timer.command == command) {
                timer.period = period;
                timer.due = StandIn::GetTime() + period;
                return;
            }
        m_timers.push_back({command, period, StandIn::GetTime() + period});
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            for (size_t i = 0; i < m_timers.size(); ++i)
                if (m_timers[i].command == command) {
                    m_timers.erase(m_timers.begin() + long(i));
                    break;
                }
            if (command == m_running && m_runner == std::this_thread::get_id()) {
                m_deleteAfterRun = m_deleteAfterRun || deleteCommand;
                return;
            }
            m_ranOut.wait(hold, [&] { return m_running != command; });
        }
        if (deleteCommand)
            delete command;
    }
    // The window's thread: runs each timer due by now once.
    void Tick()
    {
        const uint64_t now = StandIn::GetTime();
        std::vector<Velk::Core::ICommand*> ran;
        for (;;) {
            Velk::Core::ICommand* due = nullptr;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                for (STimer& timer : m_timers)
                    if (timer.due <= now && std::find(ran.begin(), ran.end(), timer.command) == ran.end()) {
                        due = timer.command;
                        timer.due = now + timer.period;
                        break;
                    }
                if (!due)
                    return;
                m_running = due;
                m_runner = std::this_thread::get_id();
                m_deleteAfterRun = false;
            }
            ran.push_back(due);
            m_watch.Ran("a timer of its model");
            due->Execute();
            bool deleteNow = false;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_running = nullptr;
                m_runner = std::thread::id();
                deleteNow = m_deleteAfterRun;
            }
            m_ranOut.notify_all();
            if (deleteNow)
                delete due;
        }
    }

private:
    struct STimer
    {
        Velk::Core::ICommand* command;
        uint64_t period;
        uint64_t due;
    };
    CInstanceWatch& m_watch;
    std::mutex m_lock;
    std::condition_variable m_ranOut;
    std::vector<STimer> m_timers;
    Velk::Core::ICommand* m_running = nullptr;
    std::thread::id m_runner;
    bool m_deleteAfterRun = false;
};

using CCall = VelkTestSupport::CFunctionCommand;

// What a save names: the window's part (skin, zoom), the core's (preset
// name, Send Gain, Rcv Gain) and the model's (Link Gains).
struct SSaved
{
    int skin = -1; // 0 "One", 1 "Two"
    double zoom = 0;
    std::string preset;
    double send = 0, rcv = 0;
    int linked = -1; // -1: no model part with Link Gains
    bool SameWindowPart(const SSaved& other) const { return skin == other.skin && std::abs(zoom - other.zoom) < 1e-9; }
    bool operator==(const SSaved& other) const
    {
        return SameWindowPart(other) && preset == other.preset && std::abs(send - other.send) < 1e-9 &&
               std::abs(rcv - other.rcv) < 1e-9 && linked == other.linked;
    }
    std::string Describe() const
    {
        char text[200];
        std::snprintf(text, sizeof text, "skin %d zoom %g preset \"%s\" send %g rcv %g link %d", skin, zoom,
                      preset.c_str(), send, rcv, linked);
        return text;
    }
};

SSaved ReadSaved(const std::string& text)
{
    SSaved saved;
    saved.skin = SkinIn(text);
    saved.zoom = NumberAfter(text, "skinZoom");
    saved.preset = PresetNameIn(text);
    saved.send = NumberAfter(text, " param1=");
    saved.rcv = NumberAfter(text, " param2=");
    saved.linked = int(NumberAfter(text, "link_gains", -1));
    return saved;
}

// One change of an instance's values: a restore (of a variant), a host's
// write of Rcv Gain, or another change (a preset load, a re-connect, a
// delete's own set). Ordered by one count over the run.
struct SEvent
{
    enum EKind
    {
        Restore,
        Write,
        Other
    } kind;
    uint64_t begin;
    uint64_t end;
    int variant;
};
constexpr uint64_t kOpen = std::numeric_limits<uint64_t>::max();

// One plug-in instance as the host holds it, and the host's record of who
// is inside a call of it: the host deletes an instance once no other thread
// of its own is inside a call of it, and calls it no more after.
struct SInstance
{
    SInstance(int i, CViolations& violations) : index(i), watch(i, violations), timers(watch) {}
    const int index;
    CInstanceWatch watch;
    CInstanceTimers timers;
    Velk::System::CMutexThreadInvoker invoker;
    Velk::GUI::CFrameWindow frame;
    CAudioPluginInternalsBase* core = nullptr;
    CAudioPluginSkinGUI* gui = nullptr;
    // Made by the plug-in's module (its core and filter chain are that
    // module's code), which the host unloads once it deleted the last such.
    bool fromModule = false;
    VelkTestModule::SModuleCoreRecord moduleRecord;
    // Never given an editor: its delete has no window's thread to leave
    // anything to.
    bool headless = false;
    std::vector<std::string> variants;
    std::vector<SSaved> expected;
    SSaved base;
    // Under `guard`.
    std::mutex guard;
    std::condition_variable left;
    std::map<std::thread::id, int> inside;
    bool closing = false;
    std::thread::id closer;
    std::thread::id deletedInside; // checked when that thread's outermost call returns
    std::string deleteDetail;
    // Under the test's book.
    std::vector<SEvent> events;
    Clock::time_point lastConnect = Clock::now() - 1h;
    // The host's listeners: kept until the run ends, so that a late call is
    // told as such (the instance's code ran) rather than as a freed record.
    std::vector<std::unique_ptr<CCall>> listeners;
};

class HostInstancesStress : public VelkPluginTest::PluginCoreFixture
{
protected:
    HostInstancesStress() : installed(InstallProductData(fs::path(temp.Path()) / "install"))
    {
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
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }

    void RunSeed(unsigned seed);

    TestSupport::CScopedEnv installed;
    std::vector<std::string> skinPaths;
};

// One seed's run: everything it makes is its own; instances whose core was
// never destroyed are kept (a late destructor would use them).
void HostInstancesStress::RunSeed(unsigned seed)
{
    std::printf("host-instances stress seed %u (VELK_HOST_STRESS_SEED)\n", seed);
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string watchdogWhat = "the host-instances stress, seed " + std::to_string(seed) + ",";
    const VelkPluginTest::CWatchdog watchdog(120s, watchdogWhat.c_str());
    CViolations violations(seed);
    std::mt19937 random(seed);
    // Half the seeds run past the eight instances a thread's calls were once
    // counted in.
    const int count = random() % 2 ? 9 + int(random() % 4) : 2 + int(random() % 7);
    std::printf("  %d instances\n", count);
    std::fflush(stdout);
    const int windowsBefore = StandIn::LiveObjects(StandIn::EObjectKind::Window);

    std::vector<std::unique_ptr<SInstance>> instances;
    // The model's clock: a hidden window of A, whose timer runs every
    // instance's model timers.
    Velk::GUI::CFrameWindow clock;
    ASSERT_TRUE(clock.Create(nullptr));
    CCall tick([&] {
        for (auto& in : instances)
            in->timers.Tick();
    });
    clock.GetTimerProvider()->AddTimer(10, &tick);

    std::mutex book;
    uint64_t sequence = 0;
    const auto begin = [&](SInstance& in, SEvent::EKind kind, int variant) {
        const std::lock_guard<std::mutex> hold(book);
        in.events.push_back({kind, ++sequence, kOpen, variant});
        return in.events.size() - 1;
    };
    const auto end = [&](SInstance& in, size_t event) {
        const std::lock_guard<std::mutex> hold(book);
        in.events[event].end = ++sequence;
    };
    const auto now = [&] {
        const std::lock_guard<std::mutex> hold(book);
        return ++sequence;
    };
    // Whether a change of `in` other than `own` was not over by `from` and
    // had begun by `until`: then the check of `own` is not made.
    const auto crossed = [&](SInstance& in, size_t own, uint64_t from, uint64_t until) {
        const std::lock_guard<std::mutex> hold(book);
        for (size_t i = 0; i < in.events.size(); ++i)
            if (i != own && in.events[i].end > from && in.events[i].begin < until)
                return true;
        return false;
    };

    std::atomic<int> deleting {0};
    // The plug-in's module, as a host loads it.
    void* module = dlopen(VELK_TEST_MODULE_CORE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto createFromModule =
        reinterpret_cast<VelkTestCreateModuleCoreFn>(dlsym(module, VELK_TEST_MODULE_CORE_ENTRY));
    ASSERT_NE(createFromModule, nullptr);
    std::atomic<int> moduleInstances {0};
    std::atomic<uint64_t> aRounds {0};
    VelkTest::CFairHostLock hostLock;
    thread_local int t_hostLockHeld = 0;
    thread_local int t_callbackDepth = 0;
    thread_local bool t_worker = false;
    // A worker whose host callback on A joins it: A runs no timer until it
    // is done.
    thread_local bool t_workerOfA = false;
    thread_local SInstance* t_deleteInCallback = nullptr;
    struct SChain
    {
        bool active = false;
        int deleteAt = -1;
        int depth = 0;
        double value = 0;
    };
    thread_local SChain t_chain;
    const std::thread::id a = std::this_thread::get_id();

    // The host's calls into an instance: none once the host deletes it.
    const auto enter = [](SInstance& in) {
        const std::lock_guard<std::mutex> hold(in.guard);
        if (!in.core || (in.closing && in.closer != std::this_thread::get_id()))
            return false;
        ++in.inside[std::this_thread::get_id()];
        return true;
    };
    const auto afterDelete = [&](SInstance& in, const std::string& detail) {
        in.watch.gone = true;
        const bool coreGone = in.fromModule ? in.moduleRecord.coresDestroyed > 0 : in.watch.coreDestroyed.load();
        const bool chainGone = in.fromModule ? in.moduleRecord.filtersDestroyed > 0 : in.watch.chainDestroyed.load();
        if (!coreGone || !chainGone)
            violations.Add(kRuleNotDestroyed, in.index,
                           std::string("delete returned with its ") + (coreGone ? "filter chain" : "core") +
                               " not destroyed, " + detail);
        // The host unloads the module once its last instance is deleted.
        if (in.fromModule && --moduleInstances == 0) {
            dlclose(module);
            std::printf("  the plug-in's module unloaded\n");
            std::fflush(stdout);
        }
    };
    const auto leave = [&](SInstance& in) {
        bool outermost = false;
        std::string detail;
        {
            const std::lock_guard<std::mutex> hold(in.guard);
            const auto it = in.inside.find(std::this_thread::get_id());
            if (--it->second == 0) {
                in.inside.erase(it);
                outermost = in.deletedInside == std::this_thread::get_id();
                if (outermost) {
                    in.deletedInside = std::thread::id();
                    detail = in.deleteDetail + ", at the return of the outermost call of it";
                }
            }
            in.left.notify_all();
        }
        if (outermost)
            afterDelete(in, detail);
    };
    // The host is to delete `in` on this thread: it lets no other call in and
    // waits for its other threads to leave (holding nothing they wait for).
    const auto prepareDelete = [&](SInstance& in) {
        std::unique_lock<std::mutex> hold(in.guard);
        if (in.closing)
            return false;
        in.closing = true;
        in.closer = std::this_thread::get_id();
        const auto othersOut = [&] {
            for (const auto& [thread, depth] : in.inside)
                if (thread != in.closer && depth > 0)
                    return false;
            return true;
        };
        if (!in.left.wait_for(hold, Bound(5000), othersOut)) {
            in.closing = false;
            in.closer = std::thread::id();
            hold.unlock();
            violations.Add("a host's call returns within its bound", in.index,
                           "a call into it on another thread was not back in 5 s while the host waited to delete it");
            return false;
        }
        return true;
    };
    const auto finishDelete = [&](SInstance& in, const std::string& how) {
        int ownDepth = 0;
        {
            const std::lock_guard<std::mutex> hold(in.guard);
            const auto it = in.inside.find(std::this_thread::get_id());
            ownDepth = it == in.inside.end() ? 0 : it->second;
        }
        const char* editor = in.headless                             ? ", never an editor"
                             : in.gui->GetWindowHandle() != nullptr ? ", the editor open"
                                                                    : ", the editor closed";
        const std::string detail =
            "deleted " + how + (std::this_thread::get_id() == a ? " on the window's thread" : " on a host thread") + editor;
        ++deleting;
        delete in.core;
        --deleting;
        {
            const std::lock_guard<std::mutex> hold(in.guard);
            in.core = nullptr;
            if (ownDepth > 0) {
                in.deletedInside = std::this_thread::get_id();
                in.deleteDetail = detail;
            }
        }
        std::printf("  instance %d %s\n", in.index, detail.c_str());
        std::fflush(stdout);
        if (ownDepth == 0)
            afterDelete(in, detail);
    };
    const auto live = [&](std::mt19937& r) -> SInstance* {
        std::vector<SInstance*> open;
        for (auto& in : instances) {
            const std::lock_guard<std::mutex> hold(in->guard);
            if (!in->closing)
                open.push_back(in.get());
        }
        return open.empty() ? nullptr : open[r() % open.size()];
    };
    // Waits (on a host thread) until A has run the model's timers `rounds`
    // times more; false when A did not within a second, and at once where A
    // waits for this thread.
    const auto timersRan = [&](int rounds) {
        if (std::this_thread::get_id() == a || t_hostLockHeld > 0 || t_workerOfA)
            return false;
        const uint64_t until = aRounds.load() + uint64_t(rounds);
        const auto deadline = Clock::now() + Bound(1000);
        while (aRounds.load() < until && Clock::now() < deadline)
            std::this_thread::sleep_for(200us);
        return aRounds.load() >= until;
    };

    // A save is whole: its window part the base's or one restore's, its core
    // part one restore's (Send Gain with its preset name, Link Gains with
    // both), or a delete's own set.
    const auto checkWhole = [&](SInstance& in, const std::string& text) {
        const SSaved got = ReadSaved(text);
        bool whole = got.skin < 0 || got.SameWindowPart(in.base);
        for (const SSaved& e : in.expected)
            whole = whole || got.SameWindowPart(e);
        for (int v = 0; v < kVariants; ++v)
            if (got.preset == "Variant " + std::to_string(v) &&
                std::abs(std::abs(got.send) - kSetBeforeDelete) > 1e-9) {
                whole = whole && std::abs(got.send - kVariantSend[v]) < 1e-9;
                whole = whole && (got.linked < 0 || got.linked == int(kVariantLinked[v]));
            }
        if (!whole)
            violations.Add("every save is whole", in.index, "a save mixed two states: " + got.Describe());
        return got;
    };
    // A save of `in` (the caller is inside a call of it): whole, and the
    // latest restore when that restore was the last change and nothing
    // crossed it.
    const auto saveChecked = [&](SInstance& in) {
        const uint64_t from = now();
        const std::string text = in.core->SaveStateText(nullptr);
        const uint64_t until = now();
        const SSaved got = checkWhole(in, text);
        size_t last = kOpen;
        SEvent latest {};
        {
            const std::lock_guard<std::mutex> hold(book);
            for (size_t i = 0; i < in.events.size(); ++i)
                if (in.events[i].end < from && (last == kOpen || in.events[i].end > in.events[last].end))
                    last = i;
            if (last == kOpen || in.events[last].kind != SEvent::Restore || Clock::now() - in.lastConnect < 2s)
                return;
            latest = in.events[last];
        }
        if (crossed(in, last, latest.begin, until))
            return;
        const int variant = latest.variant;
        if (!(got == in.expected[size_t(variant)]))
            violations.Add("a save gives the latest restore", in.index,
                           "variant " + std::to_string(variant) + " restored, saved " + got.Describe());
    };
    // A restore of variant `v` (the caller is inside a call of `in`), live
    // when it returns: read at once, and again once the model's timers ran,
    // Send Gain and Rcv Gain are the restored ones unless another change
    // crossed it. Then, at times, the host writes Rcv Gain: the write stands.
    const auto restoreChecked = [&](SInstance& in, int v, std::mt19937& r, bool checks) {
        const size_t event = begin(in, SEvent::Restore, v);
        in.core->LoadStateText(in.variants[size_t(v)].data(), in.variants[size_t(v)].size(), nullptr);
        end(in, event);
        if (!checks || t_deleteInCallback == &in)
            return;
        const auto checkLive = [&](const char* when) {
            const double send = in.core->GetInputParam(kSend).GetValue();
            const double rcv = in.core->GetInputParam(kRcv).GetValue();
            uint64_t from = 0;
            {
                const std::lock_guard<std::mutex> hold(book);
                from = in.events[event].begin;
            }
            if (crossed(in, event, from, now()))
                return;
            if (std::abs(send - kVariantSend[v]) > 1e-9 || std::abs(rcv - kVariantRcv[v]) > 1e-9) {
                char detail[200];
                std::snprintf(detail, sizeof detail,
                              "variant %d (link %s) restored, %s: Send Gain %g, Rcv Gain %g (restored %g, %g)", v,
                              kVariantLinked[v] ? "on" : "off", when, send, rcv, kVariantSend[v], kVariantRcv[v]);
                violations.Add("a restore that returns is live, its model's links included", in.index, detail);
            }
        };
        checkLive("read at once");
        if (r() % 2 && timersRan(4))
            checkLive("read once the model's timers ran");
        if (r() % 3 != 0)
            return;
        const double written = -39.5 + double(r() % 20);
        const size_t write = begin(in, SEvent::Write, -1);
        in.core->GetInputParam(kRcv).SetValue(written);
        end(in, write);
        const auto checkWrite = [&](const char* when) {
            const double rcv = in.core->GetInputParam(kRcv).GetValue();
            uint64_t from = 0;
            {
                const std::lock_guard<std::mutex> hold(book);
                from = in.events[write].begin;
            }
            if (crossed(in, write, from, now()))
                return;
            if (std::abs(rcv - written) > 1e-9) {
                char detail[200];
                std::snprintf(detail, sizeof detail,
                              "Rcv Gain written %g after the writer's restore of variant %d (link %s) returned, %s: %g",
                              written, v, kVariantLinked[v] ? "on" : "off", when, rcv);
                violations.Add("a host's write after its restore stands", in.index, detail);
            }
        };
        checkWrite("read at once");
        if (timersRan(4))
            checkWrite("read once the model's timers ran");
    };

    // What the host does when an instance tells it of Send Gain, Rcv Gain or
    // its changed flag: it waits a few ms, takes its lock, asks a worker to
    // restore or save and waits for it, restores and saves nested, is busy;
    // on A while a delete is under way it waits for it, with a bound. A
    // thread about to delete from its own callback deletes here.
    std::atomic<unsigned> callbackTicket {seed};
    const auto hostCallback = [&](SInstance& in) {
        if (t_deleteInCallback == &in) {
            t_deleteInCallback = nullptr;
            finishDelete(in, "from its own callback");
            return;
        }
        if (t_worker || t_callbackDepth > 0)
            return;
        ++t_callbackDepth;
        const bool onA = std::this_thread::get_id() == a;
        if (onA && deleting.load() > 0) {
            const auto until = Clock::now() + 30ms;
            while (deleting.load() > 0 && Clock::now() < until)
                std::this_thread::sleep_for(100us);
        }
        std::mt19937 r(callbackTicket.fetch_add(0x9e3779b9u));
        const unsigned roll = unsigned(r() % 100);
        if (roll < 15) {
            std::this_thread::sleep_for(std::chrono::microseconds(1000 + r() % 2000));
        } else if (roll < 25) {
            const std::lock_guard<VelkTest::CFairHostLock> held(hostLock);
            std::this_thread::sleep_for(200us);
        } else if (roll < 35) {
            const int variant = int(r() % kVariants);
            const bool restores = r() % 2 == 0;
            const unsigned workerSeed = unsigned(r());
            std::thread([&, variant, restores, workerSeed, onA] {
                t_worker = true;
                t_workerOfA = onA;
                std::mt19937 wr(workerSeed);
                if (!enter(in))
                    return;
                if (restores)
                    restoreChecked(in, variant, wr, true);
                else
                    saveChecked(in);
                leave(in);
            }).join();
        } else if (roll < 42) {
            if (enter(in)) {
                if (!onA)
                    restoreChecked(in, int(r() % kVariants), r, true);
                saveChecked(in);
                leave(in);
            }
        } else if (roll < 52) {
            const auto until = Clock::now() + 2ms;
            while (Clock::now() < until)
                std::this_thread::yield();
        }
        --t_callbackDepth;
    };
    // The host forwards an instance's Out Gain to the next instance it holds;
    // a chain on this thread deletes the instance at its depth from inside
    // that instance's callback (the thread inside a call of every instance
    // before it).
    const auto forward = [&](SInstance& in) {
        if (t_deleteInCallback == &in) {
            t_deleteInCallback = nullptr;
            finishDelete(in, "from its own callback");
            return;
        }
        if (t_chain.active && t_chain.depth == t_chain.deleteAt && enter(in)) {
            const bool chained = std::abs(in.core->GetInputParam(kForward).GetValue() - t_chain.value) < 1e-9;
            leave(in);
            if (chained) {
                t_chain.active = false;
                if (prepareDelete(in))
                    finishDelete(in, "from its own callback, " + std::to_string(t_chain.depth + 1) +
                                         " instances deep in a chain of the host's forwards");
                return;
            }
        }
        if (!enter(in))
            return;
        const double value = in.core->GetInputParam(kForward).GetValue();
        leave(in);
        for (size_t j = size_t(in.index) + 1; j < instances.size(); ++j) {
            SInstance& next = *instances[j];
            if (!enter(next))
                continue;
            const bool chained = t_chain.active && std::abs(value - t_chain.value) < 1e-9;
            if (chained)
                ++t_chain.depth;
            next.core->GetInputParam(kForward).SetValue(value);
            leave(next);
            break;
        }
    };

    // The instances, each with its model loaded as velk-host loads it; the
    // first and about half the others with the editor open, skin "One". The
    // restores' states are made from the first's.
    for (int i = 0; i < count; ++i) {
        instances.push_back(std::make_unique<SInstance>(i, violations));
        SInstance& in = *instances.back();
        // The ninth and the tenth, which a deep chain deletes, mostly so.
        in.headless = i > 0 && random() % 4 < ((i == 8 || i == 9) ? 3u : 2u);
        in.fromModule = i > 0 && random() % 3 == 0;
        if (in.fromModule) {
            in.core = createFromModule(&in.moduleRecord);
            ++moduleInstances;
        } else {
            in.core = new CUserCore(in.watch);
        }
        in.gui = &dynamic_cast<CAudioPluginSkinGUI&>(*in.core->CreatePluginGUI());
        ASSERT_TRUE(in.core->LoadPluginModel(&in.timers, &in.invoker));
        if (!in.headless) {
            ASSERT_TRUE(in.frame.Create(nullptr));
            // Side by side: a click lands in this instance's window, not in
            // one above it.
            SetWindowPos(in.frame.GetHandle(), nullptr, (i % 4) * 320, (i / 4) * 220, 300, 200, SWP_NOZORDER);
            ShowWindow(in.frame.GetHandle(), SW_SHOW);
            ASSERT_TRUE(in.gui->AttachToParentWindow(in.frame.GetHandle()));
            ASSERT_TRUE(in.gui->SelectListedSkin(skinPaths[0].c_str()));
            Settle();
        }
        in.base = ReadSaved(in.core->SaveStateText(nullptr));
        if (i > 0) {
            in.variants = instances[0]->variants;
            in.expected = instances[0]->expected;
        }
        Velk::AppEngine::ISkinModel* model = in.core->GetPluginModel()->GetModel();
        ASSERT_NE(model, nullptr) << "the product's model did not load";
        if (i == 0) {
            Velk::DataModel::ModelFaces::IParam* link = FindModelParam(*model, "link_gains");
            ASSERT_NE(link, nullptr);
            std::string bases[2];
            for (int on = 0; on < 2; ++on) {
                link->SetValue(on);
                Settle();
                bases[on] = in.core->SaveStateText(nullptr);
            }
            link->SetValue(0);
            Settle();
            ASSERT_EQ(ReadSaved(bases[0]).skin, 0) << bases[0];
            ASSERT_EQ(ReadSaved(bases[1]).linked, 1) << "Link Gains is not in the model's part\n" << bases[1];
            for (int v = 0; v < kVariants; ++v) {
                std::string text = bases[kVariantLinked[v] ? 1 : 0];
                if (v % 2 == 1)
                    text.replace(text.find("One/skin.xml"), 3, "Two");
                const size_t at = text.find("skinZoom");
                const size_t start = text.find_first_of("-0123456789", at);
                text.replace(start, text.find_first_not_of("-+.0123456789e", start) - start, kVariantZoom[v]);
                const size_t name = text.find("presetName=\"") + std::strlen("presetName=\"");
                text.replace(name, text.find('"', name) - name, "Variant " + std::to_string(v));
                text = WithParam(WithParam(text, kSend, kVariantSend[v]), kRcv, kVariantRcv[v]);
                in.variants.push_back(text);
                in.expected.push_back(ReadSaved(text));
                ASSERT_EQ(in.expected.back().linked, int(kVariantLinked[v])) << text;
            }
        }
        // The host's listeners: every event counts a call after delete; Send
        // Gain, Rcv Gain and the changed flag run the host's callback; Out
        // Gain is forwarded.
        const auto listen = [&](Velk::Core::IEventProvider& events, std::function<void()> run) {
            in.listeners.push_back(std::make_unique<CCall>(std::move(run)));
            events.AddListener(in.listeners.back().get());
        };
        for (int p = 0; p < in.core->GetInputParamsCount(); ++p)
            listen(in.core->GetInputParam(p).GetValueChangedEventProvider(),
                   [&in] { in.watch.Ran("a host's listener of a parameter"); });
        listen(*in.gui->GetStateChangedEvents(), [&in] { in.watch.Ran("a host's listener of the state"); });
        listen(*in.gui->GetSizeChangedEvents(), [&in] { in.watch.Ran("a host's listener of the size"); });
        listen(in.gui->GetChangedSincePresetLoadedEvent(), [&in] { in.watch.Ran("a host's listener of the flag"); });
        listen(in.core->GetPresetsManager().GetPresetsChangedEvent(),
               [&in] { in.watch.Ran("a host's listener of the presets"); });
        for (Velk::Core::IEventProvider* events :
             {&in.core->GetInputParam(kSend).GetValueChangedEventProvider(),
              &in.core->GetInputParam(kRcv).GetValueChangedEventProvider(), &in.gui->GetChangedSincePresetLoadedEvent()})
            listen(*events, [&, target = &in] { hostCallback(*target); });
        listen(in.core->GetInputParam(kForward).GetValueChangedEventProvider(), [&, target = &in] { forward(*target); });
        if (!in.headless && random() % 3 == 0)
            in.gui->DetachFromParentWindow();
    }
    Settle();
    std::printf("  never an editor:");
    for (auto& in : instances)
        if (in->headless)
            std::printf(" %d", in->index);
    std::printf("\n  made by the plug-in's module:");
    for (auto& in : instances)
        if (in->fromModule)
            std::printf(" %d", in->index);
    std::printf("\n");
    std::fflush(stdout);

    // A delete on this thread, at times from inside the instance's own
    // callback of this thread's set of Send Gain or restore.
    const auto deleteInstance = [&](SInstance& in, std::mt19937& r) {
        if (!prepareDelete(in))
            return;
        const unsigned how = unsigned(r() % 3);
        if (how == 0) {
            finishDelete(in, "by the host");
            return;
        }
        enter(in);
        t_deleteInCallback = &in;
        if (how == 1) {
            const size_t event = begin(in, SEvent::Other, -1);
            in.core->GetInputParam(kSend).SetValue(in.core->GetInputParam(kSend).GetValue() < 0 ? kSetBeforeDelete
                                                                                                 : -kSetBeforeDelete);
            end(in, event);
        } else {
            restoreChecked(in, int(r() % kVariants), r, false);
        }
        const bool pending = t_deleteInCallback == &in;
        t_deleteInCallback = nullptr;
        leave(in);
        if (pending)
            finishDelete(in, "by the host (its callback was not told)");
    };
    // A chain of forwards from the first instance the host holds, deleting
    // the instance `depth` deep.
    std::atomic<int> chainCount {0};
    const auto deleteInAChain = [&](int depth) {
        SInstance* first = nullptr;
        for (auto& in : instances)
            if (enter(*in)) {
                first = in.get();
                break;
            }
        if (!first)
            return;
        t_chain = {true, depth, 0, -0.3 - 0.2 * double(chainCount.fetch_add(1) % 150)};
        first->core->GetInputParam(kForward).SetValue(t_chain.value);
        t_chain = {};
        leave(*first);
    };

    // The host's threads: restores (with reads and writes after them),
    // saves, forwards, attaches and detaches, re-connects and deletes.
    constexpr int kThreads = 3, kMinOps = 15, kMaxOps = 45;
    std::atomic<int> finished {0};
    const auto hostThread = [&](unsigned threadSeed, int deepChainAt) {
        std::mt19937 r(threadSeed);
        const int ops = kMinOps + int(r() % (kMaxOps - kMinOps + 1));
        for (int op = 0; op < ops; ++op) {
            std::this_thread::sleep_for(std::chrono::microseconds(r() % 2000));
            if (op == deepChainAt) {
                int open = 0;
                for (auto& in : instances) {
                    const std::lock_guard<std::mutex> hold(in->guard);
                    open += in->closing ? 0 : 1;
                }
                // The ninth or the tenth instance of the chain.
                deleteInAChain(open >= 10 && r() % 2 ? 9 : 8);
                continue;
            }
            SInstance* target = live(r);
            if (!target)
                break;
            SInstance& in = *target;
            const unsigned pick = unsigned(r() % 40);
            if (pick >= 36) {
                if (pick == 36)
                    deleteInAChain(int(r() % unsigned(count)));
                else if (pick == 37)
                    deleteInstance(in, r);
                continue;
            }
            std::unique_lock<VelkTest::CFairHostLock> held(hostLock, std::defer_lock);
            if (r() % 3 == 0) {
                held.lock();
                ++t_hostLockHeld;
            }
            const auto start = Clock::now();
            const char* what = pick < 14   ? "a restore"
                               : pick < 22 ? "a save"
                               : pick < 26 ? "a forwarded set"
                               : pick < 30 ? "an attach or a detach"
                               : pick < 31 ? "a re-connect"
                                           : "nothing";
            if (enter(in)) {
                if (pick < 14) {
                    restoreChecked(in, int(r() % kVariants), r, true);
                } else if (pick < 22) {
                    saveChecked(in);
                } else if (pick < 26) {
                    in.core->GetInputParam(kForward).SetValue(-double(r() % 30));
                } else if (pick < 30) {
                    const bool attaches = r() % 2 == 0;
                    if (in.headless)
                        std::this_thread::yield();
                    else if (attaches)
                        in.gui->AttachToParentWindow(in.frame.GetHandle());
                    else
                        in.gui->DetachFromParentWindow();
                } else if (pick < 31) {
                    const size_t event = begin(in, SEvent::Other, -1);
                    {
                        const std::lock_guard<std::mutex> hold(book);
                        in.lastConnect = Clock::now();
                    }
                    in.gui->SetConnections(&in.core->GetConnections());
                    end(in, event);
                }
                leave(in);
            }
            if (Clock::now() - start > Bound(3000))
                violations.Add("a host's call returns within its bound", in.index,
                               std::string(what) + (held.owns_lock() ? " under the host's lock" : "") +
                                   " took over 3 s with its callbacks");
            if (held.owns_lock())
                --t_hostLockHeld;
        }
        ++finished;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const unsigned threadSeed = unsigned(random());
        const int deepChainAt = t == 0 && count >= 9 ? int(random() % 4) : -1;
        threads.emplace_back(hostThread, threadSeed, deepChainAt);
    }
    // A: the host opens and closes editors, the user clicks a preset load
    // (a change whose model links act on A's timers: it lasts until they
    // ran), A runs the model's timers and the windows' work.
    const auto aRound = [&](uint32_t ms) {
        StandIn::PumpMessages();
        StandIn::AdvanceTime(ms);
        StandIn::PumpMessages();
        ++aRounds;
    };
    while (finished.load() < kThreads) {
        SInstance* target = live(random);
        const unsigned what = unsigned(random() % 10);
        if (target && what < 3 && enter(*target)) {
            SInstance& in = *target;
            if (what == 0 && !in.headless) {
                in.gui->DetachFromParentWindow();
            } else if (what == 1 && !in.headless) {
                in.gui->AttachToParentWindow(in.frame.GetHandle());
            } else if (what == 2 && in.gui->GetWindowHandle()) {
                const size_t event = begin(in, SEvent::Other, -1);
                StandIn::Click(in.frame.GetHandle(), 20, 20);
                for (int i = 0; i < 3; ++i)
                    aRound(60);
                end(in, event);
            }
            leave(in);
        }
        aRound(20);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    for (std::thread& t : threads)
        t.join();
    // The host deletes what is left, each on A or on a host thread while A
    // runs (at times from the instance's own callback on that thread).
    for (;;) {
        SInstance* target = live(random);
        if (!target)
            break;
        const unsigned deleterSeed = unsigned(random());
        if (random() % 3 == 0) {
            std::mt19937 r(deleterSeed);
            deleteInstance(*target, r);
            continue;
        }
        std::atomic<bool> done {false};
        std::thread deleter([&] {
            std::mt19937 r(deleterSeed);
            deleteInstance(*target, r);
            done = true;
        });
        const auto deadline = Clock::now() + Bound(20000);
        while (!done && Clock::now() < deadline)
            aRound(20);
        deleter.join();
    }
    // Cores the window's thread destroys late (a fault above) go now.
    const auto deadline = Clock::now() + Bound(10000);
    const auto destroyed = [](const SInstance& in) {
        return in.fromModule ? in.moduleRecord.coresDestroyed > 0 : in.watch.coreDestroyed.load();
    };
    const auto allDestroyed = [&] {
        for (auto& in : instances)
            if (!destroyed(*in))
                return false;
        return true;
    };
    while (!allDestroyed() && Clock::now() < deadline)
        aRound(20);
    clock.GetTimerProvider()->RemoveTimer(&tick, false);
    for (auto& in : instances) {
        if (!destroyed(*in))
            violations.Add(kRuleNotDestroyed, in->index, "its core was never destroyed");
        if (in->frame.GetHandle())
            in->frame.DestroySystemObject();
    }
    clock.DestroySystemObject();
    Settle();
    for (const auto& [rule, times] : violations.Counts())
        ADD_FAILURE() << "seed " << seed << ": " << rule << ": broken " << times << " times";
    if (!violations.Counts().empty())
        std::fprintf(stderr, "%s", violations.Lines().c_str());
    // Instances with a core never destroyed stay: its destructor would use them.
    for (auto& in : instances)
        if (!destroyed(*in))
            in.release();
    if (moduleInstances.load() > 0)
        dlclose(module);
    EXPECT_LE(StandIn::LiveObjects(StandIn::EObjectKind::Window), windowsBefore) << StandIn::DescribeLiveObjects();
}

} // namespace

// Each seed: 2 to 12 instances (half the seeds 9 or more), three host
// threads and A calling them in random interleavings as above. Replay with
// VELK_HOST_STRESS_SEED=<seed>[,<seed>...]; VELK_HOST_STRESS_RUNS=<n> runs n
// new seeds.
TEST_F(HostInstancesStress, RandomCallsOnChainedInstancesKeepEveryOwnersRules)
{
    for (const unsigned seed : VelkTest::StressSeeds())
        RunSeed(seed);
}
