// A skin window's accounts belong to the window, not to one of its loads: a
// skin that starts requests whose name look-ups never end and then reloads
// itself from a timer gets no fresh account with each reload, so the
// threads of the process stay bounded and the window goes on answering.
#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/HttpGet.h"
#include "core/events/ICommand.h"
#include "datamodel/actions/CAction.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/appengine/skinwidget/SkinWidgetTestSupport.h"
#include "tests/support/QueuedInvoker.h"

#include <netdb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace StandIn = Velk::Platform::Test;
namespace Budgets = Velk::AppEngine::ContentBudgets;

namespace {

// A name server that never answers "never.invalid" (until the test ends,
// 30 s at most); it answers nothing else.
struct SStuckNames
{
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    int waiting = 0;
};
SStuckNames g_stuck;

int StuckLookup(const char* host, const char*, const addrinfo*, addrinfo**)
{
    if (std::strcmp(host, "never.invalid") != 0)
        return EAI_NONAME;
    std::unique_lock<std::mutex> hold(g_stuck.lock);
    ++g_stuck.waiting;
    g_stuck.wake.wait_for(hold, std::chrono::seconds(30), [] { return g_stuck.released; });
    --g_stuck.waiting;
    g_stuck.wake.notify_all();
    return EAI_AGAIN;
}

class CStuckNameServer
{
public:
    CStuckNameServer()
    {
        std::lock_guard<std::mutex> hold(g_stuck.lock);
        g_stuck.released = false;
        Velk::AppEngine::SetNameLookupForTests(&StuckLookup);
    }
    ~CStuckNameServer()
    {
        {
            std::unique_lock<std::mutex> hold(g_stuck.lock);
            g_stuck.released = true;
            g_stuck.wake.notify_all();
            g_stuck.wake.wait_for(hold, std::chrono::seconds(10), [] { return g_stuck.waiting == 0; });
        }
        Velk::AppEngine::SetNameLookupForTests(nullptr);
    }
    int Waiting()
    {
        std::lock_guard<std::mutex> hold(g_stuck.lock);
        return g_stuck.waiting;
    }
};

size_t ProcessThreads()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

using CRunCommand = VelkTestSupport::CFunctionCommand;

class SkinReloadAccountsTest : public SkinWidgetTest::CSkinFileFrameTest
{
protected:
    // Loads the skin with "reload" doing what the product's gui.Reload does:
    // a reload of the same file in the same window, posted to its thread.
    bool LoadWithReload(const std::string& path)
    {
        auto* reload = new Velk::DataModel::Objects::CAction(new CRunCommand([this, path] {
            widget->GetThreadInvoker()->Post(new CRunCommand([this, path] {
                                                 if (widget->UnloadSkin() && LoadWithReload(path))
                                                     ++reloads;
                                             }),
                                             true);
        }),
                                                             true);
        widget->GetSkinData().GetModel().AddAction("reload", reload, nullptr, true);
        return widget->PreParseSkin(path.c_str()) && widget->LoadSkin(path.c_str(), 1.0);
    }

    int reloads = 0;
};

} // namespace

TEST_F(SkinReloadAccountsTest, ATimerThatReloadsTheSkinGetsNoFreshAccountOfThreads)
{
    CStuckNameServer names;
    std::string loads, ids;
    // A quarter of the window's request threads a tick: the first four
    // ticks fill them, whatever a slow build's run budget lets one run do.
    for (int i = 0; i < 8; ++i) {
        loads += "<ACTION type=\"LoadURL\" id=\"l" + std::to_string(i) + "\" url_string_id=\"url\"/>";
        ids += "l" + std::to_string(i) + ";";
    }
    const std::string path =
        Write("reload.xml", "<SKIN id=\"s\" width=\"100\" height=\"40\" show_messages=\"false\">"
                            "<STRING id=\"url\" default=\"http://never.invalid/\"/>" +
                                loads + "<ACTION type=\"Sequence\" id=\"go\" action_ids=\"" + ids +
                                "reload\"/><TIMER id=\"t\" refresh_time_ms=\"300\" enabled=\"true\"/>"
                                "<ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"go\"/></SKIN>");
    const size_t before = ProcessThreads();
    ASSERT_TRUE(LoadWithReload(path)) << Messages();
    StandIn::PumpMessages();
    // Ticks of the timer, each asking 8 names and reloading the skin; each in
    // a turn of the run budget of its own (real time), until the window's
    // request threads are all taken and 20 reloads came after (a loaded
    // machine's turns leave room for fewer a tick), a minute at most.
    const auto requestThreads = [this] {
        const auto& authority = widget->GetAuthority();
        return authority ? authority->GetRequestAccount()->GetThreads() : 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int reloadsAtCap = -1;
    while (std::chrono::steady_clock::now() < deadline && (reloadsAtCap < 0 || reloads < reloadsAtCap + 20)) {
        StandIn::AdvanceTime(300);
        StandIn::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(Budgets::kTriggeredTurnSpanMs + 10));
        if (reloadsAtCap < 0 && requestThreads() >= Budgets::kMaxRequestThreadsPerWindow)
            reloadsAtCap = reloads;
    }
    EXPECT_GE(reloadsAtCap, 0) << "the window's request threads were never all taken\n" << Messages();
    EXPECT_GE(reloads, std::max(reloadsAtCap, 0) + 20) << "the timer reloads the skin\n" << Messages();
    EXPECT_TRUE(widget->IsSkinActive());
    // The look-ups of the first ticks never end; those of later ones are not asked.
    const auto& authority = widget->GetAuthority();
    ASSERT_NE(authority, nullptr);
    EXPECT_EQ(authority->GetRequestAccount()->GetThreads(), Budgets::kMaxRequestThreadsPerWindow);
    EXPECT_EQ(authority->GetRunBudget()->GetThreadCount(), int(Budgets::kMaxRequestThreadsPerWindow))
        << "request threads count in the window's threads";
    EXPECT_LE(names.Waiting(), int(Budgets::kMaxRequestThreadsPerWindow));
    EXPECT_LT(ProcessThreads(), before + 64) << "each reload would start 32 threads more";
    EXPECT_LT(ProcessThreads(), 200u);
    // The window answers: posted work runs at once.
    bool ran = false;
    widget->GetThreadInvoker()->Post(new CRunCommand([&] { ran = true; }), true);
    StandIn::PumpMessages();
    EXPECT_TRUE(ran);
}
