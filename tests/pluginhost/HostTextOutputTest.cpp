// Every velk-host command that prints text, with a standard output that does
// not take it (full, closed, its reader gone): what is printed is the
// command's output, so the run fails (exit 1) with a line naming why. The
// audio commands put their output file in place first: they succeed and say
// that only the summary beside it was lost.
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kSamples = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/";

struct SCommand
{
    const char* name; // the test's name, and what the line names after "velk-host"
    std::vector<std::string> arguments; // "{PNG}", "{WAV}": a file of the test's folder
    bool placesOutput = false;
};

std::ostream& operator<<(std::ostream& out, const SCommand& command)
{
    return out << command.name;
}

class HostTextOutput : public ::testing::TestWithParam<SCommand>
{
};

TEST_P(HostTextOutput, StandardOutputThatDoesNotTakeTheTextFailsTheRunWithALine)
{
    const SCommand& command = GetParam();
    VelkTest::CTemporaryFolder folder;
    // plugins lists the project's test VST2 effects, and nothing else.
    VelkTest::CScopedEnv vst("VST_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst");
    VelkTest::CScopedEnv vst3("VST3_PATH", folder.Path());
    std::vector<std::string> arguments;
    for (const std::string& a : command.arguments)
        arguments.push_back(a == "{PNG}" ? folder / "out.png" : a == "{WAV}" ? folder / "out.wav" : a);
    const std::string prefix = std::string("velk-host") + (*command.name ? " " : "") + command.name + ": ";
    const struct
    {
        const char* why;
        VelkTest::SChildOptions options;
    } ways[] = {
        {"No space left on device", [] {
             VelkTest::SChildOptions o;
             o.standardOutputFile = "/dev/full";
             return o;
         }()},
        {"Bad file descriptor", [] {
             VelkTest::SChildOptions o;
             o.standardOutputClosed = true;
             return o;
         }()},
        {"Broken pipe", [] {
             VelkTest::SChildOptions o;
             o.standardOutputReaderGone = true;
             return o;
         }()},
    };
    for (const auto& way : ways) {
        VelkTest::SChildOptions options = way.options;
        options.workingDirectory = folder.Path();
        const VelkTest::SChildResult run = VelkTest::RunHost(arguments, options);
        const std::string line = prefix +
                                 (command.placesOutput
                                      ? "warning: the output was written, but its summary could not be printed: "
                                      : "") +
                                 "cannot write to standard output: " + way.why;
        EXPECT_EQ(run.signal, 0) << way.why;
        EXPECT_EQ(run.exitCode, command.placesOutput ? 0 : 1) << way.why << ": " << run.err;
        EXPECT_NE(run.err.find(line), std::string::npos) << way.why << ": " << run.err;
    }
}

std::string Effect()
{
    return VelkTest::TestVSTPath("VelkTestEffect");
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, HostTextOutput,
    ::testing::Values(SCommand {"info", {"info"}}, SCommand {"help", {"help"}},
                      SCommand {"help", {"help", "gain"}}, SCommand {"", {"--help"}},
                      SCommand {"plugins", {"plugins"}}, SCommand {"plugin", {"plugin", Effect(), "--list-params"}},
                      SCommand {"controls", {"controls", "{PNG}"}},
                      SCommand {"vuiml", {"vuiml", kSamples + "Panel.xml"}}, SCommand {"model", {"model"}},
                      SCommand {"skin", {"skin", kSamples + "Panel.xml", "{PNG}"}},
                      SCommand {"about", {"about", kSamples + "AboutBox.xml", "{PNG}"}},
                      SCommand {"gui", {"gui", "{PNG}"}},
                      SCommand {"gain", {"gain", "-6", "{WAV}", "--tone"}, true},
                      SCommand {"chain", {"chain", "{WAV}", "--tone"}, true},
                      SCommand {"plugin", {"plugin", Effect(), "{WAV}", "--tone"}, true}),
    [](const ::testing::TestParamInfo<SCommand>& info) {
        std::string name = std::to_string(info.index) + "_";
        for (const std::string& a : info.param.arguments)
            if (a.find('/') == std::string::npos && a[0] != '{')
                for (char c : a)
                    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
