// The time a skin's runs take is counted where it is spent: inside a script
// (stopped at its next line once the window's turn is spent), between the
// actions of a sequence, across the window's threads (its workers, however
// many builds make them), and per input of the user, a movement of the mouse
// being one. Measured on processor clocks beside busy threads, never on the
// wall clock.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

namespace {

const fs::path kAttacks = fs::path(VELK_TEST_DATA_DIR) / "attacks/actions";

// Threads that keep processors busy while they live: a crowded machine.
class CBusyThreads
{
public:
    explicit CBusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~CBusyThreads()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    CBusyThreads(const CBusyThreads&) = delete;
    CBusyThreads& operator=(const CBusyThreads&) = delete;

private:
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_threads;
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A script that never ends, run by a 100 ms timer, and a sequence of 63 of
// them run by a 1 s timer: the script is stopped once the window's turn is
// spent, not at the engine's own limit of 5 s, the sequence stops after it,
// and one line names the script. Unbounded, the first cost 15 s, the second
// over five minutes.
TEST(RunTime, AScriptIsStoppedWhenTheWindowsTurnIsSpent)
{
    std::string many = "spin";
    for (int i = 1; i < 63; ++i)
        many += ";spin";
    const struct
    {
        const char* name;
        std::string run;
        int interval;
        const char* advance;
    } cases[] = {{"one script", "spin", 100, "300"}, {"a sequence of scripts", "many", 1000, "1000"}};
    const CBusyThreads busy(2);
    for (const auto& c : cases) {
        VelkTest::CTemporaryFolder folder;
        const std::string file = folder / "spin.xml";
        std::ofstream(file) << "<MODEL>\n"
                               "<ACTION id=\"spin\" type=\"Script\" script=\"while (true) {}\"/>\n"
                               "<ACTION type=\"Sequence\" id=\"many\" action_ids=\""
                            << many << "\"/>\n<TIMER id=\"t\" refresh_time_ms=\"" << c.interval
                            << "\"/>\n<ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"" << c.run
                            << "\"/>\n</MODEL>\n";
        const auto run = VelkTest::RunHost({"model", file, "--advance", c.advance});
        // The cut is an error of the run: the command says so by its status.
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.out << run.err;
        // The turn's 50 ms, with the host's start and a sanitizer build's cost.
        EXPECT_LT(run.processorSeconds, 2.5) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out.find("Script execution timed out"), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(Occurrences(run.out, "error: Script of 'spin': Timers and triggers: their runs took more than 50 "
                                       "ms of this thread's 100 ms; the script was stopped in "),
                  1u)
            << c.name << "\n" << run.out;
        EXPECT_EQ(Occurrences(run.out, "Timers and triggers:"), 1u) << c.name << "\n" << run.out;
    }
}

// 256 items each with a worker whose timer's script never ends: the window
// has 16 workers, not 16 per item's build, says so, and loads.
TEST(RunTime, AWindowsWorkersAreCountedTogether)
{
    const CBusyThreads busy(2);
    VelkTest::CTemporaryFolder temp;
    const auto run = VelkTest::RunHost(
        {"skin", (kAttacks / "spinworkers/skin.xml").string(), temp / "out.png", "--exec", "touch", "--get", "n"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("ran touch\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("n = 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cannot create worker model, more than 16 worker models in one window"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Script execution timed out"), std::string::npos) << run.out;
}

// The mouse crosses a button five times in one movement; the button's
// mouse_over trigger starts heavy work each time it comes and goes. The runs
// share the one allowance of that movement: the window's thread computes
// about a second for all ten, not a second each.
class RunTimeWindow : public SkinWidgetTest::CSkinWidgetFrameTest
{
};

TEST_F(RunTimeWindow, OneMovementOfTheMouseHasOneAllowance)
{
    Open();
    const std::string path = (kAttacks / "hover/skin.xml").string();
    ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr);
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    frame.SetSize(size);
    StandIn::PumpMessages();
    const HWND skin = widget->GetHandle();
    const CBusyThreads busy(2);
    const double start = ThreadSeconds();
    for (int i = 0; i < 5; ++i) {
        StandIn::MouseMoveTo(skin, 50, 50);
        StandIn::PumpMessages();
        StandIn::MouseMoveTo(skin, 50, 150);
        StandIn::PumpMessages();
    }
    const double spent = ThreadSeconds() - start;
    // The allowance (1 s), what the skin's own turns add, and a margin.
    EXPECT_LT(spent, 2.0);
}

} // namespace
