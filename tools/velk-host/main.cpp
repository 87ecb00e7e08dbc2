// velk-host: a command-line stand-in for the host that loads the module.
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// New commands: one file with the function, one line here.
const VelkHost::SCommand kCommands[] = {
    {"info", "list the classes the module registered (class id, interface id)", VelkHost::RunInfo},
    {"gain", "run a stereo gain, level and peak meter over audio, write a float WAV", VelkHost::RunGain},
    {"chain", "run audio through the product-shaped chain behind its bypass manager, write a float WAV",
     VelkHost::RunChain},
};

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage: velk-host <command> [arguments]\ncommands:\n");
    for (const auto& command : kCommands)
        std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
}

} // namespace

int main(int argc, char** argv)
{
    const char* name = argc >= 2 ? argv[1] : "info";
    if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const auto& command : kCommands) {
        if (std::strcmp(name, command.name) == 0) {
            try {
                return command.run(argc > 2 ? argc - 2 : 0, argv + (argc > 2 ? 2 : argc));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "velk-host %s: %s\n", name, e.what());
            } catch (...) {
                std::fprintf(stderr, "velk-host %s: unexpected failure\n", name);
            }
            return 1;
        }
    }
    std::fprintf(stderr, "velk-host: unknown command '%s'\n", name);
    PrintUsage(stderr);
    return 2;
}
