// What `velk-host gui --slot` reports after each step: a MIDI routing choice
// tells the routing it leaves, in the menu's words (the ports as the skin
// names them, never by number).
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(SlotStepReport, EveryMIDIRoutingChoiceTellsTheRoutingItLeaves)
{
    VelkTest::CTemporaryFolder temp;
    TestSupport::CScopedEnv home("HOME", temp.Path());
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    TestSupport::CScopedEnv config("XDG_CONFIG_HOME", temp / "config");
    TestSupport::CScopedEnv documents("XDG_DOCUMENTS_DIR", temp / "documents");
    // The click that opens the slot's menu, whose answer is the choice.
    const std::string click = "click 343,52";
    const struct
    {
        std::string choice;
        std::string told; // the step's "changed:" line, ports named as the skin names them
    } steps[] = {
        {"MIDI Input/All Inputs", "MIDI Input = Keys (All Channels), Pads (All Channels), Sequencer (All Channels)\n"},
        {"MIDI Output/Out B", "MIDI Output = Out B\n"},
        {"MIDI Output/All Outputs", "MIDI Output = Out A, Out B\n"},
        {"MIDI Input/None", "MIDI Input = None\n"},
        {"MIDI Input/Pads/Channel 3", "MIDI Input = Pads (Channel 3)\n"},
        {"MIDI Output/None", "MIDI Output = None\n"},
    };
    const std::string script = temp / "script.txt";
    {
        std::ofstream file(script);
        file << "menu Load VST...\nfile $PLUGIN\n" << click << "\n";
        for (const auto& step : steps)
            file << "menu " << step.choice << "\n" << click << "\n";
    }
    VelkTest::SChildOptions options;
    options.workingDirectory = temp.Path();
    const VelkTest::SChildResult run =
        VelkTest::RunHost({"gui", temp / "out.png", "--slot", "--plugin", VelkTest::TestVSTPath("VelkTestInstrument"),
                           "--script", script},
                          options);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The loaded plug-in's audio routing is told in the words of its Audio
    // I/O window.
    for (const char* line : {"changed: Audio Inputs = Automatic\n", "changed: Audio Outputs = Automatic\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    size_t at = 0;
    for (const auto& step : steps) {
        const size_t chosen = run.out.find("menu: " + step.choice, at);
        ASSERT_NE(chosen, std::string::npos) << step.choice << "\n" << run.out;
        const size_t told = run.out.find("changed: " + step.told, chosen);
        EXPECT_NE(told, std::string::npos) << step.choice << "\n" << run.out.substr(chosen);
        at = told == std::string::npos ? chosen + 1 : told;
    }
}

} // namespace
