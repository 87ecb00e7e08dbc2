// velk-host model on the model files of tests/data/model.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using VelkTest::RunHost;

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/model";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(ModelCommandTest, BuildsSetsAndPrintsValues)
{
    const auto run = RunHost({"model", kData + "/params.xml", "--get", "gain", "--set", "mode=Auto", "--get", "mode",
                              "--set", "level=2.5", "--get", "level", "--get", "steps", "--set", "gain=7",
                              "--get", "gain"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "Pre-Parsing the model...\n"
                       "Parsing the model...\n"
                       "Pre-Linking objects (managing dynamic collections)...\n"
                       "Pre-Compiling Collections...\n"
                       "Storing objects information...\n"
                       "Setting up collections count...\n"
                       "Linking objects...\n"
                       "Executing Post Build Commands\n"
                       "Cleaning...\n"
                       // Values are read after every set; a set beyond the range is clipped.
                       "gain = 1 (1.0)\n"
                       "mode = 2 (Auto)\n"
                       "level = 2.5 (2.50 dB)\n"
                       "steps = 0 (0.0)\n"
                       "gain = 1 (1.0)\n");
}

TEST(ModelCommandTest, LoggedErrorsAndUnknownIdentifiersFail)
{
    const auto run = RunHost({"model", kData + "/broken.xml", "--get", "f", "--get", "nothing"});
    EXPECT_EQ(run.exitCode, 1);
    for (const char* line : {"error: Cannot create parameter, id field is empty.\n",
                             "error: PARAM_LINK: invalid link, missing to attribute.\n",
                             "warning: PARAM, 'abc' : Invalid value format. Using default.\n",
                             "error: nothing: Unknown identifier (object does not exist).\n", "f = 0 (0.0)\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line << run.out;

    const auto formula = RunHost({"model", kData + "/params.xml", "--set", "gain=0.3", "--get", "twice",
                                  "--get", "mirror"});
    EXPECT_EQ(formula.exitCode, 0);
    EXPECT_TRUE(Contains(formula.out, "twice = 0.6 (0.6)\nmirror = 0.3 (0.3)\n")) << formula.out;

    const auto text = RunHost({"model", kData + "/params.xml", "--set", "mode=Sometimes", "--get", "mode"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(Contains(text.out, "mode = 1 (On)\n")) << text.out;
    EXPECT_EQ(RunHost({"model", kData + "/params.xml", "--set", "=1"}).exitCode, 2);
    EXPECT_EQ(RunHost({"model", kData + "/missing.xml"}).exitCode, 2);
}

TEST(ModelCommandTest, SelectorFollowsItsIndexAndStringLinksFollow)
{
    // Nothing is selected until the index is set: the selector reads its fallback.
    const auto fresh = RunHost({"model", kData + "/selector.xml", "--get", "pick", "--get", "pick.selected_index"});
    EXPECT_EQ(fresh.exitCode, 0);
    EXPECT_TRUE(Contains(fresh.out, "pick = 0 ()\npick.selected_index = -1 (")) << fresh.out;

    const auto run = RunHost({"model", kData + "/selector.xml", "--set", "pick.selected_index=1", "--set", "pick=0.75",
                              "--set", "label=second", "--get", "b", "--get", "pick", "--get", "shown"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.out, "b = 0.75 (0.8)\npick = 0.75 (0.8)\nshown = \"second\"\n")) << run.out;
}

TEST(ModelCommandTest, TimersFireTriggersOnTheDrivenClockAndStatesLoadBack)
{
    const auto early = RunHost({"model", kData + "/actions.xml", "--set", "depth=8", "--advance", "99", "--get", "depth"});
    ASSERT_EQ(early.exitCode, 0) << early.out << early.err;
    EXPECT_TRUE(Contains(early.out, "depth = 8 (8.0)\n")) << early.out;

    const std::string state = ::testing::TempDir() + "/velk_model_state.xml";
    const auto run = RunHost({"model", kData + "/actions.xml", "--set", "gain=0.7", "--set", "depth=8", "--set",
                              "pick.selected_index=1", "--advance", "100", "--get", "depth", "--get", "twice", "--get",
                              "mirror", "--get", "slow", "--get", "label", "--get", "pick", "--state-out", state});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The trigger reset depth on the tick at 100 ms; links and formulas follow.
    EXPECT_TRUE(Contains(run.out, "depth = 5 (5.0)\ntwice = 1.4 (1.4)\nmirror = 0.7 (0.7)\nslow = 0.7 (0.7)\n"
                                  "label = \"5.0 units\"\npick = 5 (5.0)\n"))
        << run.out;

    const auto loaded = RunHost({"model", kData + "/actions.xml", "--state-in", state, "--get", "gain", "--get", "twice"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.out;
    EXPECT_TRUE(Contains(loaded.out, "gain = 0.7 (0.7)\ntwice = 1.4 (1.4)\n")) << loaded.out;
    std::remove(state.c_str());

    // Only web and mail addresses are opened; anything else is logged.
    const auto open = RunHost({"model", kData + "/actions.xml", "--exec", "open"});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_TRUE(Contains(open.out, "refused to open")) << open.out;
    const auto missing = RunHost({"model", kData + "/actions.xml", "--exec", "nothing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.out, "error: nothing: Unknown identifier (object does not exist).\n")) << missing.out;
}

TEST(ModelCommandTest, CollectionItemsFollowTheCountAndTheWorkerAnswersThroughItsThread)
{
    // The worker's level is named only here, not in its own file: the skin's
    // use is enough to publish it.
    const auto run = RunHost({"model", kData + "/structures.xml", "--set", "rows[1].gain=0.75", "--get", "master",
                              "--get", "rows[1].gain", "--set", "w.level=0.5", "--advance", "10", "--get", "w.level"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "master = 0.75 (0.8)\nrows[1].gain = 0.75 (0.8)\nw.level = 0.5 (0.5)\n")) << run.out;

    // Items follow ".count": the second is gone, a third comes with the default.
    const auto shrunk = RunHost({"model", kData + "/structures.xml", "--set", "rows.count=1", "--get", "rows[1].gain"});
    EXPECT_EQ(shrunk.exitCode, 1);
    EXPECT_TRUE(Contains(shrunk.out, "error: rows[1].gain: Unknown identifier (object does not exist).\n"))
        << shrunk.out;
    const auto grown = RunHost({"model", kData + "/structures.xml", "--set", "rows.count=3", "--get", "rows[2].gain",
                                "--get", "rows.count"});
    EXPECT_EQ(grown.exitCode, 0) << grown.out;
    EXPECT_TRUE(Contains(grown.out, "rows[2].gain = 0.5 (0.5)\nrows.count = 3 (3.0)\n")) << grown.out;
}

TEST(ModelCommandTest, GroupMembersAreReachedThroughTheGroupsName)
{
    const auto run = RunHost({"model", kData + "/structures.xml", "--set", "g.m=0.5", "--get", "master", "--get", "g.m"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "master = 0.5 (0.5)\ng.m = 0.5 (0.5)\n")) << run.out;
    // Through a group that holds the group.
    const auto nested = RunHost({"model", kData + "/structures.xml", "--set", "outer.g.m=2", "--get", "master",
                                 "--get", "outer.g.m"});
    ASSERT_EQ(nested.exitCode, 0) << nested.out << nested.err;
    EXPECT_TRUE(Contains(nested.out, "master = 2 (2.0)\nouter.g.m = 2 (2.0)\n")) << nested.out;

    // A member goes by its alias only; a name past a member is no member.
    const auto unknown = RunHost({"model", kData + "/structures.xml", "--get", "g.master", "--set", "g.m.x=1"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(Contains(unknown.out, "error: g.master: Unknown identifier (object does not exist).\n")) << unknown.out;
    EXPECT_TRUE(Contains(unknown.out, "error: g.m.x: Unknown identifier (object does not exist).\n")) << unknown.out;
}

// Ten timers whose sequences each fan out to the per-run budget: what all
// timers and triggers do in one turn of the thread is bounded, not each run,
// so that 100 ms of the clock cost far less than the budget ten times over
// (measured as the command's processor time, not the wall clock of a busy
// machine; unbounded, the ten timers cost over 3.5 s, and a sanitizer build on
// a crowded machine needs up to about 1.5 s), and the cut is told once.
TEST(ModelCommandTest, TimersThatFanOutAreBoundedPerTurnNotPerRun)
{
    VelkTest::CTemporaryFolder folder;
    std::string body = "<MODEL><PARAM id=\"p\" max=\"1000000\"/>"
                       "<ACTION type=\"Sequence\" id=\"s0\" action_ids=\"p.ResetValue\"/>";
    for (int k = 1; k <= 17; ++k)
        body += "<ACTION type=\"Sequence\" id=\"s" + std::to_string(k) + "\" action_ids=\"s" + std::to_string(k - 1) +
                ";s" + std::to_string(k - 1) + "\"/>";
    for (int t = 0; t < 10; ++t)
        body += "<TIMER id=\"t" + std::to_string(t) + "\" refresh_time_ms=\"10\"/><ACTION_TRIGGER event_id=\"t" +
                std::to_string(t) + ".elapsed\" action_id=\"s17\"/>";
    const std::string file = folder / "budget10.xml";
    std::ofstream(file) << body << "</MODEL>\n";
    const auto run = RunHost({"model", file, "--advance", "100"});
    EXPECT_LT(run.processorSeconds, 2.5) << run.out;
    size_t cuts = 0;
    for (size_t at = run.out.find("error: Timers and triggers: their runs took more than 50 ms"); at != std::string::npos;
         at = run.out.find("error: Timers and triggers:", at + 1))
        ++cuts;
    EXPECT_EQ(cuts, 1u) << run.out;
}

// What a collection's items log is told once per item, from the item's own
// build (not from the build of the pattern they are made from), with the
// line of the file it comes from.
TEST(ModelCommandTest, CollectionItemsTellTheirOwnMessagesWithTheirLines)
{
    VelkTest::CTemporaryFolder folder;
    const std::string file = folder / "items.xml";
    std::ofstream(file) << "<MODEL>\n<COLLECTION id=\"items\" count=\"1\">\n\n"
                           "<PARAM id=\"$item_id$.q\" min=\"0\" max=\"0\"/>\n"
                           "<ACTION id=\"$item_id$.broken\" type=\"Script\" script=\"nothere = 1;\"/>\n"
                           "</COLLECTION>\n</MODEL>\n";
    const auto run = RunHost({"model", file, "--get", "items[0].q", "--exec", "items[0].broken"});
    EXPECT_FALSE(Contains(run.out, "'items[]'")) << run.out;
    EXPECT_TRUE(Contains(run.out, "warning: Collection item 'items[0]': PARAM 'items[0].q' (items.xml line 4) has an "
                                  "empty range"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "No matching symbol 'nothere' in " + file + "(5:1)")) << run.out;
}
