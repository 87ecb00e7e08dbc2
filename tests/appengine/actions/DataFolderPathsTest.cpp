// Folders beside the module and under the user's data and documents folders.
#include "appengine/actions/DataFolderPaths.h"
#include "core/shell/CModulePath.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Velk::AppEngine;

namespace {

std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return text ? std::string(text) : std::string("<null>");
}

std::string ModuleName()
{
    Velk::System::CModulePath module;
    module.FromAddress(nullptr);
    return std::filesystem::path(module.GetPath()).stem().string();
}

void Marker() {}

} // namespace

TEST(DataFolderPathsTest, ModuleDataFolderSitsBesideTheModuleItWasPointedAt)
{
    char* out = nullptr;
    ASSERT_TRUE(CreateModuleDataFolderPath(out));
    Velk::System::CModulePath framework;
    framework.FromAddress(nullptr);
    const std::filesystem::path module(framework.GetPath());
    EXPECT_EQ(Take(out), (module.parent_path() / (module.stem().string() + " data")).string());

    // The plug-in core's override: here the test program.
    SetDataFolderModuleAddress(reinterpret_cast<const void*>(&Marker));
    ASSERT_TRUE(CreateModuleDataFolderPath(out));
    SetDataFolderModuleAddress(nullptr);
    Velk::System::CModulePath program;
    program.FromAddress(reinterpret_cast<const void*>(&Marker));
    const std::filesystem::path exe(program.GetPath());
    EXPECT_EQ(Take(out), (exe.parent_path() / (exe.stem().string() + " data")).string());
}

TEST(DataFolderPathsTest, UserFoldersJoinWithoutDoubledSeparatorsAndStayInside)
{
    VelkTest::CTemporaryFolder temp;
    const std::string data = temp / "data";
    const std::string docs = temp / "docs";
    TestSupport::CScopedEnv dataEnv("XDG_DATA_HOME", data);
    TestSupport::CScopedEnv docsEnv("XDG_DOCUMENTS_DIR", docs);
    const std::string name = ModuleName();

    char* out = nullptr;
    EXPECT_TRUE(CreateUserAppDataFolderPath("", out, false));
    EXPECT_EQ(Take(out), data + "/" + name);
    EXPECT_TRUE(CreateUserAppDataFolderPath("Maker/", out, false));
    EXPECT_EQ(Take(out), data + "/Maker/" + name);
    EXPECT_FALSE(std::filesystem::exists(data + "/Maker"));

    // Made level by level; the second call finds them there.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(CreateUserDocumentsFolderPath("Maker", out, true));
        EXPECT_EQ(Take(out), docs + "/Maker/" + name);
        EXPECT_TRUE(std::filesystem::is_directory(docs + "/Maker/" + name));
    }
    EXPECT_TRUE(CreateUserDocumentsSubfolderPath("", "Presets", out, true));
    EXPECT_EQ(Take(out), docs + "/Presets");
    EXPECT_TRUE(std::filesystem::is_directory(docs + "/Presets"));

    // Outside names never lead out of the user folders.
    const char* escapes[] = {"..", "../x", "a/../../x", "/tmp/x"};
    for (const char* sub : escapes) {
        EXPECT_FALSE(CreateUserAppDataFolderPath(sub, out, true)) << sub;
        EXPECT_EQ(out, nullptr) << sub;
        EXPECT_FALSE(CreateUserDocumentsSubfolderPath("", sub, out, true)) << sub;
        EXPECT_EQ(out, nullptr) << sub;
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "x"));

    // A level that cannot be made is reported; the path still comes out.
    std::filesystem::create_directories(data);
    { std::ofstream blocker(data + "/Blocked"); }
    EXPECT_FALSE(CreateUserAppDataFolderPath("Blocked", out, true));
    EXPECT_EQ(Take(out), data + "/Blocked/" + name);
}
