// velk-host gain end to end: a tone made by sox goes through the gain and
// sox's statistics of the result show the gain applied.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string RunCapture(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

double StatValue(const std::string& stats, const std::string& label)
{
    const size_t at = stats.find(label);
    if (at == std::string::npos)
        return -1.0;
    const size_t colon = stats.find(':', at);
    return std::strtod(stats.c_str() + colon + 1, nullptr);
}

} // namespace

TEST(HostGainCommand, SoxToneComesOutAtHalfAmplitudeForMinus6dB)
{
    const std::string host = std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
    int status = 0;
    RunCapture("sox --version", status);
    // install-deps.sh installs sox and the suite depends on velk-host.
    ASSERT_EQ(status, 0) << "sox is missing";
    ASSERT_TRUE(std::filesystem::exists(host)) << host;

    const auto dir = std::filesystem::temp_directory_path() / ("velk-gain-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "tone.wav").string();
    const std::string out = (dir / "out.wav").string();

    RunCapture("sox -n -r 48000 -c 2 -b 16 '" + in + "' synth 1 sine 1000 vol 0.5", status);
    ASSERT_EQ(status, 0);
    const std::string hostOutput = RunCapture("'" + host + "' gain -6.0206 '" + out + "' '" + in + "'", status);
    ASSERT_EQ(status, 0) << hostOutput;

    const std::string info = RunCapture("soxi '" + out + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 48000"), std::string::npos) << info;

    const std::string inStats = RunCapture("sox '" + in + "' -n stat", status);
    const std::string outStats = RunCapture("sox '" + out + "' -n stat", status);
    const double inRms = StatValue(inStats, "RMS     amplitude");
    const double outRms = StatValue(outStats, "RMS     amplitude");
    ASSERT_GT(inRms, 0.1) << inStats;
    // The first block is committed without a ramp, so the whole file is at the new gain.
    EXPECT_NEAR(outRms / inRms, 0.5, 0.005) << outStats;

    std::filesystem::remove_all(dir);
}

TEST(HostChainCommand, RunsAFileThroughTheProductChain)
{
    const std::string host = std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
    int status = 0;
    RunCapture("sox --version", status);
    // install-deps.sh installs sox and the suite depends on velk-host.
    ASSERT_EQ(status, 0) << "sox is missing";
    ASSERT_TRUE(std::filesystem::exists(host)) << host;

    const auto dir = std::filesystem::temp_directory_path() / ("velk-chain-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "tone.wav").string();
    const std::string out = (dir / "out.wav").string();
    RunCapture("sox -n -r 44100 -c 2 -b 16 '" + in + "' synth 0.5 sine 440 vol 0.5", status);
    ASSERT_EQ(status, 0);
    const std::string hostOutput = RunCapture("'" + host + "' chain '" + out + "' '" + in + "' -6", status);
    ASSERT_EQ(status, 0) << hostOutput;
    EXPECT_NE(hostOutput.find("Out Peak"), std::string::npos) << hostOutput;

    const std::string info = RunCapture("soxi '" + out + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
    EXPECT_NE(info.find("22050 samples"), std::string::npos) << info;
    const std::string outStats = RunCapture("sox '" + out + "' -n stat", status);
    EXPECT_GT(StatValue(outStats, "RMS     amplitude"), 0.05) << outStats;

    // A missing input file is a clear failure, not a crash.
    RunCapture("'" + host + "' chain '" + out + "' '" + (dir / "missing.wav").string() + "'", status);
    EXPECT_NE(status, 0);
    std::filesystem::remove_all(dir);
}
