// The product's model as velk-host loads it, with Link Gains on: a restore
// brings back what was saved, the model's link included, before it returns;
// nothing of it is left for the model's timers to do later, so a host's write
// after the restore stands; and the link, acting on the model's thread, never
// makes a restore wait for a host's callback.
#include "appengine/model/ISkinModel.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "core/runtime/IDynamicObject.h"
#include "core/system/CMutexThreadInvoker.h"
#include "core/system/HeldLocks.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/plugin/StateTextSupport.h"
#include "tests/support/FairHostLock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace Velk::Audio::Plugin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using VelkPluginTest::WithParam;
using VelkPluginTest::FindModelParam;

namespace {

constexpr int kSend = 1, kRcv = 2;

class CCall : public Velk::Core::ICommand
{
public:
    explicit CCall(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

std::chrono::milliseconds Bound(int ms)
{
    return std::chrono::milliseconds(int64_t(ms * VelkTest::kBuildSlowdown));
}

double ParamOf(const std::string& state, int index)
{
    const std::string key = " param" + std::to_string(index) + "=\"";
    return std::stod(state.substr(state.find(key) + key.size()));
}

class ModelLinksRestore : public VelkPluginTest::PluginCoreFixture
{
protected:
    ModelLinksRestore() : installed(InstallProductData(std::filesystem::path(temp.Path()) / "install")) {}

    void SetUp() override
    {
        core = MakeCore();
        ASSERT_TRUE(core->LoadPluginModel(&modelTimers, &modelInvoker));
        model = core->GetPluginModel()->GetModel();
        ASSERT_NE(model, nullptr);
        ASSERT_STREQ(core->GetInputParam(kSend).GetInfo().GetName(), "Send Gain");
        ASSERT_STREQ(core->GetInputParam(kRcv).GetInfo().GetName(), "Rcv Gain");
        ASSERT_NE(FindModelParam(*model, "link_gains"), nullptr);
        ASSERT_NE(FindModelParam(*model, "dsp.input2"), nullptr);
    }

    void SetLinked(bool linked) { FindModelParam(*model, "link_gains")->SetValue(linked ? 1.0 : 0.0); }
    bool IsLinked() { return FindModelParam(*model, "link_gains")->GetValue() == 1.0; }
    double Value(int index) { return core->GetInputParam(index).GetValue(); }

    // A state the product saves with Link Gains as given and the two gains.
    std::string State(bool linked, double send, double rcv)
    {
        SetLinked(linked);
        return WithParam(WithParam(core->SaveStateText(nullptr), kSend, send), kRcv, rcv);
    }

    bool Restore(const std::string& state) { return core->LoadStateText(state.data(), state.size(), nullptr); }

    TestSupport::CScopedEnv installed;
    // The model's thread, driven by the test; outlive the core.
    VelkPluginTest::CDrivenTimers modelTimers;
    Velk::System::CMutexThreadInvoker modelInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core;
    Velk::AppEngine::ISkinModel* model = nullptr;
};

// Saved with Rcv Gain apart from Send Gain (the user moved it after the
// link had set it): the restore gives it back as saved at once, in the
// core and in the model, and the model's timers leave it so.
TEST_F(ModelLinksRestore, ARestoreBringsBackRcvGainAsSavedWhateverTheLink)
{
    const struct
    {
        const char* name;
        bool linkedBefore, linkedSaved;
    } rows[] = {
        {"the link on before and in the state", true, true},
        {"the state turns the link on", false, true},
        {"the state turns the link off", true, false},
        {"the link off before and in the state", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string saved = State(row.linkedSaved, -18.0, -3.0);
        SetLinked(row.linkedBefore);
        core->GetInputParam(kSend).SetValue(-12.0);
        modelTimers.Advance(200);
        core->GetInputParam(kRcv).SetValue(-9.0);
        modelTimers.Advance(200);

        ASSERT_TRUE(Restore(saved));
        EXPECT_EQ(IsLinked(), row.linkedSaved);
        EXPECT_DOUBLE_EQ(Value(kSend), -18.0);
        EXPECT_DOUBLE_EQ(Value(kRcv), -3.0) << "right after the restore";
        EXPECT_DOUBLE_EQ(FindModelParam(*model, "dsp.input2")->GetValue(), -3.0) << "the model's view of it";
        modelTimers.Advance(500);
        EXPECT_DOUBLE_EQ(Value(kRcv), -3.0) << "once the model's timers ran";
        EXPECT_DOUBLE_EQ(ParamOf(core->SaveStateText(nullptr), kRcv), -3.0) << "saved again";
    }
}

// A host writes right after its restore: the write stands once the model's
// timers ran, and the link still follows Send Gain.
TEST_F(ModelLinksRestore, AHostsWriteRightAfterARestoreStands)
{
    const struct
    {
        const char* name;
        int written;
        double send, rcv;
    } rows[] = {
        {"Rcv Gain written", kRcv, -18.0, -7.0},
        {"Send Gain written: Rcv Gain follows it through the link", kSend, -7.0, -7.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string saved = State(true, -18.0, -3.0);
        core->GetInputParam(kSend).SetValue(-12.0);
        core->GetInputParam(kRcv).SetValue(-9.0);
        ASSERT_TRUE(Restore(saved));
        core->GetInputParam(row.written).SetValue(-7.0);
        modelTimers.Advance(500);
        EXPECT_DOUBLE_EQ(Value(kSend), row.send);
        EXPECT_DOUBLE_EQ(Value(kRcv), row.rcv);
    }
}

// The link runs on the model's thread (the window's) from the model's timer
// while a host thread restores, Send Gain automated on a third: the host's
// callback of the link's Rcv Gain, on the model's thread, takes a snapshot of
// the state or the host's lock the restoring thread holds. It is never kept
// waiting, and no restore waits for it.
TEST_F(ModelLinksRestore, ARestoreNeverWaitsForAHostCallbackOfTheModelsLink)
{
    enum class ECallback
    {
        Save,
        HostLock
    };
    const struct
    {
        const char* name;
        ECallback callback;
    } rows[] = {
        {"a snapshot of the state", ECallback::Save},
        {"the host's lock the restoring thread holds", ECallback::HostLock},
    };
    const VelkPluginTest::CWatchdog watchdog(60s, "a restore while the model's link tells the host");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string states[] = {State(true, -18.0, -18.0), State(true, -6.0, -3.0)};
        VelkTest::CFairHostLock hostLock;
        std::atomic<bool> stop {false};
        std::atomic<int> onModelThread {0}, kept {0};
        std::atomic<bool> heldWhenTold {false};
        std::atomic<std::thread::id> modelThread {};
        CCall callback([&] {
            if (std::this_thread::get_id() != modelThread)
                return;
            ++onModelThread;
            heldWhenTold = heldWhenTold || Velk::System::HoldsMarkedLock();
            if (row.callback == ECallback::Save) {
                const auto begun = Clock::now();
                EXPECT_FALSE(core->SaveStateText(nullptr).empty());
                if (Clock::now() - begun > Bound(5000))
                    ++kept;
            } else if (hostLock.try_lock_for(Bound(5000))) {
                hostLock.unlock();
            } else {
                ++kept;
            }
        });
        core->GetInputParam(kRcv).GetValueChangedEventProvider().AddListener(&callback);
        std::thread window([&] {
            modelThread = std::this_thread::get_id();
            while (!stop)
                modelTimers.Advance(10);
        });
        std::thread automation([&] {
            for (int i = 0; !stop; ++i) {
                core->GetInputParam(kSend).SetValue(i % 2 ? -20.0 : -10.0);
                std::this_thread::yield();
            }
        });
        Clock::duration longest {};
        int restores = 0;
        const auto until = Clock::now() + Bound(10000);
        while ((restores < 40 || onModelThread < 10) && Clock::now() < until) {
            const std::lock_guard<VelkTest::CFairHostLock> held(hostLock);
            const auto begun = Clock::now();
            EXPECT_TRUE(Restore(states[restores++ % 2]));
            longest = std::max(longest, Clock::now() - begun);
        }
        stop = true;
        automation.join();
        window.join();
        core->GetInputParam(kRcv).GetValueChangedEventProvider().RemoveListener(&callback);
        EXPECT_GT(onModelThread.load(), 0) << "the link never told the host on the model's thread";
        EXPECT_EQ(kept.load(), 0) << "the host's callback was kept waiting";
        EXPECT_LT(longest, Bound(2500)) << "a restore waited for the host's callback";
        EXPECT_FALSE(heldWhenTold.load());
        // The link still follows.
        core->GetInputParam(kSend).SetValue(-15.0);
        modelTimers.Advance(200);
        EXPECT_DOUBLE_EQ(Value(kRcv), -15.0);
    }
}

} // namespace
