// Libraries that only some work needs are opened with that work, not when the
// library loads: Mesa and GLU with the first OpenGL call, cairo and the font and
// picture libraries under it with the first drawing call, xcb and XKB with the
// first X connection, the XML module (and
// Xerces with it) with the first skin read, the script library (and AngelScript
// with it) with the first script engine asked for, libxml2 with the first document too
// deep for tinyxml2, libsndfile and libsmf with velk-host's first audio or MIDI
// file. Their use is tested where that work is.
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using VelkTest::LoadedLibraries;

TEST(DeferredLibrariesTest, StartingTheToolLoadsNoneOfThem)
{
    const std::string loaded = LoadedLibraries({"--help"});
    ASSERT_NE(std::string::npos, loaded.find("libvelk.so")) << "LD_DEBUG gave no list of files";
    for (const char* library : {"libOSMesa", "libGLU", "libvelk-xml", "libxerces-c", "libcurl", "libxml2",
                                "libicuuc", "libsndfile", "libsmf", "libglib-2.0", "libvelk-http", "libssl",
                                "libcrypto", "libcairo", "libpixman", "libfontconfig", "libfreetype", "libpng16",
                                "libxcb", "libxkbcommon", "libvelk-script", "libangelscript"})
        EXPECT_EQ(std::string::npos, loaded.find(library)) << library << " was loaded";
}

// The suites reach the libraries they call themselves the same way: a test
// process loads them only when one of its tests uses them.
TEST(DeferredLibrariesTest, StartingATestProcessLoadsNoneOfThem)
{
    const std::string loaded = LoadedLibraries({"--gtest_list_tests"}, std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_NE(std::string::npos, loaded.find("libvelk.so")) << "LD_DEBUG gave no list of files";
    for (const char* library : {"libOSMesa", "libLLVM", "libGLU", "libcairo", "libpixman", "libfontconfig",
                                "libfreetype", "libpng16", "libxcb", "libxkbcommon"})
        EXPECT_EQ(std::string::npos, loaded.find(library)) << library << " was loaded";
}

// A library of a group that cannot be opened (here a truncated libcairo found
// first on the library path) is named when its first function is called, and the
// command ends there rather than crashing somewhere later or writing a picture.
TEST(DeferredLibrariesTest, ADrawingLibraryThatCannotBeOpenedIsNamed)
{
    const auto folder = std::filesystem::temp_directory_path() / "velk-gui-tests" / "DeferredLibrariesTest";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libcairo.so.2").put('\x7f');
    const auto picture = folder / "controls.png";
    VelkTest::SChildResult result;
    {
        TestSupport::CScopedEnv path("LD_LIBRARY_PATH", folder.string());
        result = VelkTest::RunChild({VelkTest::HostPath(), "controls", picture.string()});
    }
    EXPECT_EQ(SIGABRT, result.signal) << result.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, result.err.find("Drawing (cairo) is not available: " +
                                                 (folder / "libcairo.so.2").string()))
        << result.err.substr(0, 2000);
    EXPECT_FALSE(std::filesystem::exists(picture));
    std::filesystem::remove_all(folder);
}

} // namespace
