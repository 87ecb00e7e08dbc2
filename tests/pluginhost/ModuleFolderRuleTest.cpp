// Which module paths load by themselves, how the plug-in folders are walked,
// and the file check before the loader maps a module.
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Velk::Audio;
using VSTHost::CVSTPluginPropertyValue;
using VST3Host::CVST3PluginPropertyValue;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kEffectId = 0x566b4731;
constexpr const char* kVST3EffectId = "56454C4B5445535447414E3150524F43";

std::string Save(const Velk::Serialization::ISerialize& value)
{
    Velk::Serialization::CXmlDataObject xml("Root");
    EXPECT_TRUE(value.SerializeTo(xml));
    char* text = nullptr;
    EXPECT_TRUE(xml.ToString(&text));
    std::string out = text ? text : "";
    delete[] text;
    return out;
}

template <class TValue>
std::unique_ptr<TValue> Restore(const std::string& text)
{
    Velk::Serialization::CXmlDataObject xml("Root");
    EXPECT_TRUE(xml.Parse(text.c_str(), text.size()));
    auto value = std::make_unique<TValue>();
    value->DeSerializeFrom(xml);
    return value;
}

// A copy of a value, as the model makes one.
template <class TValue>
std::unique_ptr<TValue> CloneOf(const TValue& value)
{
    return std::unique_ptr<TValue>(dynamic_cast<TValue*>(value.Clone()));
}

// Every way an option change or a copy loads the held path again.
template <class TValue>
void ExpectEveryReloadRefuses(TValue& value, const char* what)
{
    value.SetOversampling(2.0, 1);
    EXPECT_EQ(value.GetPlugin(), nullptr) << what << ": oversampling change";
    value.SetAutoScaleEditor(!value.GetAutoScaleEditor());
    EXPECT_EQ(value.GetPlugin(), nullptr) << what << ": editor scaling change";
    auto copy = CloneOf(value);
    ASSERT_TRUE(copy);
    copy->Reload();
    EXPECT_EQ(copy->GetPlugin(), nullptr) << what << ": a copy";
    copy->SetOversampling(1.0, 1);
    EXPECT_EQ(copy->GetPlugin(), nullptr) << what << ": a copy's option change";
    EXPECT_TRUE(value.HasSavedState()) << what << ": the state is kept";
}

class ModuleFolderRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "vst");
        fs::create_directories(m_folder / "vst3");
        fs::create_directories(m_folder / "elsewhere");
        fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "elsewhere/VelkTestEffect.so");
        fs::copy(VelkTest::TestVST3Path("VelkTestVST3Effect"), m_folder / "elsewhere/VelkTestVST3Effect.vst3",
                 fs::copy_options::recursive);
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_vst {PluginHost::kVSTPathVariable, m_folder / "vst"};
    VelkTest::CScopedEnv m_vst3 {PluginHost::kVST3PathVariable, m_folder / "vst3"};
};

} // namespace

TEST_F(ModuleFolderRule, AStoredPathOutsideTheFoldersNeverLoadsThroughReloadsOrCopies)
{
    // VST2: the user's choice is saved, then restored into a new value.
    CVSTPluginPropertyValue chosen;
    ASSERT_TRUE(chosen.Load((m_folder / "elsewhere/VelkTestEffect.so").c_str(), kEffectId));
    EXPECT_TRUE(chosen.IsUserChoice());
    const std::string saved2 = Save(chosen);
    auto restored2 = Restore<CVSTPluginPropertyValue>(saved2);
    ASSERT_EQ(restored2->GetPlugin(), nullptr);
    ExpectEveryReloadRefuses(*restored2, "VST2");

    // A stream that changes only the processing options restarts the plug-in.
    std::string oversampled = saved2;
    const size_t ratio = oversampled.find("oversamplingRatio=\"") + 19;
    ASSERT_GT(ratio, 19u) << saved2;
    oversampled.replace(ratio, oversampled.find('"', ratio) - ratio, "2");
    Velk::Serialization::CXmlDataObject xml("Root");
    ASSERT_TRUE(xml.Parse(oversampled.c_str(), oversampled.size()));
    restored2->InitAudio({48000.0, 256, 2, 2, 0, 0});
    restored2->DeSerializeFrom(xml);
    EXPECT_EQ(restored2->GetPlugin(), nullptr) << "VST2: options from a stream";

    // The user's own choice goes on loading through the same changes, copies included.
    chosen.SetOversampling(2.0, 1);
    EXPECT_NE(chosen.GetPlugin(), nullptr);
    auto copy = CloneOf(chosen);
    copy->SetOversampling(1.0, 1);
    EXPECT_NE(copy->GetPlugin(), nullptr);
    ASSERT_TRUE(restored2->Load((m_folder / "elsewhere/VelkTestEffect.so").c_str(), kEffectId));
    restored2->SetOversampling(1.0, 1);
    EXPECT_NE(restored2->GetPlugin(), nullptr) << "loaded by the user: reloads";

    // VST3 the same way.
    VST3Host::CVST3ClassId id;
    ASSERT_TRUE(VST3Host::CVST3ClassId::FromString(kVST3EffectId, id));
    CVST3PluginPropertyValue chosen3;
    ASSERT_TRUE(chosen3.Load((m_folder / "elsewhere/VelkTestVST3Effect.vst3").c_str(), id));
    auto restored3 = Restore<CVST3PluginPropertyValue>(Save(chosen3));
    ASSERT_EQ(restored3->GetPlugin(), nullptr);
    EXPECT_EQ(restored3->GetPath(), m_folder / "elsewhere/VelkTestVST3Effect.vst3");
    ExpectEveryReloadRefuses(*restored3, "VST3");
    chosen3.SetAutoScaleEditor(true);
    EXPECT_NE(chosen3.GetPlugin(), nullptr);
}

TEST_F(ModuleFolderRule, RelativePathsAreInsideNothingAndLoadOnlyFromAFolder)
{
    // A module in the working folder, named by a relative stored path.
    struct CWorkingFolder
    {
        explicit CWorkingFolder(const fs::path& to) : previous(fs::current_path()) { fs::current_path(to); }
        ~CWorkingFolder() { fs::current_path(previous); }
        fs::path previous;
    } cwd(m_folder / "elsewhere");
    EXPECT_FALSE(PluginHost::IsInsideFolders("VelkTestEffect.so", {m_folder / "elsewhere"}));
    EXPECT_TRUE(PluginHost::IsInsideFolders((m_folder / "elsewhere/VelkTestEffect.so").c_str(), {m_folder / "elsewhere"}));

    CVSTPluginPropertyValue chosen;
    ASSERT_TRUE(chosen.Load("VelkTestEffect.so", kEffectId)) << "a user's relative path is the working folder's";
    EXPECT_EQ(chosen.GetPath(), m_folder / "elsewhere/VelkTestEffect.so") << "kept absolute";
    std::string saved = Save(chosen);
    const std::string absolute = "path=\"" + (m_folder / "elsewhere/VelkTestEffect") + "\"";
    ASSERT_NE(saved.find(absolute), std::string::npos) << saved;
    saved.replace(saved.find(absolute), absolute.size(), "path=\"VelkTestEffect\"");
    auto restored = Restore<CVSTPluginPropertyValue>(saved);
    EXPECT_EQ(restored->GetPlugin(), nullptr) << "a relative stored path does not follow the working folder";
    restored->Reload();
    EXPECT_EQ(restored->GetPlugin(), nullptr);

    // Relative VST_PATH entries are fixed against the working folder when first read.
    VelkTest::CScopedEnv relative(PluginHost::kVSTPathVariable, "rel-plugins-a:/abs");
    const std::vector<std::string> first = PluginHost::GetDefaultVSTFolders();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], m_folder / "elsewhere/rel-plugins-a");
    fs::current_path(m_folder.Path());
    EXPECT_EQ(PluginHost::GetDefaultVSTFolders(), first);
}

TEST_F(ModuleFolderRule, LinkedFoldersAreWalkedOnceAndCountAsInside)
{
    // vst/maker -> ../elsewhere (outside), vst/loop -> .. (a loop), vst/self -> . (another).
    fs::create_directory_symlink("../elsewhere", m_folder / "vst/maker");
    fs::create_directory_symlink("..", m_folder / "vst/loop");
    fs::create_directory_symlink(".", m_folder / "vst/self");
    std::vector<std::string> seen;
    PluginHost::WalkFolders({m_folder / "vst"}, [&](const std::string& folder, const std::string& name, bool) {
        if (name == "VelkTestEffect.so")
            seen.push_back(folder + "/" + name);
        return PluginHost::EWalk::Enter;
    });
    EXPECT_EQ(seen.size(), 1u) << "each folder once, whatever links lead to it";
    EXPECT_EQ(PluginHost::FindInFolders({m_folder / "vst"}, "VelkTestEffect.so"),
              m_folder / "vst/loop/elsewhere/VelkTestEffect.so");

    // A state naming the module under its old name is relocated through the link and loads.
    CVSTPluginPropertyValue chosen;
    ASSERT_TRUE(chosen.Load((m_folder / "vst/maker/VelkTestEffect.so").c_str(), kEffectId));
    std::string saved = Save(chosen);
    ASSERT_NE(saved.find("path=\"maker/VelkTestEffect\""), std::string::npos) << saved;
    auto restored = Restore<CVSTPluginPropertyValue>(saved);
    ASSERT_NE(restored->GetPlugin(), nullptr) << "inside through the link";
    restored->SetOversampling(2.0, 1);
    EXPECT_NE(restored->GetPlugin(), nullptr);

    CVSTPluginPropertyValue::GetRelocationCache().Clear();
    saved.replace(saved.find("maker/VelkTestEffect"), 20, "gone/VelkTestEffect");
    auto relocated = Restore<CVSTPluginPropertyValue>(saved);
    ASSERT_NE(relocated->GetPlugin(), nullptr);
    EXPECT_TRUE(PluginHost::IsInsideFolders(relocated->GetPath().c_str(), {m_folder / "vst"})) << relocated->GetPath();
}

TEST_F(ModuleFolderRule, DamagedModulesAreRefusedBeforeTheLoaderMapsThem)
{
    const std::string good = VelkTest::TestVSTPath("VelkTestEffect");
    EXPECT_EQ(PluginHost::CheckPluginModuleFile(good.c_str()), "");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);

    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(m_folder / name, std::ios::binary).write(content.data(), std::streamsize(content.size()));
        return m_folder / name;
    };
    // Cut inside the loadable segments (a debug build keeps its debug sections after them).
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    uint64_t segmentsEnd = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            segmentsEnd = std::max<uint64_t>(segmentsEnd, segment.p_offset + segment.p_filesz);
    }
    ASSERT_GT(segmentsEnd, 4096u);
    std::string otherMachine = bytes;
    const uint16_t arm = EM_AARCH64 == EM_X86_64 ? EM_386 : EM_AARCH64;
    std::memcpy(&otherMachine[offsetof(Elf64_Ehdr, e_machine)], &arm, 2);
    std::string thirtyTwo = bytes;
    thirtyTwo[EI_CLASS] = ELFCLASS32;
    std::string farHeaders = bytes;
    const uint64_t far = uint64_t(bytes.size()) + 64;
    std::memcpy(&farHeaders[offsetof(Elf64_Ehdr, e_phoff)], &far, 8);
    struct SCase
    {
        std::string name;
        std::string content;
        const char* reason;
    };
    const SCase cases[] = {
        {"truncated.so", bytes.substr(0, size_t(segmentsEnd) - 4096), "truncated: a segment ends"},
        {"header-only.so", bytes.substr(0, 40), "truncated ELF header"},
        {"text.so", "#!/bin/sh\necho not a module\n", "not an ELF file"},
        {"empty.so", "", "not an ELF file"},
        {"arm.so", otherMachine, "another processor"},
        {"elf32.so", thirtyTwo, "32-bit"},
        {"far-headers.so", farHeaders, "program headers end past the file"},
    };
    for (const SCase& c : cases) {
        const std::string path = write(c.name, c.content);
        EXPECT_NE(PluginHost::CheckPluginModuleFile(path.c_str()).find(c.reason), std::string::npos)
            << c.name << ": " << PluginHost::CheckPluginModuleFile(path.c_str());
        EXPECT_EQ(PluginHost::LoadPluginModule(path.c_str()), nullptr) << c.name;
        EXPECT_NE(PluginHost::GetPluginModuleError().find(c.reason), std::string::npos) << c.name;
        EXPECT_EQ(VSTHost::LoadVSTPlugin(path.c_str(), 0), nullptr) << c.name;
    }
    EXPECT_NE(PluginHost::CheckPluginModuleFile(m_folder.Path().c_str()), "") << "a folder";
    EXPECT_NE(PluginHost::CheckPluginModuleFile((m_folder / "missing.so").c_str()).find("cannot be opened"),
              std::string::npos);
}
