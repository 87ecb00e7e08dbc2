#pragma once
// The files the dynamic loader opened for a program started with these arguments
// (velk-host unless named), as LD_DEBUG=files lists them.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace VelkTest {

inline std::string LoadedLibraries(const std::vector<std::string>& arguments, std::string program = HostPath())
{
    const char* before = std::getenv("LD_DEBUG");
    const std::string kept = before ? before : "";
    setenv("LD_DEBUG", "files", 1);
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const SChildResult result = RunChild(command);
    if (before)
        setenv("LD_DEBUG", kept.c_str(), 1);
    else
        unsetenv("LD_DEBUG");
    EXPECT_EQ(0, result.exitCode) << result.err.substr(0, 2000);
    return result.err;
}

} // namespace VelkTest
