// Script threads and the skin they run for: script code of one engine runs
// on one thread at a time, a script thread is refused the skin's objects
// (with an exception that names the object) while the window paints and
// closes, and every script thread of a window, whichever engine started it,
// counts in the window's one account of threads and of processor time.

#include "ScriptTestSupport.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "tests/support/HostProcess.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptTest;
namespace AE = Velk::AppEngine;

namespace {

const char* const kRefusal =
    "' belongs to the skin's thread: a script thread cannot use it; send the value to the skin's script instead";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Sixteen threads write and read the engine's own globals (a counter and a
// string that is reallocated each time), two of them through exec(), while
// the skin's script waits for them by looking: nothing is lost, nothing
// freed twice. Before, the counter lost updates and the string was freed
// under a reader.
class ScriptThreadTurns : public CEngineFixture
{
};

TEST_F(ScriptThreadTurns, ScriptCodeOfOneEngineRunsOnOneThreadAtATime)
{
    ASSERT_TRUE(engine.AddScriptCode("threads", R"(
        int counter = 0;
        string text;
        void Count() {
            for (int k = 0; k < 5000; k++) {
                counter++;
                text = "a text longer than a short string buffer holds, number " + counter;
            }
        }
        void CountByExec() {
            for (int k = 0; k < 100; k++) exec("counter++;");
        })", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>(R"(
        array<Thread@> threads;
        for (int k = 0; k < 16; k++) {
            Thread@ t = k < 14 ? Thread::CreateThread(Count) : Thread::CreateThread(CountByExec);
            t.run();
            threads.insertLast(t);
        }
        bool running = true;
        while (running) {
            running = false;
            for (uint k = 0; k < threads.length(); k++) running = running || threads[k].isRunning();
        }
        return counter;)"),
              14 * 5000 + 2 * 100)
        << log.All();
}

// A window's engines (its sub-skins') share the authority the window's load
// made, with its run budget.
class CWindowEngines
{
public:
    explicit CWindowEngines(int count, const AE::CRunBudget::SLimits& limits = AE::CRunBudget::DefaultLimits())
        : budget(std::make_shared<AE::CRunBudget>(limits))
    {
        authority->SetRunBudget(budget);
        const AE::CSkinAuthorityScope scope(authority);
        for (int i = 0; i < count; ++i) {
            engines.push_back(std::make_unique<Velk::AngelScriptEngine::CASEngine>(&log));
            EXPECT_TRUE(engines.back()->Init(&log, true, false));
        }
    }
    ~CWindowEngines() { engines.clear(); }
    CWindowEngines(const CWindowEngines&) = delete;
    CWindowEngines& operator=(const CWindowEngines&) = delete;

    // Runs statements on one engine.
    bool Exec(int i, const std::string& code) { return engines[size_t(i)]->ExecuteScript(code.c_str(), &log); }
    int EvalInt(int i, const std::string& body)
    {
        int value = -1;
        EXPECT_TRUE(engines[size_t(i)]->EvaluateScript(body.c_str(), &value, AngelScript::asTYPEID_INT32, &log))
            << log.All();
        return value;
    }

    CRecordingLog log;
    const std::shared_ptr<AE::CSkinAuthority> authority = std::make_shared<AE::CSkinAuthority>();
    const std::shared_ptr<AE::CRunBudget> budget;
    std::vector<std::unique_ptr<Velk::AngelScriptEngine::CASEngine>> engines;
};

// Five engines of one window (its sub-skins) each start 16 threads that wait
// for a message: 64 run, the others are refused with an exception the script
// may catch, and once the engines go the window's account is empty again.
// Before, each engine had 16 of its own: 80 ran.
TEST(ScriptThreadAccount, TheThreadsOfEveryEngineOfAWindowShareItsAccount)
{
    CWindowEngines window(5);
    int started = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window.engines[size_t(i)]->AddScriptCode("threads", R"(
            array<Thread@> threads;
            string refusal;
            void Hold() { Thread::ReceiveForever(); })", &window.log, 0));
        ASSERT_TRUE(window.engines[size_t(i)]->BuildScripts(&window.log)) << window.log.All();
        started += window.EvalInt(i, R"(
            int started = 0;
            for (int k = 0; k < 16; k++) {
                Thread@ t = Thread::CreateThread(Hold);
                try {
                    if (t.run()) { started++; threads.insertLast(t); }
                } catch {
                    refusal = getExceptionInfo();
                }
            }
            return started;)");
    }
    EXPECT_EQ(started, 64);
    EXPECT_EQ(window.budget->GetThreadCount(), 64);
    // The last engine started none, and was told why.
    char* text = nullptr;
    ASSERT_TRUE(window.engines[4]->EvaluateToString("return refusal;", text, &window.log));
    const std::string refusal = text ? text : "";
    delete[] text;
    EXPECT_EQ(refusal, "Too many threads in this skin window: at most 64 run at once");
    window.engines.clear();
    EXPECT_EQ(window.budget->GetThreadCount(), 0);
}

// A thread that computes without end spends the window's processor time (a
// small account here, so that one busy thread fills it on any machine): it is
// stopped, and one line in the log names it. A thread that mostly waits for
// messages keeps working under the same account.
TEST(ScriptThreadAccount, AThreadThatSpendsTheWindowsProcessorTimeIsStoppedWithOneLine)
{
    AE::CRunBudget::SLimits limits = AE::CRunBudget::DefaultLimits();
    limits.windowPerTurn = 5;
    CWindowEngines window(1, limits);
    ASSERT_TRUE(window.engines[0]->AddScriptCode("threads", R"(
        Thread@ spinner;
        void Spin() { int n = 0; while (true) { n++; } }
        void Echo() {
            for (;;) {
                any@ m = Thread::Receive(-1);
                int v = 0;
                if (m is null || !m.retrieve(v) || v == 0) break;
                Thread::Send(any(v + 1));
            }
        })", &window.log, 0));
    ASSERT_TRUE(window.engines[0]->BuildScripts(&window.log)) << window.log.All();
    // Waited for in slices: the window's own run would be cut by the same
    // account if it waited in one.
    ASSERT_TRUE(window.Exec(0, "@spinner = Thread::CreateThread(Spin); spinner.run();")) << window.log.All();
    bool stopped = false;
    for (int i = 0; i < 200 && !stopped; ++i)
        stopped = window.EvalInt(0, "return spinner.wait(50);") == 1;
    EXPECT_TRUE(stopped);
    // The line is the window's: it is told with the engine's next run.
    ASSERT_TRUE(window.Exec(0, "int x = 1;"));
    EXPECT_EQ(Occurrences(window.log.All(), "Script thread 'Spin' was stopped: this window's threads"), 1u)
        << window.log.All();
    // Messages between threads still work.
    EXPECT_EQ(window.EvalInt(0, R"(
        Thread@ t = Thread::CreateThread(Echo);
        t.run();
        int sum = 0;
        for (int k = 1; k <= 20; k++) {
            t.send(any(k));
            any@ m = t.receive(5000);
            int v = 0;
            if (m !is null) m.retrieve(v);
            sum += v;
        }
        t.send(any(0));
        t.wait(5000);
        return sum;)"),
              20 * 21 / 2 + 20);
}

// The skin of the report: sixteen threads write a string, a parameter and a
// collection's count, read the string and the parameter and ask for an
// object by its name, each in a try block, and send what each use answered
// to the skin's script, which waits for it on its click (or its action)
// and shows it. Meanwhile a 10 ms timer copies the string, a text shows it,
// the window paints and closes. Before, the process died within 0.1 s
// (heap-use-after-free under ASan).
std::string WriteRaceSkin(const VelkTest::CTemporaryFolder& folder, bool model)
{
    // The skin's copies come this often, in an optimised build's time: back
    // to back in a slower build, their runs would be cut by the turn's budget.
    constexpr int kTickMs = 10 * Velk::System::kInstrumentedSlowdown;
    std::ofstream(folder / "race.as") << R"(
int i = 0;
void Hammer() {
  dictionary said;
  while (true) {
    i++;
    for (int k = 0; k < 6; k++) {
      string answer = "done";
      try {
        switch (k) {
          case 0: s = "a much longer text that does not fit in a short string buffer " + i; break;
          case 1: n = i; break;
          case 2: items.count = 1 + i % 2; break;
          case 3: { string t = s; break; }
          case 4: { double v = n; break; }
          case 5: { ref@ r = getObjectById("s"); break; }
        }
      } catch {
        answer = getExceptionInfo();
      }
      if (!said.exists("" + k)) { said.set("" + k, true); Thread::Send(any("" + k + ": " + answer)); }
    }
  }
}
array<Thread@> threads;
void StartAll() {
  for (int k = 0; k < 16; k++) { Thread@ t = Thread::CreateThread(Hammer); t.run(); threads.insertLast(t); }
  string all;
  for (int k = 0; k < 6; k++) {
    any@ m = threads[0].receive(10000);
    string text;
    if (m !is null) m.retrieve(text);
    all += text + "|";
  }
  seen = all;
}
void Collect() {
  for (uint t = 0; t < threads.length(); t++) threads[t].receive(0);
}
)";
    const std::string objects = R"(
  <STRING id="s" default="a"/>
  <STRING id="copyOfS" default=""/>
  <STRING id="seen" default=""/>
  <PARAM id="n" max="1000000000" type="integer"/>
  <COLLECTION id="items" count="2"><PARAM id="$item_id$.v" max="10"/></COLLECTION>
  <SCRIPT src="race.as"/>
  <ACTION id="start" type="Script" requires="s;n;seen;items.count" script="StartAll();"/>
  <ACTION id="copy" type="Script" requires="s;copyOfS;seen" script="copyOfS = s; Collect();"/>
  <TIMER id="tick" refresh_time_ms=")" + std::to_string(kTickMs) + R"("/>
  <ACTION_TRIGGER event_id="tick.elapsed" action_id="copy"/>
)";
    const std::string path = folder / (model ? "race-model.xml" : "race.xml");
    if (model)
        std::ofstream(path) << "<MODEL>" << objects << "</MODEL>\n";
    else
        std::ofstream(path) << "<SKIN width=\"200\" height=\"40\" show_messages=\"false\">" << objects << R"(
  <INVISIBLE_ACTION_BUTTON h_position="0" v_position="0" action_id="start" width="40" height="40"/>
  <TEXT value_id="s" font_face="DejaVu Sans" font_size="12" width="200" height="20"/>
  <PARAM_TEXT param_id="n" font_face="DejaVu Sans" font_size="12" width="200" height="20"/>
</SKIN>
)";
    return path;
}

TEST(ScriptThreadSkin, ThreadsAreRefusedTheSkinsObjectsWhileItPaintsAndCloses)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = WriteRaceSkin(folder, false);
    const std::string model = WriteRaceSkin(folder, true);
    std::ofstream(folder / "steps.txt") << "click 10,10\nwait 300\nprint seen\nprint n\nprint copyOfS\n";
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"skin", {"skin", skin, folder / "skin.png", "--exec", "start", "--exec", "copy", "--get", "seen", "--get", "n",
                  "--get", "s", "--get", "items.count"}},
        {"gui", {"gui", folder / "gui.png", "--skin", skin, "--script", folder / "steps.txt"}},
        {"model", {"model", model, "--exec", "start", "--advance", "300", "--get", "seen", "--get", "n", "--get", "s",
                   "--get", "items.count"}},
    };
    for (const auto& c : cases) {
        const auto run = VelkTest::RunHost(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << c.name << "\n" << run.err;
        const std::string expected = std::string("seen = \"0: 's") + kRefusal + "|1: 'n" + kRefusal +
                                     "|2: 'items.count" + kRefusal + "|3: 's" + kRefusal + "|4: 'n" + kRefusal +
                                     "|5: 's" + kRefusal + "|\"";
        EXPECT_NE(run.out.find(expected), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find("n = 0 (0.0)"), std::string::npos) << c.name << "\n" << run.out;
        if (std::string(c.name) != "gui") {
            EXPECT_NE(run.out.find("s = \"a\""), std::string::npos) << c.name << "\n" << run.out;
            EXPECT_NE(run.out.find("items.count = 2 (2.0)"), std::string::npos) << c.name << "\n" << run.out;
        }
    }
}

// 32 sub-skins whose timer each starts 16 threads that compute without end:
// the window runs at most 64 of them (the others are refused, with a line),
// the window's processor time stops those that run, and a click after 3 s of
// the window's time is handled. Before: 513 threads, and 17 to 32 s for the
// 3 s of the window's time.
TEST(ScriptThreadSkin, ThirtyTwoSubSkinsOfSixteenThreadsStayInTheirWindowsAccount)
{
    VelkTest::CTemporaryFolder folder;
    std::ofstream(folder / "main.xml") << R"(<SKIN width="320" height="40" show_messages="false">
  <PARAM id="clicked" max="1000" type="integer"/>
  <ACTION id="press" type="Script" requires="clicked" script="clicked = 1;"/>
  <INVISIBLE_ACTION_BUTTON h_position="0" v_position="0" action_id="press" width="40" height="40"/>
  <REPEAT count="32"><VUIML_WIDGET src="spin.xml" width="8" height="8"/></REPEAT>
</SKIN>
)";
    std::ofstream(folder / "spin.xml") << R"(<SKIN width="8" height="8">
  <SCRIPT src="spin.as"/>
  <ACTION id="start" type="Script" script="StartAll();"/>
  <TIMER id="t" refresh_time_ms="100"/>
  <ACTION_TRIGGER event_id="t.elapsed" action_id="start"/>
</SKIN>
)";
    std::ofstream(folder / "spin.as") << R"(
int n = 0;
bool started = false;
array<Thread@> threads;
void Spin() { while (true) { n++; } }
void StartAll() {
  if (started) return;
  started = true;
  for (int i = 0; i < 16; i++) { Thread@ t = Thread::CreateThread(Spin); t.run(); threads.insertLast(t); }
}
)";
    std::ofstream(folder / "steps.txt") << "wait 3000\nclick 10,10\nprint clicked\n";
    VelkTest::CChild child({VelkTest::HostPath(), "gui", folder / "out.png", "--skin", folder / "main.xml", "--script",
                            folder / "steps.txt"});
    // The process's threads, looked at while it runs.
    int most = 0;
    const std::string status = "/proc/" + std::to_string(child.GetPid()) + "/status";
    std::thread watch([&most, status] {
        for (;;) {
            std::ifstream file(status);
            std::string line;
            bool found = false;
            while (std::getline(file, line)) {
                if (line.rfind("Threads:", 0) == 0) {
                    most = std::max(most, std::stoi(line.substr(8)));
                    found = true;
                }
            }
            if (!found)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto run = child.Wait();
    watch.join();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("clicked = 1 (1.0)"), std::string::npos) << run.out;
    // 64 script threads, the host's own and the sanitizer's.
    EXPECT_LT(most, 100);
    // What 64 threads may compute before the window's account stops them,
    // with the host's start and a sanitizer build's cost (unbounded, 513
    // threads computed for the whole run).
    EXPECT_LT(run.processorSeconds, 20.0) << run.out;
}

} // namespace
