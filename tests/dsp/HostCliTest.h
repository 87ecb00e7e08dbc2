#pragma once

// A temporary folder with a sox-made input for running velk-host in, and the
// sox measurements the host tests compare against.

#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace VelkTest {

class HostFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The suite depends on velk-host and install-deps.sh installs sox: a
        // missing one is a broken set-up, not a pass.
        ASSERT_EQ(access(HostPath().c_str(), X_OK), 0) << HostPath();
        m_sox = FindProgram("sox");
        ASSERT_FALSE(m_sox.empty()) << "sox is missing";
        ASSERT_FALSE(m_folder.Path().empty());
        // Half a second of a half-scale stereo tone.
        Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", In(), "synth", "0.5", "sine", "440", "vol", "0.5"});
    }

    std::string In() const { return m_folder / "in.wav"; }
    std::string Out() const { return m_folder / "out.wav"; }

    void Sox(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> all {m_sox};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const SChildResult result = RunChild(all);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // velk-host run in the folder.
    SChildResult Host(const std::vector<std::string>& arguments, SChildOptions options = {}) const
    {
        if (options.workingDirectory.empty())
            options.workingDirectory = m_folder.Path();
        return RunHost(arguments, options);
    }

    // sox's "stat" of one channel (1-based) or of all: "Samples read",
    // "Maximum amplitude", "RMS amplitude", ...
    std::map<std::string, double> Stat(const std::string& file, int channel = 0) const
    {
        std::vector<std::string> arguments {m_sox, file, "-n"};
        if (channel > 0)
            arguments.insert(arguments.end(), {"remix", std::to_string(channel)});
        arguments.push_back("stat");
        const SChildResult result = RunChild(arguments);
        std::map<std::string, double> values;
        std::stringstream lines(result.err);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string key = line.substr(0, colon);
            key.erase(key.find_last_not_of(' ') + 1);
            // "RMS     amplitude" -> "RMS amplitude"
            std::string folded;
            for (char c : key)
                if (c != ' ' || folded.empty() || folded.back() != ' ')
                    folded += c;
            values[folded] = std::strtod(line.c_str() + colon + 1, nullptr);
        }
        return values;
    }

    // Channels, sample rate and frames of a file, as sox reads it.
    struct SFormat
    {
        int channels = 0;
        int rate = 0;
        long frames = 0;
    };
    SFormat Format(const std::string& file) const
    {
        SFormat format;
        const std::string soxi = FindProgram("soxi");
        auto ask = [&](const char* flag) {
            return std::strtol(RunChild({soxi, flag, file}).out.c_str(), nullptr, 10);
        };
        format.channels = int(ask("-c"));
        format.rate = int(ask("-r"));
        format.frames = ask("-s");
        return format;
    }

    CTemporaryFolder m_folder;
    std::string m_sox;
};

} // namespace VelkTest
