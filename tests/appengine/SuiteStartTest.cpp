// This suite opens the script module (and AngelScript with it) with its first
// skin script and cairo with its first drawing, as the product does: starting
// one of its processes loads neither.
#include "tests/support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(SuiteStartTest, StartingATestProcessLoadsNoScriptModuleNorDrawingLibrary)
{
    const std::string loaded =
        VelkTest::LoadedLibraries({"--gtest_list_tests"}, std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_NE(std::string::npos, loaded.find("libvelk.so")) << "LD_DEBUG gave no list of files";
    for (const char* library : {"libvelk-script", "libangelscript", "libcairo", "libOSMesa", "libvelk-http"})
        EXPECT_EQ(std::string::npos, loaded.find(library)) << library << " was loaded";
}
