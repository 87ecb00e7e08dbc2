// velk-host model on the model files of tests/data/model.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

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
