// velk-host gain and chain end to end: sox makes the audio and measures the
// results.
#include "tests/dsp/HostCliTest.h"

using namespace VelkTest;

namespace {

using HostAudioCommand = HostFolderTest;

// -6.0206 dB halves the amplitude of a sox tone, on the whole file (the first
// block is committed without a ramp).
TEST_F(HostAudioCommand, GainHalvesASoxToneAtMinus6dB)
{
    Sox({"-n", "-r", "48000", "-c", "2", "-b", "16", m_folder / "tone.wav", "synth", "1", "sine", "1000", "vol", "0.5"});
    const SChildResult result = Host({"gain", "-6.0206", "out.wav", "tone.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto format = Format(Out());
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.rate, 48000);
    const double inRms = Stat(m_folder / "tone.wav")["RMS amplitude"];
    ASSERT_GT(inRms, 0.1);
    EXPECT_NEAR(Stat(Out())["RMS amplitude"] / inRms, 0.5, 0.005);
}

TEST_F(HostAudioCommand, ChainRunsAFileThroughTheProductChain)
{
    const SChildResult result = Host({"chain", "out.wav", "in.wav", "--send", "-6"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("send -6.00 dB"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Out Peak"), std::string::npos) << result.out;
    const auto format = Format(Out());
    EXPECT_EQ(format.rate, 44100);
    EXPECT_EQ(format.frames, 22050);
    // The pass-through beside the send chain at -6 dB: 1.5 times the input.
    EXPECT_NEAR(Stat(Out())["Maximum amplitude"] / Stat(In())["Maximum amplitude"], 1.5, 0.01);
}

// Bypassed from a time on, the output from there is the input (the chain
// has no latency), after the fade.
TEST_F(HostAudioCommand, ChainBypassesFromTheFrameGiven)
{
    const SChildResult result = Host({"chain", "out.wav", "in.wav", "--bypass-at", "0.25"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("bypassed from 0.250 s"), std::string::npos) << result.out;
    const std::string before = m_folder / "before.wav", after = m_folder / "after.wav";
    Sox({Out(), before, "trim", "0", "0.2"});
    Sox({Out(), after, "trim", "0.3"});
    const double in = Stat(In())["Maximum amplitude"];
    EXPECT_NEAR(Stat(before)["Maximum amplitude"] / in, 2.0, 0.02);
    EXPECT_NEAR(Stat(after)["Maximum amplitude"] / in, 1.0, 0.01);
}

} // namespace
