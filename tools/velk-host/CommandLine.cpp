#include "CommandLine.h"

#include "core/files/ConfinedFiles.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VelkHost {

namespace {

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string FormatNumber(double value, bool sign)
{
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+g" : "%g", value);
    return text;
}

std::string DescribeRange(double low, double high, const std::string& unit)
{
    const bool sign = low < 0.0;
    const std::string suffix = unit.empty() ? "" : " " + unit;
    if (std::isinf(high))
        return FormatNumber(low, sign) + suffix + " or more";
    if (std::isinf(low))
        return FormatNumber(high, sign) + suffix + " or less";
    return FormatNumber(low, sign) + " to " + FormatNumber(high, sign) + suffix;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The width help is wrapped to.
size_t HelpWidth()
{
    winsize size = {};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 40)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const long given = std::strtol(columns, nullptr, 10);
        if (given >= 40 && given <= 1000)
            return size_t(given);
    }
    return 80;
}

std::string FirstSentence(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n')
            return text.substr(0, at);
        if (text[at] == '.' && (at + 1 == text.size() || text[at + 1] == ' ' || text[at + 1] == '\n'))
            return text.substr(0, at) + ".";
    }
    return text;
}

class CWrappingFormatter : public CLI::Formatter
{
public:
    CWrappingFormatter() : m_width(HelpWidth())
    {
        column_width(kNameColumn);
    }

    // "help" without a command lists every command expanded: two more spaces
    // of indent, which the width leaves room for.
    std::string make_option(const CLI::Option* option, bool positional) const override
    {
        return Entry(make_option_name(option, positional) + make_option_opts(option), make_option_desc(option));
    }
    // A command in the list: one short line (its help has the rest).
    std::string make_subcommand(const CLI::App* command) const override
    {
        const auto* ours = dynamic_cast<const CCommand*>(command);
        return Entry(command->get_display_name(true), ours && !ours->GetSummary().empty()
                                                          ? ours->GetSummary()
                                                          : FirstSentence(command->get_description()));
    }
    // How to call it first, then what it does.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        if (mode == CLI::AppFormatMode::Sub)
            return make_expanded(app);
        std::string out = make_usage(app, std::move(name));
        const std::string description = make_description(app);
        if (!description.empty())
            out += "\n" + description;
        return out + make_positionals(app) + make_groups(app, mode) + make_subcommands(app, mode) + "\n" +
               make_footer(app);
    }
    std::string make_description(const CLI::App* app) const override
    {
        const std::string text = app->get_description();
        return text.empty() ? std::string() : WrapText(text, Width(), 0) + "\n";
    }
    std::string make_footer(const CLI::App* app) const override
    {
        const std::string text = app->get_footer();
        return text.empty() ? std::string() : WrapText(text, Width(), 0) + "\n";
    }

private:
    static constexpr size_t kNameColumn = 30;

    size_t Width() const { return m_width - 2; }

    std::string Entry(const std::string& name, const std::string& description) const
    {
        std::string out = "  " + name;
        if (description.empty())
            return out + "\n";
        if (out.size() + 1 > kNameColumn)
            out += "\n" + std::string(kNameColumn, ' ');
        else
            out += std::string(kNameColumn - out.size(), ' ');
        return out + WrapText(description, Width(), kNameColumn, kNameColumn) + "\n";
    }

    size_t m_width;
};

} // namespace

std::string WrapText(const std::string& text, size_t width, size_t indent, size_t firstColumn)
{
    width = std::max(width, indent + 20);
    std::string out;
    size_t column = firstColumn;
    bool lineHasWord = false;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineHasWord = false;
            ++at;
            continue;
        }
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n')
            ++end;
        const size_t length = end - at;
        if (lineHasWord && column + 1 + length > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineHasWord = false;
        }
        if (lineHasWord) {
            out += ' ';
            ++column;
        }
        out.append(text, at, length);
        column += length;
        lineHasWord = true;
        at = end;
    }
    return out;
}

std::shared_ptr<CLI::Formatter> MakeWrappingFormatter()
{
    return std::make_shared<CWrappingFormatter>();
}

CCommand::CCommand(CLI::App& tool, std::string name, std::string description)
    : CLI::App(std::move(description), std::move(name), &tool)
{
    group("Commands");
}

CCommand& AddCommand(CLI::App& tool, const std::string& name, const std::string& description)
{
    auto command = std::make_shared<CCommand>(tool, name, description);
    tool.add_subcommand(command);
    return *command;
}

bool ParseNumber(const std::string& text, double& value, std::string& why)
{
    const char* first = text.data();
    const char* const last = first + text.size();
    // from_chars takes no '+'; one is allowed before the digits.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-' && first[1] != '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        why = Quoted(text) + " is out of range";
        return false;
    }
    if (error != std::errc() || end == first) {
        why = Quoted(text) + " is not a number";
        return false;
    }
    if (end != last) {
        const std::string rest(end, last);
        why = Quoted(text) + " is not a number: " + Quoted(rest) + " follows " + Quoted(std::string(first, end));
        if (*end == ',')
            why += " (the decimal mark is '.')";
        return false;
    }
    if (!std::isfinite(value)) {
        why = Quoted(text) + " is not a finite number";
        return false;
    }
    return true;
}

CLI::Validator NumberIn(double low, double high, const std::string& unit)
{
    const std::string range = DescribeRange(low, high, unit);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            double value = 0.0;
            std::string why;
            if (!ParseNumber(text, value, why))
                return why;
            if (value < low)
                return Quoted(text) + (std::isinf(high) ? " is below " + range.substr(0, range.rfind(" or more"))
                                                        : " is outside " + range);
            if (value > high)
                return Quoted(text) + (std::isinf(low) ? " is above " + range.substr(0, range.rfind(" or less"))
                                                       : " is outside " + range);
            return std::string();
        },
        range);
}

CLI::Option* AddNumber(CLI::App& command, const std::string& name, double& value, const std::string& description,
                       double low, double high, const std::string& unit)
{
    return command.add_option(name, value, description)->type_name("NUMBER")->check(NumberIn(low, high, unit));
}

bool StandardInputIsClosed()
{
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    return flags < 0 || (flags & O_ACCMODE) == O_WRONLY;
}

CLI::Validator ReadableInput()
{
    return CLI::Validator(
        [](std::string& path) -> std::string {
            if (path == "-") {
                if (StandardInputIsClosed())
                    return "standard input is closed: redirect a file or a program into it";
                return isatty(STDIN_FILENO) ? "standard input is a terminal: redirect a file or a program into it"
                                            : std::string();
            }
            if (path.empty())
                return "the file name is empty";
            struct stat st;
            if (stat(path.c_str(), &st) != 0)
                return errno == ENOENT ? Quoted(path) + " does not exist" : Quoted(path) + ": " + std::strerror(errno);
            if (S_ISDIR(st.st_mode))
                return Quoted(path) + " is a folder";
            if (access(path.c_str(), R_OK) != 0)
                return Quoted(path) + " cannot be read: " + std::strerror(errno);
            return std::string();
        },
        std::string());
}

CLI::Validator Assignment(const std::string& form, const std::string& key)
{
    return CLI::Validator(
        [form, key](std::string& text) -> std::string {
            const size_t equals = text.find('=');
            if (equals == std::string::npos)
                return Quoted(text) + " is not " + form;
            if (equals == 0)
                return Quoted(text) + " has no " + key + " before '='";
            return std::string();
        },
        std::string());
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

void PrintMessages(const std::vector<std::pair<int, std::string>>& messages)
{
    for (const auto& [type, text] : messages)
        std::printf("%s%s\n", type == 0 ? "error: " : type == 1 ? "warning: " : "",
                    Velk::System::PrintablePath(text).c_str());
}

std::string ResolveOutputPath(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    // A dangling link is replaced like a file.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

CLI::Validator WritableOutput()
{
    return CLI::Validator(
        [](std::string& path) -> std::string {
            if (path == "-")
                return isatty(STDOUT_FILENO) ? "standard output is a terminal: redirect it to a file or a program"
                                             : std::string();
            if (path.empty())
                return "the file name is empty";
            const std::string target = ResolveOutputPath(path);
            struct stat st;
            if (stat(target.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode))
                    return Quoted(path) + " is a folder";
                if (!S_ISREG(st.st_mode))
                    return Quoted(path) + " is not a regular file (give - to write to standard output)";
                if (access(target.c_str(), W_OK) != 0)
                    return Quoted(path) + " cannot be replaced: " + std::strerror(errno);
            } else if (errno != ENOENT) {
                return Quoted(path) + ": " + std::strerror(errno);
            }
            // The result is written beside the target first, then renamed over it.
            const std::string folder = FolderOf(target);
            if (stat(folder.c_str(), &st) != 0)
                return errno == ENOENT ? "the folder " + Quoted(folder) + " does not exist"
                                       : Quoted(folder) + ": " + std::strerror(errno);
            if (!S_ISDIR(st.st_mode))
                return Quoted(folder) + " is not a folder";
            if (access(folder.c_str(), W_OK | X_OK) != 0)
                return "cannot create files in " + Quoted(folder) + ": " + std::strerror(errno);
            return std::string();
        },
        std::string());
}

void CheckOutputIsNotInput(const std::string& input, const std::string& output)
{
    if (input.empty() || output.empty())
        return;
    struct stat in, out;
    const bool haveIn = input == "-" ? fstat(STDIN_FILENO, &in) == 0 : stat(input.c_str(), &in) == 0;
    const bool haveOut = output == "-" ? fstat(STDOUT_FILENO, &out) == 0 : stat(output.c_str(), &out) == 0;
    // Only regular files: a terminal or pipe on both ends is not one file.
    if (haveIn && haveOut && S_ISREG(in.st_mode) && S_ISREG(out.st_mode) && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino) {
        const std::string name = output == "-" ? std::string("standard output") : Quoted(output);
        throw CUsageError("output: " + name + " is the input file " + (input == "-" ? "(standard input)" : Quoted(input)) +
                          "; write the result to another file");
    }
}

} // namespace VelkHost
