// The VST3 bundle a path names, over a table of layouts made of copies of
// the test effect's module.
#include "audio/pluginhost/vst3/VST3Host.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(VST3BundleLookup, TakesTheInnermostFolderThatHoldsItsModuleAndLeavesOtherModulesAlone)
{
    const fs::path effect = VelkTest::TestVST3Path("VelkTestVST3Effect");
    const fs::path source = Velk::Audio::VST3Host::ResolveVST3ModulePath(effect.c_str());
    ASSERT_TRUE(fs::is_regular_file(source)) << source;
    const std::string arch = source.parent_path().filename().string();
    VelkTest::CTempFolder temp;
    const fs::path root = fs::canonical(temp.Path());
    const auto module = [&](const std::string& at) {
        fs::create_directories((root / at).parent_path());
        fs::copy_file(source, root / at);
    };
    module("A.vst3/Contents/" + arch + "/A.so");
    module("A.vst3/Contents/" + arch + "/other.so");
    module("outer.vst3/plain.so");
    module("outer.vst3/Inner.vst3/Contents/" + arch + "/Inner.so");
    module("Outer.vst3/Contents/" + arch + "/Outer.so");
    module("Outer.vst3/Contents/Resources/Nested.vst3/Contents/" + arch + "/Nested.so");
    fs::create_directories(root / ("Empty.vst3/Contents/" + arch));
    fs::create_directories(root / ("A.vst3/Broken.vst3/Contents/" + arch));
    fs::create_directory_symlink(root / "A.vst3", root / "link.vst3");
    fs::create_symlink(root / ("A.vst3/Contents/" + arch + "/A.so"), root / "a-module.so");

    const struct
    {
        std::string given;
        std::string bundle; // relative to the root; empty: the path as given
    } cases[] = {
        {"A.vst3", "A.vst3"},
        {"A.vst3/", "A.vst3"},
        {"A.vst3/Contents", "A.vst3"},
        {"A.vst3/Contents/" + arch + "/A.so", "A.vst3"},
        // A module in a bundle that is not the bundle's own is a module.
        {"A.vst3/Contents/" + arch + "/other.so", ""},
        // A folder named "*.vst3" that is no bundle: its modules are modules.
        {"outer.vst3/plain.so", ""},
        {"outer.vst3/Inner.vst3", "outer.vst3/Inner.vst3"},
        {"outer.vst3/Inner.vst3/Contents/" + arch + "/Inner.so", "outer.vst3/Inner.vst3"},
        // Bundles inside bundles: the innermost.
        {"Outer.vst3/Contents/Resources/Nested.vst3/Contents", "Outer.vst3/Contents/Resources/Nested.vst3"},
        {"Outer.vst3/Contents/Resources/Nested.vst3/Contents/" + arch + "/Nested.so",
         "Outer.vst3/Contents/Resources/Nested.vst3"},
        {"Outer.vst3/Contents/Resources", "Outer.vst3"},
        {"Outer.vst3/Contents/" + arch + "/Outer.so", "Outer.vst3"},
        // A bundle without its module is still the bundle (its load names what is missing).
        {"Empty.vst3/Contents/" + arch, "Empty.vst3"},
        // Inside a real bundle too: never the bundle around it.
        {"A.vst3/Broken.vst3", "A.vst3/Broken.vst3"},
        {"A.vst3/Broken.vst3/Contents/" + arch, "A.vst3/Broken.vst3"},
        // A path to nothing names nothing, inside a bundle or not.
        {"A.vst3/Contents/" + arch + "/gone.so", ""},
        {"A.vst3/Contents/gone", ""},
        // Through links, by the real path.
        {"link.vst3/Contents", "A.vst3"},
        {"a-module.so", "A.vst3"},
        {"missing.vst3/x.so", ""},
    };
    for (const auto& c : cases) {
        const std::string given = (root / c.given).string();
        const std::string expected = c.bundle.empty() ? (root / c.given).string() : (root / c.bundle).string();
        EXPECT_EQ(Velk::Audio::VST3Host::VST3BundleOf(given.c_str()), expected) << c.given;
    }
}

} // namespace
