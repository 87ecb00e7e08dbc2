#pragma once

// Each command of velk-host lives in its own file and is listed in main.cpp.
// A command gets the arguments that follow its name and returns the process
// exit code.
namespace VelkHost {

using CommandFunction = int (*)(int argc, char** argv);

struct SCommand
{
    const char* name;
    const char* summary;
    CommandFunction run;
};

int RunInfo(int argc, char** argv);
int RunGain(int argc, char** argv);
int RunChain(int argc, char** argv);

} // namespace VelkHost
