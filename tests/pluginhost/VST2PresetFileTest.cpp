#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst2/CVSTPresetFile.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>

using namespace Velk::Audio;
using VelkTest::TestVSTPath;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

uint32_t BE(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}

void PutBE(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    d[at] = uint8_t(v >> 24);
    d[at + 1] = uint8_t(v >> 16);
    d[at + 2] = uint8_t(v >> 8);
    d[at + 3] = uint8_t(v);
}

class VST2PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plugin.reset(VSTHost::LoadVSTPlugin(TestVSTPath("VelkTestEffect").c_str(), 0));
        ASSERT_TRUE(m_plugin);
    }
    double Param(int i) { return m_plugin->GetProcessor()->GetParams()->GetAt(i)->GetValue(); }
    std::unique_ptr<VSTHost::CVSTPluginAdapter> m_plugin;
    VelkTest::CTempFolder m_folder;
};

} // namespace

TEST_F(VST2PresetFiles, ProgramAndBankLayoutsRoundTrip)
{
    Velk::System::IFileSaver& saver = *m_plugin->GetPresetSaver();
    Velk::System::IFileLoader& loader = *m_plugin->GetPresetLoader();
    EXPECT_STREQ(loader.GetFileFilter(), "*.fxp;*.fxb");
    m_plugin->GetProcessor()->SetParamValue(0, 0.375);
    ASSERT_TRUE(saver.SaveFile((m_folder / "a.fxp").c_str()));
    std::vector<uint8_t> fxp = ReadFile(m_folder / "a.fxp");
    ASSERT_EQ(fxp.size(), 56u + 4 * 2);
    EXPECT_EQ(std::string(fxp.begin(), fxp.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(fxp.begin() + 8, fxp.begin() + 12), "FxCk");
    EXPECT_EQ(BE(fxp, 4), 0u);
    EXPECT_EQ(BE(fxp, 12), 1u);
    EXPECT_EQ(BE(fxp, 16), 0x566b4731u);
    EXPECT_EQ(BE(fxp, 24), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&fxp[28])), "Init");

    ASSERT_TRUE(saver.SaveFile((m_folder / "b.fxb").c_str()));
    std::vector<uint8_t> fxb = ReadFile(m_folder / "b.fxb");
    ASSERT_EQ(fxb.size(), 156u + 3 * 64);
    EXPECT_EQ(std::string(fxb.begin() + 8, fxb.begin() + 12), "FxBk");
    EXPECT_EQ(BE(fxb, 24), 3u);
    EXPECT_EQ(Param(0), 0.375) << "saving a bank keeps the current program's values";

    ASSERT_TRUE(saver.SaveFile((m_folder / "c.FXB").c_str()));
    EXPECT_EQ(ReadFile(m_folder / "c.FXB").size(), 64u) << "the extension test is case-sensitive";

    m_plugin->GetProcessor()->SetParamValue(0, 0.9);
    ASSERT_TRUE(loader.LoadFile((m_folder / "a.fxp").c_str()));
    EXPECT_EQ(Param(0), 0.375);
    m_plugin->GetProcessor()->SetParamValue(0, 0.9);
    ASSERT_TRUE(loader.LoadFile((m_folder / "b.fxb").c_str()));
    EXPECT_EQ(Param(0), 0.375);

    // Tags in the opposite byte order are accepted.
    std::vector<uint8_t> swapped = fxp;
    std::reverse(swapped.begin(), swapped.begin() + 4);
    std::reverse(swapped.begin() + 8, swapped.begin() + 12);
    PutBE(swapped, 56, 0x3F000000); // 0.5
    WriteFile(m_folder / "swapped.fxp", swapped);
    ASSERT_TRUE(loader.LoadFile((m_folder / "swapped.fxp").c_str()));
    EXPECT_EQ(Param(0), 0.5);
}

TEST_F(VST2PresetFiles, ChunkPluginsWriteChunkRecords)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> shell(
        VSTHost::LoadVSTPlugin(TestVSTPath("VelkTestShell").c_str(), 0x566b5331));
    ASSERT_TRUE(shell);
    shell->GetProcessor()->SetParamValue(0, 0.625);
    ASSERT_TRUE(shell->GetPresetSaver()->SaveFile((m_folder / "p.fxp").c_str()));
    ASSERT_TRUE(shell->GetPresetSaver()->SaveFile((m_folder / "p.fxb").c_str()));
    std::vector<uint8_t> fxp = ReadFile(m_folder / "p.fxp"), fxb = ReadFile(m_folder / "p.fxb");
    ASSERT_EQ(fxp.size(), 60u + 4);
    EXPECT_EQ(std::string(fxp.begin() + 8, fxp.begin() + 12), "FPCh");
    EXPECT_EQ(BE(fxp, 56), 4u);
    ASSERT_EQ(fxb.size(), 160u + 4);
    EXPECT_EQ(std::string(fxb.begin() + 8, fxb.begin() + 12), "FBCh");
    shell->GetProcessor()->SetParamValue(0, 0.1);
    ASSERT_TRUE(shell->GetPresetLoader()->LoadFile((m_folder / "p.fxp").c_str()));
    EXPECT_EQ(shell->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.625);
    shell->GetProcessor()->SetParamValue(0, 0.1);
    ASSERT_TRUE(shell->GetPresetLoader()->LoadFile((m_folder / "p.fxb").c_str()));
    EXPECT_EQ(shell->GetProcessor()->GetParams()->GetAt(0)->GetValue(), 0.625);
}

TEST_F(VST2PresetFiles, HostileFilesFailAndChangeNothing)
{
    ASSERT_TRUE(m_plugin->GetPresetSaver()->SaveFile((m_folder / "good.fxb").c_str()));
    ASSERT_TRUE(m_plugin->GetPresetSaver()->SaveFile((m_folder / "good.fxp").c_str()));
    const std::vector<uint8_t> bank = ReadFile(m_folder / "good.fxb");
    const std::vector<uint8_t> program = ReadFile(m_folder / "good.fxp");
    struct CCase
    {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<CCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"shorter than a header", std::vector<uint8_t>(program.begin(), program.begin() + 20)});
    auto version2 = bank;
    PutBE(version2, 12, 2);
    cases.push_back({"format version 2", version2});
    auto badTag = program;
    badTag[0] = 'X';
    cases.push_back({"wrong chunk tag", badTag});
    auto truncatedBank = bank;
    truncatedBank.resize(bank.size() - 10);
    cases.push_back({"bank cut in its last record", truncatedBank});
    auto hugeCount = program;
    PutBE(hugeCount, 24, 0x7FFFFFFF);
    cases.push_back({"parameter count beyond the data", hugeCount});
    auto badRecord = bank;
    badRecord[156 + 64 + 8] = 'Z';
    cases.push_back({"second bank record of another kind", badRecord});
    auto chunkTooLong = std::vector<uint8_t>(program.begin(), program.begin() + 60);
    chunkTooLong[11] = 'h';
    chunkTooLong[10] = 'C';
    chunkTooLong[9] = 'P';
    chunkTooLong[8] = 'F';
    PutBE(chunkTooLong, 56, 0xFFFFFFF0);
    cases.push_back({"chunk size beyond the data", chunkTooLong});
    auto negativePrograms = bank;
    PutBE(negativePrograms, 24, 0x80000000);
    cases.push_back({"negative program count", negativePrograms});
    auto unknownKind = program;
    unknownKind[8] = 'Q';
    cases.push_back({"unknown kind", unknownKind});

    m_plugin->GetProcessor()->SetParamValue(0, 0.8125);
    m_plugin->GetProcessor()->SetParamValue(1, 0.1875);
    for (const auto& c : cases) {
        WriteFile(m_folder / "bad.fxb", c.data);
        EXPECT_FALSE(m_plugin->GetPresetLoader()->LoadFile((m_folder / "bad.fxb").c_str())) << c.what;
        EXPECT_EQ(Param(0), 0.8125) << c.what;
        EXPECT_EQ(Param(1), 0.1875) << c.what;
    }
    EXPECT_FALSE(m_plugin->GetPresetLoader()->LoadFile((m_folder / "missing.fxp").c_str()));
    EXPECT_FALSE(m_plugin->GetPresetSaver()->SaveFile((m_folder / "no/such/folder/x.fxp").c_str()));
}
