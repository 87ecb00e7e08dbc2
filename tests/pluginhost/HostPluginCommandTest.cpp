// velk-host's plug-in commands on the test plug-ins.
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>

namespace {

std::string Host()
{
    return std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
}

int RunHost(const std::string& arguments, std::string* out = nullptr)
{
    FILE* pipe = ::popen((Host() + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The largest sample magnitude of a float WAV file.
float Peak(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        if (std::memcmp(&bytes[p], "data", 4) == 0) {
            float peak = 0.0f;
            for (size_t i = p + 8; i + 4 <= std::min(bytes.size(), p + 8 + size); i += 4) {
                float v;
                std::memcpy(&v, &bytes[i], 4);
                peak = std::max(peak, std::fabs(v));
            }
            return peak;
        }
        p += 8 + size + (size & 1);
    }
    return -1.0f;
}

} // namespace

TEST(HostPluginCommands, ListsThePluginFolders)
{
    VelkTest::CScopedEnv vst("VST_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst");
    VelkTest::CScopedEnv vst3("VST3_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst3");
    std::string out;
    ASSERT_EQ(RunHost("plugins", &out), 0);
    EXPECT_NE(out.find("VST2\t0\tVelk Test Effect\t"), std::string::npos) << out;
    EXPECT_NE(out.find("VST2\t1449874226\tShell Two\t"), std::string::npos);
    EXPECT_NE(out.find("VST3\t56454C4B5445535447414E3150524F43\tVelk Test VST3 Effect\t"), std::string::npos);
    EXPECT_EQ(out.find("Controller"), std::string::npos);
    EXPECT_EQ(out.find("BadMagic"), std::string::npos) << "a refused module lists nothing";
    ASSERT_EQ(RunHost("plugins --format vst3", &out), 0);
    EXPECT_EQ(out.find("VST2"), std::string::npos);
}

TEST(HostPluginCommands, RunsAFileThroughVST2AndVST3PluginsWithParametersAndPresets)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "half.wav") + " --tone --quiet"), 0);
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "quarter.wav") + " --tone --quiet --param 0=0.25"), 0);
    const float half = Peak(folder / "half.wav"), quarter = Peak(folder / "quarter.wav");
    ASSERT_GT(quarter, 0.0f);
    EXPECT_NEAR(half / quarter, 2.0f, 1e-3f);

    // A program file saved from the plug-in sets the same gain.
    {
        std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
            Velk::Audio::VSTHost::LoadVSTPlugin(effect.c_str(), 0));
        ASSERT_TRUE(plugin);
        plugin->GetProcessor()->SetParamValue(0, 0.25);
        ASSERT_TRUE(plugin->GetPresetSaver()->SaveFile((folder / "quarter.fxp").c_str()));
    }
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "preset.wav") + " --tone --quiet --preset " +
                  (folder / "quarter.fxp")),
              0);
    EXPECT_NEAR(Peak(folder / "preset.wav"), quarter, 1e-6f);

    const std::string bundle = VelkTest::TestVST3Path("VelkTestVST3Effect");
    ASSERT_EQ(RunHost("plugin " + bundle + " " + (folder / "vst3.wav") + " --tone --quiet --param 0=0.25"), 0);
    EXPECT_NEAR(Peak(folder / "vst3.wav"), quarter, 1e-6f);

    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "bad.wav") + " --tone --quiet --param 7=0.5"), 2);
    EXPECT_EQ(RunHost("plugin " + bundle + " " + (folder / "bad.wav") + " --tone --quiet --id 1234"), 2);
    EXPECT_EQ(RunHost("plugin " + VelkTest::TestVSTPath("VelkTestBadMagic") + " " + (folder / "bad.wav") + " --tone"), 1);
    std::ifstream bad(folder / "bad.wav");
    EXPECT_FALSE(bad.good()) << "no output from a failed run";
}
