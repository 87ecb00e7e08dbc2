// The model files of tests/data/attacks/model, as velk-host model loads them:
// sequences that loop or fan out started by a timer, folder scans of system
// folders. Each is refused with its line in the log, and the process lives.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/attacks/model";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(ActionAttacksCommandTest, LoopsFanOutsAndOutsideScansAreRefused)
{
    struct SCase
    {
        const char* file;
        std::vector<std::string> steps;
        std::vector<std::string> lines; // each printed once
    } cases[] = {
        {"SequenceLoops.xml",
         {"--exec", "loop", "--exec", "a", "--advance", "50"},
         {"error: Sequence 'loop': refused, it would run itself again (loop -> loop).\n",
          "error: Sequence 'b': refused, it would run itself again (b -> a -> b).\n"}},
        // Stopped by the run's budget of actions, or before it (on a slow
        // machine) by the thread's budget of triggered work per turn.
        {"SequenceFanOut.xml", {"--advance", "30", "--get", "count"}, {"count = 0"}},
        {"ScanOutside.xml",
         {"--exec", "etc", "--exec", "ssh", "--exec", "above", "--get", "files.count"},
         {"error: ScanDirectory 'etc': '/etc' is not scanned: it is outside the folders a skin may read.\n",
          "error: ScanDirectory 'ssh': '/etc/ssh' is not scanned: it is outside the folders a skin may read.\n",
          "error: ScanDirectory 'above': '", "files.count = 0 (0.0)\n"}},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> arguments {"model", kData + "/" + c.file};
        arguments.insert(arguments.end(), c.steps.begin(), c.steps.end());
        const auto run = VelkTest::RunHost(arguments);
        EXPECT_EQ(run.signal, 0) << c.file << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 1) << c.file << "\n" << run.out << run.err;
        for (const std::string& line : c.lines)
            EXPECT_EQ(Occurrences(run.out, line), 1u) << c.file << ": " << line << "\n" << run.out;
        if (std::string(c.file) == "SequenceFanOut.xml") {
            const size_t perRun =
                Occurrences(run.out, "error: Sequence 's0': stopped, one run would start more than 100000 actions.\n");
            const size_t perTurn = Occurrences(run.out, "error: Timers and triggers: their runs took more than");
            EXPECT_LE(perRun, 1u) << run.out;
            EXPECT_LE(perTurn, 1u) << run.out;
            EXPECT_GE(perRun + perTurn, 1u) << run.out;
        }
        EXPECT_EQ(run.err, "") << c.file;
    }
}
