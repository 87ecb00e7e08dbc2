// Script threads and their message queues.

#include "ScriptTestSupport.h"

using namespace ScriptTest;

namespace {

class ScriptThreadTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.AddScriptCode("workers", R"(
            // Adds up the numbers it receives until it gets 0, then sends the sum.
            void adder() {
                int sum = 0;
                for (;;) {
                    any@ message = Thread::ReceiveForever();
                    int value = 0;
                    message.retrieve(value);
                    if (value == 0) break;
                    sum += value;
                }
                Thread::Send(any(sum));
            }
            // Echoes the first message with one added.
            void echo() {
                any@ message = Thread::Receive(-1);
                int value = 0;
                message.retrieve(value);
                Thread::Send(any(value + 1));
            }
            void idle() {}
            // Waits on its own Thread, then on the one in "other", and sends both answers.
            Thread@ self;
            Thread@ other;
            void waitOnSelf() { int own = self.wait(); Thread::Send(any(own * 10 + other.wait())); }
            // Never ends by itself.
            void spin() { int n = 0; while (true) { n++; } }
            void waitForever() { Thread::ReceiveForever(); while (true) {} }
            int Received(any@ message) {
                int value = -1;
                if (message !is null) message.retrieve(value);
                return value;
            }
        )", &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    }
};

TEST_F(ScriptThreadTest, AThreadWithoutFunctionDoesNotRun)
{
    EXPECT_TRUE(Eval<bool>("Thread@ t = Thread::CreateThread(null); return !t.run() && t.wait() == -1 && !t.isRunning();"));
}

TEST_F(ScriptThreadTest, RunningWaitingAndMessages)
{
    EXPECT_EQ(Eval<std::string>(R"(
        Thread@ t = Thread::CreateThread(adder);
        t.send(any(1));                      // before the thread runs
        string result;
        result += t.run() ? "run " : "no-run ";
        result += t.run() ? "again " : "busy ";
        result += "wait0=" + t.wait(0) + " ";
        result += t.isRunning() ? "running " : "idle ";
        t.send(any(2)); t.send(any(3)); t.send(any(0));
        result += "sum=" + Received(t.receive()) + " ";
        result += "wait=" + t.wait() + " ";
        result += "again=" + t.wait();
        return result;)"),
              "run busy wait0=0 running sum=6 wait=1 again=-1");
}

TEST_F(ScriptThreadTest, ReceivingWithTimeouts)
{
    EXPECT_TRUE(Eval<bool>("Thread@ t = Thread::CreateThread(idle); return t.receive(0) is null && t.receive(5) is null;"));
}

TEST_F(ScriptThreadTest, MessagesKeepTheirOrder)
{
    EXPECT_EQ(Eval<std::string>(R"(
        Thread@ t = Thread::CreateThread(echo);
        t.send(any(41)); t.send(any(99));
        t.run();
        string result = "" + Received(t.receiveForever());
        t.wait();
        return result;)"),
              "42");
}

TEST_F(ScriptThreadTest, GlobalMessagingOutsideAThreadIsAnException)
{
    for (const char* code : {"Thread::Send(any(1));", "Thread::Receive(0);", "Thread::ReceiveForever();"}) {
        log.Clear();
        EXPECT_FALSE(Exec(code)) << code;
        EXPECT_TRUE(log.Contains("Exception: Cannot call global thread messaging in the main thread")) << log.All();
    }
    // Scripts may catch it.
    EXPECT_TRUE(Eval<bool>("try { Thread::Send(any(1)); } catch { return true; } return false;"));
}

TEST_F(ScriptThreadTest, AFinishedThreadThatWasNeverWaitedForRunsAgain)
{
    EXPECT_EQ(Eval<std::string>(R"(
        Thread@ t = Thread::CreateThread(echo);
        t.send(any(1));
        t.run();
        string result = "" + Received(t.receiveForever());
        while (t.isRunning()) {}
        t.send(any(10));
        result += t.run() ? " rerun " : " refused ";
        result += Received(t.receiveForever());
        result += " " + t.wait();
        return result;)"),
              "2 rerun 11 1");
}

TEST_F(ScriptThreadTest, WaitersOfOneThreadAllSeeItsEnd)
{
    // A thread waiting on itself gets -1 at once. Two waiters of one thread
    // (a script thread and the engine's): one joins it and gets 1; the other
    // gets 1 as well, or -1 when it came after the join.
    const int result = Eval<int>(R"(
        @other = Thread::CreateThread(echo);
        @self = Thread::CreateThread(waitOnSelf);
        other.run();
        self.run();
        other.send(any(1));
        int mine = other.wait();
        int theirs = 0;
        self.receiveForever().retrieve(theirs);
        self.wait();
        @self = null;
        @other = null;
        return mine * 100 + theirs;)");
    // Either waiter may be the one that joins: at least one of them sees 1.
    const int mine = result >= 0 ? 1 : -1;
    const int theirs = result - mine * 100 + 10;
    EXPECT_TRUE(theirs == 1 || theirs == -1) << result;
    EXPECT_TRUE(mine == 1 || theirs == 1) << result;
}

TEST_F(ScriptThreadTest, MessagesAreCopiedWhenSent)
{
    // The sender may change its own object after sending: the queue holds
    // the value it had.
    EXPECT_EQ(Eval<int>(R"(
        Thread@ t = Thread::CreateThread(adder);
        any message;
        for (int i = 1; i <= 4; i++) { message.store(i); t.send(message); }
        message.store(0);
        t.send(message);
        t.run();
        int sum = Received(t.receiveForever());
        t.wait();
        return sum;)"),
              10);
}

TEST_F(ScriptThreadTest, ThreadsEndWithTheirEngine)
{
    // A thread in an endless loop and one waiting for a message that never
    // comes: a new set-up of the engine ends both before the old engine goes.
    EXPECT_TRUE(Exec("Thread@ t1 = Thread::CreateThread(spin); Thread@ t2 = Thread::CreateThread(waitForever);"
                     " t1.run(); t2.run(); t1.send(any(1)); t2.wait(1);"));
    ASSERT_TRUE(engine.Init(&log, true, false));
    EXPECT_TRUE(Exec("int x = 1;"));
}

// A thread whose function drops the last script handle to its Thread while
// its creator waits on it (or does not), with another script thread
// allocating objects the collector follows: the collector, run by those
// allocations, releases the Thread on that thread. The Thread's methods
// hold it for their call, releasing it joins its system thread once and
// never waits for the thread releasing it: each run ends within its wait
// with the thread's answer. It could hang for good (the waiter re-taking
// the engine on a freed Thread) or read freed memory.
struct SDroppedThreadForm
{
    const char* name;
    int how; // Answer's way of waiting
    int expected;
};

const SDroppedThreadForm kDroppedThreadForms[] = {
    {"Wait", 0, 1},
    {"Receive", 1, 7},
    {"ReceiveForever", 2, 7},
    {"NoWaiter", 3, 1},
};

class DroppedThread : public ScriptThreadTest, public ::testing::WithParamInterface<SDroppedThreadForm>
{
};

TEST_P(DroppedThread, EndsWithinItsWait)
{
    ASSERT_TRUE(engine.AddScriptCode("dropped", R"(
        Thread@ gt;
        Thread@ allocator;
        final class C { C@ c; }
        void dropSelf() { Thread::Send(any(7)); @gt = null; }
        int Got(any@ message) { int value = -1; if (message !is null) message.retrieve(value); return value; }
        void allocate() { for (int i = 0; i < 3000; i++) { C c; @c.c = C(); @c.c.c = c; } }
        int Answer(int how) {
            switch (how) {
            case 0: return gt.wait(2000);
            case 1: return Got(gt.receive(2000));
            case 2: return Got(gt.receiveForever());
            }
            return 1;
        }
        int Run(int how) {
            @allocator = Thread::CreateThread(allocate);
            @gt = Thread::CreateThread(dropSelf);
            allocator.run();
            gt.run();
            int r = Answer(how);
            allocator.wait();
            @allocator = null;
            @gt = null;
            return r;
        }
    )", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    // A wait that timed out would answer 0 (-1 for a message).
    const std::string run = "return Run(" + std::to_string(GetParam().how) + ");";
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Eval<int>(run), GetParam().expected) << "run " << i << "\n" << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, DroppedThread, ::testing::ValuesIn(kDroppedThreadForms),
                         [](const ::testing::TestParamInfo<SDroppedThreadForm>& info) {
                             return std::string(info.param.name);
                         });

// A cycle that only the module's close lets go is collected after its
// variables were emptied for good: a Thread its destructor made and stored
// there was never released (with its function, queues and the engine's
// lock). The engine's end refuses the thread instead.
TEST(ScriptThreadClose, ADestructorRunByTheEnginesEndMakesNoThread)
{
    CRecordingLog log;
    int refused = 0;
    {
        Velk::AngelScriptEngine::CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_GE(engine.GetEngine()->RegisterGlobalProperty("int refused", &refused), 0);
        ASSERT_TRUE(engine.AddScriptCode("close", R"(
            Thread@ kept;
            void work() {}
            class Node {
                Node@ self;
                ~Node() { try { @kept = Thread::CreateThread(work); } catch { refused++; } }
            }
            Node@ root;
            void Make() { @root = Node(); @root.self = root; }
        )", &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
        ASSERT_TRUE(engine.ExecuteScript("Make();", &log)) << log.All();
    }
    EXPECT_EQ(refused, 1);
}

} // namespace
