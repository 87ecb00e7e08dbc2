// Sequences a skin can abuse: loops of sequences are refused when they
// connect, and a run stops at its budgets of actions and nesting, logged
// once, with the process and the model intact.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/access/ContentBudgets.h"

#include <tuple>

using namespace ModelActionsTest;
namespace Budgets = Velk::AppEngine::ContentBudgets;

namespace {

std::string Sequence(const std::string& id, const std::string& ids)
{
    return "<ACTION type=\"Sequence\" id=\"" + id + "\" action_ids=\"" + ids + "\"/>";
}

// text repeated count times, joined by ';'.
std::string Repeated(const std::string& text, size_t count)
{
    std::string list;
    for (size_t i = 0; i < count; ++i)
        list += (i ? ";" : "") + text;
    return list;
}

class SequenceLimitsTest : public CModelFixture
{
protected:
    SequenceLimitsTest()
        : leafAction(&leaf, false)
        , hopAction(&hop, false)
    {
    }
    ~SequenceLimitsTest() override
    {
        // The two actions go before the model the base class clears.
        model.DisconnectAll();
        model.Clear();
    }
    // Builds body beside the counting action "x" and the action "hop" that
    // runs the sequence "s" again; false when the build reported a failure.
    bool Build(const std::string& body)
    {
        model.DisconnectAll();
        model.Clear();
        log.messages.clear();
        model.AddAction("x", &leafAction, nullptr, false);
        model.AddAction("hop", &hopAction, nullptr, false);
        return Load(body, false);
    }
    // Runs every timer once, then what they posted.
    void Tick()
    {
        const auto timers = this->timers.timers;
        for (const auto& [command, period] : timers)
            command->Execute();
        invoker.RunAll();
    }
    int Errors(const std::string& part) const { return log.CountContaining(0, part); }
    std::string Messages() const { return log.Text(); }

    size_t leaves = 0;
    size_t hops = 0;
    VelkTestSupport::CFunctionCommand leaf {[this] { ++leaves; }};
    VelkTestSupport::CFunctionCommand hop {[this] {
        ++hops;
        if (auto* again = Action("s"))
            again->Execute();
    }};
    Velk::DataModel::Objects::CAction leafAction;
    Velk::DataModel::Objects::CAction hopAction;
};

} // namespace

TEST_F(SequenceLimitsTest, LoopsAreRefusedWhenTheyConnect)
{
    struct SCase
    {
        std::string body;
        std::string message;
        const char* start;
        size_t leaves; // what one run of start does once the loop is cut
    } cases[] = {
        {Sequence("loop", "loop"), "Sequence 'loop': refused, it would run itself again (loop -> loop).", "loop", 0},
        {Sequence("a", "x;b") + Sequence("b", "a;x"), "Sequence 'b': refused, it would run itself again (b -> a -> b).",
         "a", 1},
        // Declared from the end of the loop: the last to connect sees it whole.
        {Sequence("c", "a") + Sequence("b", "c") + Sequence("a", "x;b;x"),
         "Sequence 'a': refused, it would run itself again (a -> b -> c -> a).", "c", 0},
        // Only the branch that closes the loop counts.
        {Sequence("t", "x") + Sequence("u", "t;t;v") + Sequence("v", "t;u"),
         "Sequence 'v': refused, it would run itself again (v -> u -> v).", "u", 2},
    };
    for (const SCase& c : cases) {
        EXPECT_FALSE(Build(c.body + "<TIMER id=\"clock\" refresh_time_ms=\"10\"/>"
                                    "<ACTION_TRIGGER event_id=\"clock.elapsed\" action_id=\"" +
                           c.start + "\"/>"))
            << c.body;
        EXPECT_TRUE(log.Has(0, c.message)) << c.body;
        EXPECT_EQ(Errors("refused, it would run itself again"), 1) << c.body << "\n" << Messages();
        leaves = 0;
        Tick();
        EXPECT_EQ(leaves, c.leaves) << c.body;
        ASSERT_NE(Action(c.start), nullptr);
        Action(c.start)->Execute();
        EXPECT_EQ(leaves, 2 * c.leaves) << c.body;
    }
}

TEST_F(SequenceLimitsTest, SharedSequencesAreNoLoop)
{
    // A diamond and a fan-out, declared in both orders: nothing refused, and
    // each leaf runs once per path.
    const std::string fanOut = Sequence("f1", "x;x") + Sequence("f2", "f1;f1") + Sequence("f3", "f2;f2");
    const std::string reversed = Sequence("f3", "f2;f2") + Sequence("f2", "f1;f1") + Sequence("f1", "x;x");
    const std::string diamond =
        Sequence("top", "l;r") + Sequence("l", "bottom") + Sequence("r", "bottom;bottom") + Sequence("bottom", "x");
    for (const auto& [body, start, expected] : {std::tuple {fanOut, "f3", size_t(8)},
                                                std::tuple {reversed, "f3", size_t(8)},
                                                std::tuple {diamond, "top", size_t(3)}}) {
        EXPECT_TRUE(Build(body)) << body;
        EXPECT_EQ(log.Count(0), 0) << body;
        leaves = 0;
        Action(start)->Execute();
        EXPECT_EQ(leaves, expected) << body;
    }
}

TEST_F(SequenceLimitsTest, ARunStopsAtItsLeafBudget)
{
    // "block" runs 1000 leaves; "full" exactly the budget; "over" one more.
    const size_t budget = Budgets::kMaxSequenceLeafActions;
    const size_t block = 1000;
    std::string full = Repeated("block", budget / block);
    if (budget % block)
        full += ";" + Repeated("x", budget % block);
    ASSERT_TRUE(Build(Sequence("block", Repeated("x", block)) + Sequence("full", full) + Sequence("over", "full;x")));
    Action("full")->Execute();
    EXPECT_EQ(leaves, budget);
    EXPECT_EQ(log.Count(0), 0);

    leaves = 0;
    Action("over")->Execute();
    EXPECT_EQ(leaves, budget);
    EXPECT_TRUE(log.Has(0, "Sequence 'over': stopped, one run would start more than " + std::to_string(budget) +
                               " actions."));
    // The next run starts afresh.
    leaves = 0;
    Action("full")->Execute();
    EXPECT_EQ(leaves, budget);
}

TEST_F(SequenceLimitsTest, AFanOutStartedByATimerStopsEveryTickAndSaysSoOnce)
{
    // s_k = s_{k-1};s_{k-1}: 2^40 leaves were asked for each tick. A tick
    // stops at the run's budget of actions, or before it at the thread's
    // budget of triggered work per turn (how far depends on the machine);
    // either stop is told once.
    std::string body = Sequence("s0", "x");
    for (int k = 1; k <= 40; ++k)
        body += Sequence("s" + std::to_string(k), Repeated("s" + std::to_string(k - 1), 2));
    body += "<TIMER id=\"clock\" refresh_time_ms=\"10\"/><ACTION_TRIGGER event_id=\"clock.elapsed\" action_id=\"s40\"/>";
    ASSERT_TRUE(Build(body));
    Tick();
    EXPECT_GT(leaves, 0u);
    EXPECT_LE(leaves, Budgets::kMaxSequenceLeafActions);
    Tick();
    EXPECT_LE(leaves, 2 * Budgets::kMaxSequenceLeafActions);
    EXPECT_LE(Errors("stopped, one run would start more than"), 1);
    EXPECT_LE(Errors("Timers and triggers: their runs took more than"), 1);
    EXPECT_GE(Errors("stopped, one run would start more than") + Errors("Timers and triggers: their runs took more than"),
              1)
        << Messages();
}

TEST_F(SequenceLimitsTest, AFanOutOverMissingActionsStopsAtItsBudget)
{
    // Found by fuzzing: s1 names an action that does not exist, so no run
    // started a leaf, and s40 ran 2^40 sequences that did nothing.
    std::string body = Sequence("s1", "missing;missing");
    for (int k = 2; k <= 40; ++k)
        body += Sequence("s" + std::to_string(k), Repeated("s" + std::to_string(k - 1), 2));
    Build(body);
    Action("s40")->Execute();
    EXPECT_EQ(leaves, 0u);
    EXPECT_EQ(Errors("stopped, one run would start more than"), 1) << Messages();
}

TEST_F(SequenceLimitsTest, NestingStopsAtItsDepth)
{
    // A chain of nested sequences: c1 runs c2 ... runs cN runs x.
    const auto chain = [](size_t length) {
        std::string body;
        for (size_t k = 1; k <= length; ++k)
            body += Sequence("c" + std::to_string(k), k == length ? "x" : "c" + std::to_string(k + 1));
        return body;
    };
    const size_t depth = Budgets::kMaxSequenceDepth;
    ASSERT_TRUE(Build(chain(depth)));
    Action("c1")->Execute();
    EXPECT_EQ(leaves, 1u);
    EXPECT_EQ(log.Count(0), 0);

    leaves = 0;
    ASSERT_TRUE(Build(chain(depth + 1)));
    Action("c1")->Execute();
    EXPECT_EQ(leaves, 0u);
    EXPECT_TRUE(log.Has(0, "Sequence 'c" + std::to_string(depth + 1) +
                               "': stopped, sequences run inside one another more than " + std::to_string(depth) +
                               " deep."));

    // A loop through an action that is not a sequence (here one that runs
    // "s" again, as a trigger could) ends at the same depth.
    ASSERT_TRUE(Build(Sequence("s", "hop")));
    Action("s")->Execute();
    EXPECT_EQ(hops, depth);
    EXPECT_EQ(Errors("sequences run inside one another"), 1);
}

TEST_F(SequenceLimitsTest, ALoopLongerThanTheCheckEndsAtTheNestingBudget)
{
    // z -> u(n-1) -> ... -> u0 -> z, z declared last: its check meets the
    // whole chain. Up to the check's budget the loop is refused; past it, a
    // run stops at the nesting budget.
    const auto loop = [](size_t length) {
        std::string body = Sequence("u0", "x;z");
        for (size_t k = 1; k < length; ++k)
            body += Sequence("u" + std::to_string(k), "u" + std::to_string(k - 1));
        return body + Sequence("z", "u" + std::to_string(length - 1));
    };
    const size_t checked = Budgets::kMaxSequenceLoopCheck;
    EXPECT_FALSE(Build(loop(checked - 1)));
    EXPECT_EQ(Errors("Sequence 'z': refused, it would run itself again (z -> u" + std::to_string(checked - 2)), 1)
        << Messages();
    Action("z")->Execute();
    EXPECT_EQ(Errors("stopped"), 0);

    EXPECT_TRUE(Build(loop(checked + 1)));
    Action("z")->Execute();
    EXPECT_EQ(leaves, 0u);
    EXPECT_EQ(Errors("stopped, sequences run inside one another more than"), 1) << Messages();
}
