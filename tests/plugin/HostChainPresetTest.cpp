#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace VelkTest;

namespace {

class HostChainPreset : public ::testing::Test
{
protected:
    SChildResult Host(std::vector<std::string> arguments)
    {
        SChildOptions options;
        options.workingDirectory = folder.Path();
        return RunHost(arguments, options);
    }

    CTemporaryFolder folder;
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", folder / "data"};
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", folder / "documents"};
};

} // namespace

TEST_F(HostChainPreset, AppliesAFactoryPresetFirstAndWritesTheStateAfterTheRun)
{
    SChildResult result = Host({"chain", "out.wav", "--tone", "--preset", "Send -6 dB", "--write-preset", "mine.preset"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("chain, preset \"Send -6 dB\", send -6.00 dB"), std::string::npos) << result.out;
    const std::string written = ReadWholeFile(folder / "mine.preset");
    EXPECT_NE(written.find("<Preset version=\"1\" applicativeContext=\"Preset\" presetName=\"Send -6 dB\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("param1=\"-6\""), std::string::npos);

    // The written file is a preset too; --send then overrides its value.
    result = Host({"chain", "out2.wav", "--tone", "--preset", "mine.preset", "--send", "-3", "--write-preset",
                   "again.preset"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(ReadWholeFile(folder / "again.preset").find("param1=\"-3\""), std::string::npos);

    result = Host({"chain", "out3.wav", "--tone", "--preset", "No Such Preset"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("no factory preset is named \"No Such Preset\""), std::string::npos);
    EXPECT_NE(result.err.find("\"Send -6 dB\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "out3.wav"));

    // A broken preset file fails the run and writes nothing.
    {
        std::ofstream broken(folder / "broken.preset");
        broken << "<Preset version=\"1\"><params count=";
    }
    result = Host({"chain", "out4.wav", "--tone", "--preset", "broken.preset"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "out4.wav"));
}

TEST_F(HostChainPreset, ModelLoadsTheProductModelFileBesideTheProductCore)
{
    // By default the product's own file: the load report, then every identifier with its value.
    SChildResult result = Host({"model"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* line : {"Pre-Parsing the model...\n", "Cleaning...\n", "dsp.input1 = 0 (+0.00 dB)\n",
                             "dsp.private_output0 = -60 (-60.0 dB)\n", "gain_link.enabled = 0 (disabled)\n",
                             "link_gains = 0 (0.0)\n", "send_meter1 = 0 (0.0)\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    EXPECT_EQ(result.out.find("dsp.input0"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("error"), std::string::npos) << result.out;

    // Named by its path, the same file is found to be the product's; the
    // options work on it, and the state written reads back.
    const std::string file = std::string(VELK_BINARY_DIR) + "/CV Vantrel data/Models/Vantrel.xml";
    result = Host({"model", file, "--set", "link_gains=1", "--set", "dsp.input1=-12", "--get", "dsp.input2",
                   "--get", "dsp.sample_rate", "--state-out", "vantrel.state"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Cleaning...\ndsp.input2 = -12 (-12.00 dB)\ndsp.sample_rate = 48000"),
              std::string::npos)
        << result.out;
    result = Host({"model", "--state-in", "vantrel.state", "--get", "link_gains"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("link_gains = 1 (1.0)\n"), std::string::npos) << result.out;

    // A copy is an ordinary model file unless --product says otherwise.
    std::filesystem::copy_file(file, folder / "copy.xml");
    result = Host({"model", "copy.xml"});
    EXPECT_EQ(result.exitCode, 1) << result.out;
    result = Host({"model", "copy.xml", "--product", "--get", "send_meter2"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("send_meter2 = 0 (0.0)\n"), std::string::npos) << result.out;
}
