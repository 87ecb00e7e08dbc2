// velk-host: a command-line stand-in for the host that loads the module.
#include "AudioIO.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Report.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// New commands: one file with its Register function, one line here (its
// summary: the one short line of the list of commands).
const struct
{
    const char* name;
    const char* summary;
    void (*add)(CLI::App&);
} kCommands[] = {
    {"info", "Show the module, its version and classes.", VelkHost::RegisterInfoCommand},
    {"gain", "Run a gain and meters over audio.", VelkHost::RegisterGainCommand},
    {"chain", "Run audio through the product's filter chain.", VelkHost::RegisterChainCommand},
    {"plugins", "List the plug-ins in the plug-in folders.", VelkHost::RegisterPluginsCommand},
    {"plugin", "Run audio through a VST2 or VST3 plug-in.", VelkHost::RegisterPluginCommand},
    {"controls", "Script the native controls, write a PNG.", VelkHost::RegisterControlsCommand},
    {"vuiml", "Print a VUIML file as a skin load expands it.", VelkHost::RegisterVuimlCommand},
    {"model", "Build a MODEL file, set and print its values.", VelkHost::RegisterModelCommand},
    {"skin", "Load a skin, run its actions, write a PNG.", VelkHost::RegisterSkinCommand},
    {"about", "Open the about box with a skin, write a PNG.", VelkHost::RegisterAboutCommand},
    {"gui", "Open the product's window, write a PNG.", VelkHost::RegisterGuiCommand},
};
constexpr const char* kHelpSummary = "Show every command's arguments, or one's.";

const char* const kFooter =
    "Exit codes: 0 done, 1 failed while running (the reason is printed), 2 wrong arguments (nothing was written).";

std::string HelpOf(const CLI::App& app, const std::string& name, CLI::AppFormatMode mode)
{
    return app.get_formatter()->make_help(&app, name, mode);
}

// "velk-host help [command]": every command with its arguments, or one.
void RegisterHelpCommand(CLI::App& tool)
{
    auto topic = std::make_shared<std::string>();
    VelkHost::CCommand& command = VelkHost::AddCommand(tool, "help", "Show every command with its arguments, or one command.");
    std::vector<std::string> names;
    for (const CLI::App* sub : tool.get_subcommands({}))
        names.push_back(sub->get_name());
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name;
    command.add_option("command", *topic, "the command to show: " + listed)
        ->type_name("COMMAND")
        ->check(CLI::IsMember(names).description(""));
    command.SetRun([&tool, topic] {
        if (topic->empty())
            std::fputs(HelpOf(tool, "velk-host", CLI::AppFormatMode::All).c_str(), stdout);
        else
            std::fputs(HelpOf(*tool.get_subcommand(*topic), "velk-host " + *topic, CLI::AppFormatMode::Normal).c_str(),
                       stdout);
        return VelkHost::kExitSuccess;
    });
}

// "velk-host gain" when the error came from within a command.
std::string Prefix(const CLI::App& tool)
{
    const auto parsed = tool.get_subcommands();
    return parsed.empty() ? std::string("velk-host") : "velk-host " + parsed.front()->get_name();
}

int RunCommand(const CLI::App& tool)
{
    const std::string prefix = Prefix(tool);
    try {
        for (const CLI::App* sub : tool.get_subcommands()) {
            const int code = static_cast<const VelkHost::CCommand*>(sub)->Run();
            // Every command's printed text is checked in this one place.
            VelkHost::CheckPrinted();
            return code;
        }
        return VelkHost::kExitUsage;
    } catch (const VelkHost::CUsageError& e) {
        std::fprintf(stderr, "%s: %s\nRun '%s --help' for its arguments.\n", prefix.c_str(), e.what(), prefix.c_str());
        return VelkHost::kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", prefix.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", prefix.c_str());
    }
    return VelkHost::kExitFailure;
}

// A standard stream the caller closed is held by /dev/null opened the other
// way, so that using it still fails with EBADF as a closed one would, and no
// file or pipe velk-host opens takes its number and gets written as it.
void HoldClosedStandardStreams()
{
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            dup2(held, descriptor);
            close(held);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    HoldClosedStandardStreams();
    VelkHost::InstallSignalHandlers();
    CLI::App tool("velk-host runs the Velk module's processing from the command line. Audio files are read "
                  "through libsndfile; - stands for standard input or output (a WAV stream).",
                  "velk-host");
    tool.footer(kFooter);
    // Set before the commands are added: each takes the tool's formatter.
    tool.formatter(VelkHost::MakeWrappingFormatter());
    auto formatter = tool.get_formatter();
    formatter->label("SUBCOMMAND", "COMMAND");
    formatter->label("Positionals", "Arguments");
    tool.require_subcommand(1);
    // A command run builds only its own arguments: adding every command's
    // options cost about a millisecond of each short run. The others are
    // only their entries in the list of commands (name and summary), which
    // the tool's help and the check for an unknown command use; "help", the
    // tool's options and a word that is no command build them all.
    const std::string asked = argc > 1 ? argv[1] : "";
    bool onlyAsked = false;
    for (const auto& entry : kCommands)
        onlyAsked = onlyAsked || asked == entry.name;
    for (const auto& entry : kCommands) {
        if (onlyAsked && asked != entry.name)
            VelkHost::AddCommand(tool, entry.name, std::string()).SetSummary(entry.summary);
        else
            entry.add(tool);
    }
    RegisterHelpCommand(tool);
    for (CLI::App* command : tool.get_subcommands({}))
        if (auto* ours = dynamic_cast<VelkHost::CCommand*>(command)) {
            for (const auto& entry : kCommands)
                if (command->get_name() == entry.name)
                    ours->SetSummary(entry.summary);
            if (command->get_name() == "help")
                ours->SetSummary(kHelpSummary);
        }

    if (argc < 2) {
        std::fprintf(stderr, "velk-host: a command is required\n\n%s",
                     HelpOf(tool, "velk-host", CLI::AppFormatMode::Normal).c_str());
        return VelkHost::kExitUsage;
    }
    const std::string first = argv[1];
    if (first.empty() || first[0] != '-') {
        bool known = false;
        for (const CLI::App* command : tool.get_subcommands({}))
            known = known || command->check_name(first);
        if (!known) {
            std::fprintf(stderr, "velk-host: unknown command '%s'\n\n%s", first.c_str(),
                         HelpOf(tool, "velk-host", CLI::AppFormatMode::Normal).c_str());
            return VelkHost::kExitUsage;
        }
    }
    try {
        tool.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help: the help of the tool or of the command given.
        const int code = tool.exit(e);
        try {
            VelkHost::CheckPrinted();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", Prefix(tool).c_str(), failure.what());
            return VelkHost::kExitFailure;
        }
        return code;
    } catch (const CLI::ParseError& e) {
        const std::string prefix = Prefix(tool);
        std::fprintf(stderr, "%s: %s\nRun '%s --help' for its arguments.\n", prefix.c_str(), e.what(), prefix.c_str());
        return VelkHost::kExitUsage;
    }
    return RunCommand(tool);
}
