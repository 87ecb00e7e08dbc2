#pragma once

// The command layer of velk-host. Each command is a subcommand of the tool,
// added by one Register...Command function in its own file and listed in
// main.cpp; what commands share (argument checks, exit codes) lives here.

#include <CLI/CLI.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VelkHost {

enum EExitCode : int
{
    kExitSuccess = 0,
    kExitFailure = 1, // the command ran and failed: unreadable content, a write error, an empty input
    kExitUsage = 2,   // the arguments are wrong; nothing was written
};

// A wrong argument that only shows once the input is open (a bypass time past
// its end, an output that is the input file).
class CUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A failure while running.
class CFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A subcommand of the tool with what it does once its arguments are parsed.
class CCommand : public CLI::App
{
public:
    CCommand(CLI::App& tool, std::string name, std::string description);

    // `run` returns the exit code; it may throw CUsageError or CFailure.
    void SetRun(std::function<int()> run) { m_run = std::move(run); }
    int Run() const { return m_run ? m_run() : kExitSuccess; }

    // One short line for the list of commands (its help has the whole
    // description); without it the description's first sentence.
    void SetSummary(std::string summary) { m_summary = std::move(summary); }
    const std::string& GetSummary() const { return m_summary; }

private:
    std::function<int()> m_run;
    std::string m_summary;
};

// Adds a command to the tool (it inherits the tool's help flag and footer).
CCommand& AddCommand(CLI::App& tool, const std::string& name, const std::string& description);

// Parses a whole number text in the "C" conventions: an optional sign,
// digits, a decimal point, an exponent. False with the reason otherwise
// (trailing text such as a unit, a decimal comma, hex, inf or nan).
bool ParseNumber(const std::string& text, double& value, std::string& why);

// A finite number from `low` to `high` (either may be infinite: no bound).
CLI::Validator NumberIn(double low, double high, const std::string& unit);

// Adds a number argument (a positional when `name` has no leading '-')
// checked by NumberIn.
CLI::Option* AddNumber(CLI::App& command, const std::string& name, double& value, const std::string& description,
                       double low, double high, const std::string& unit);

// Whether standard input was closed by the caller (held by /dev/null opened
// for writing, so that nothing velk-host opens takes its number).
bool StandardInputIsClosed();

// An existing file that can be read, or "-" for standard input.
CLI::Validator ReadableInput();

// A file that can be created or replaced (its folder exists and takes new
// files; an existing one is a writable regular file), or "-" for standard output.
CLI::Validator WritableOutput();

// An ID=VALUE text: `form` names it ("ID=VALUE"), `key` what stands before
// the '=' ("identifier").
CLI::Validator Assignment(const std::string& form, const std::string& key);

// `path` against the current folder unless it is absolute.
std::string AbsolutePath(const std::string& path);

// Prints a load's or a run's messages (0: error, 1: warning, else a note),
// one line each whatever the content put in them: control characters are
// escaped as the report file and vuiml escape them.
void PrintMessages(const std::vector<std::pair<int, std::string>>& messages);

// The file that writing `path` replaces: an existing symbolic link is
// followed, so the link stays and its target gets the new content.
std::string ResolveOutputPath(const std::string& path);

// Throws CUsageError when the output would overwrite the input (the same file
// by device and inode, through any name, link or redirection).
void CheckOutputIsNotInput(const std::string& input, const std::string& output);

// The help formatter of every command: texts wrapped to the terminal's width
// (80 columns when standard output is no terminal, or COLUMNS when set), the
// descriptions of options and commands indented under their column.
std::shared_ptr<CLI::Formatter> MakeWrappingFormatter();

// `text` wrapped at word boundaries to `width` columns; lines after the first
// (and after each newline in it) start with `indent` spaces.
std::string WrapText(const std::string& text, size_t width, size_t indent, size_t firstColumn = 0);

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

} // namespace VelkHost
