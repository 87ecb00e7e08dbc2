// Mesa and GLU are opened when OpenGL is first called, not when the library loads:
// a program that never draws with OpenGL never loads them. Their use is tested by
// the stand-in's OpenGL tests.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The libraries the dynamic loader opened for velk-host with these arguments.
std::string LoadedLibraries(const std::vector<std::string>& arguments)
{
    const char* before = std::getenv("LD_DEBUG");
    const std::string kept = before ? before : "";
    setenv("LD_DEBUG", "files", 1);
    std::vector<std::string> command = {VelkTest::HostPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const VelkTest::SChildResult result = VelkTest::RunChild(command);
    if (before)
        setenv("LD_DEBUG", kept.c_str(), 1);
    else
        unsetenv("LD_DEBUG");
    EXPECT_EQ(0, result.exitCode) << result.err.substr(0, 2000);
    return result.err;
}

TEST(OpenGLLoadingTest, ProgramsThatDrawNoOpenGLNeverLoadIt)
{
    const std::string loaded = LoadedLibraries({"--help"});
    ASSERT_NE(std::string::npos, loaded.find("libvelk.so")) << "LD_DEBUG gave no list of files";
    EXPECT_EQ(std::string::npos, loaded.find("libOSMesa")) << "Mesa was loaded";
    EXPECT_EQ(std::string::npos, loaded.find("libGLU")) << "GLU was loaded";
}

} // namespace
