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
