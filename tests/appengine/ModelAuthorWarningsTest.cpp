// What a model file's author is told through velk-host model: a parameter
// whose range is empty (no "max") is named with its line, and a script
// action that throws is named by its identifier.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(ModelAuthorWarningsTest, EmptyRangesAndThrowingScriptActionsAreNamed)
{
    VelkTest::CTemporaryFolder folder;
    const std::string model = folder / "warnings.xml";
    std::ofstream(model) << "<MODEL id=\"m\">\n"
                            "  <PARAM id=\"level\"/>\n"
                            "  <PARAM id=\"gain\" max=\"1\"/>\n"
                            "  <PARAM id=\"fixed\" min=\"3\" max=\"3\"/>\n"
                            "  <ACTION id=\"boom\" type=\"Script\" script=\"array&lt;int&gt; a; a[3] = 1;\"/>\n"
                            "</MODEL>\n";
    const auto run = VelkTest::RunHost({"model", model, "--set", "level=1", "--get", "level", "--get", "fixed", "--get", "gain",
                                  "--exec", "boom"});
    EXPECT_NE(run.out.find("PARAM 'level' (warnings.xml line 2) has an empty range (min = max = 0): every value "
                           "set reads that; give it a \"max\"."),
              std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("PARAM 'fixed' (warnings.xml line 4) has an empty range (min = max = 3)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("PARAM 'gain'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("level = 0"), std::string::npos) << run.out;
    // The exception names the action, and the step's error fails the run.
    EXPECT_NE(run.out.find("Script of 'boom': Exception: Index out of bounds"), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.out;
}

} // namespace
