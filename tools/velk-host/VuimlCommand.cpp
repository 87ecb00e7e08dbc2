// velk-host vuiml: reads a VUIML file the way a skin load does and prints the
// skin as its element handlers get it (includes, variables, aliases,
// templates and repeats expanded), then the load report.
#include "CommandLine.h"
#include "Commands.h"

#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/parser/LoadReport.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/CMemMessageLog.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;

namespace {

// Keeps the messages for the report and tells, on standard error, where in
// which file each error and warning arose.
class CLocatingLog : public Velk::CoreUtilities::CMemMessageLog
{
public:
    void SetParser(const AE::CSkinParser* parser) { m_parser = parser; }
    void Log(int type, const char* text, int level) override
    {
        CMemMessageLog::Log(type, text, level);
        if (type > 1 || !m_parser)
            return;
        const char* file = m_parser->GetCurrentFilePath();
        // One line per message, whatever the skin put in it.
        std::fprintf(stderr, "%s:%d: %s: %s\n", *file ? Velk::System::PrintablePath(file).c_str() : "<text>",
                     m_parser->GetCurrentLineNumber(), type == 0 ? "error" : "warning",
                     Velk::System::PrintablePath(text ? text : "").c_str());
    }

private:
    const AE::CSkinParser* m_parser = nullptr;
};

struct SVuimlOptions
{
    std::string file;
    std::string root;
    std::vector<std::string> variables;
    std::string report;
};

int RunVuiml(const SVuimlOptions& options)
{
    CLocatingLog log;
    AE::CSkinParserToXmlString parser(&log);
    // Nothing is registered here: every element would be reported as unknown.
    parser.ReportUnknownTags = false;
    log.SetParser(&parser);
    parser.SetRootElement(options.root.c_str());
    for (const std::string& assignment : options.variables) {
        const size_t equals = assignment.find('=');
        parser.SetVariable(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str());
    }
    bool parsed;
    std::string path;
    if (options.file == "-") {
        const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        parser.SetSkinDirectory(VelkHost::AbsolutePath(".").c_str());
        parsed = parser.ParseString(text.c_str());
    } else {
        path = VelkHost::AbsolutePath(options.file);
        parsed = parser.ParseFile(path.c_str());
    }
    std::fputs(parser.GetXmlText(), stdout);

    const bool failed = !parsed || log.CountMessages(0) > 0;
    // The file report first: the box report adds "Skin loading successful" too.
    if (!options.report.empty()) {
        // Written beside its target and renamed over it when complete.
        const std::string target = VelkHost::ResolveOutputPath(options.report);
        const std::string partial = target + ".part";
        const bool written =
            AE::WriteLoadReportToFile(log, partial.c_str(), true, true, path.empty() ? nullptr : path.c_str()) &&
            std::rename(partial.c_str(), target.c_str()) == 0;
        if (!written) {
            std::remove(partial.c_str());
            throw VelkHost::CFailure("cannot write the report to '" + options.report + "'");
        }
    }
    const AE::SLoadReport report = AE::BuildLoadReport(log, true, true, path.empty() ? nullptr : path.c_str());
    if (report.kind >= 0)
        std::printf("\n%s\n%s\n", report.caption.c_str(), report.text.c_str());
    return failed ? VelkHost::kExitFailure : VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterVuimlCommand(CLI::App& tool)
{
    auto options = std::make_shared<SVuimlOptions>();
    CCommand& command = AddCommand(
        tool, "vuiml",
        "Read a VUIML skin or model file as a skin load does and print it as its element handlers get it "
        "(includes, variables, aliases, templates and repeats expanded), then the load report. Errors and "
        "warnings also go to standard error with their file and line. Exit 1 when the load reports an error.");
    command.add_option("file", options->file, "the VUIML file, or - for standard input (relative paths then "
                                              "resolve against the current folder)")
        ->required()
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_option("--root", options->root, "the required root element, such as SKIN or MODEL")->type_name("NAME");
    command.add_option("--set", options->variables, "a variable set before the file is read")
        ->type_name("NAME=VALUE")
        ->check(Assignment("NAME=VALUE", "name"));
    command.add_option("--report", options->report, "also write the load report to this file")
        ->type_name("FILE")
        ->check(WritableOutput());
    command.SetRun([options] { return RunVuiml(*options); });
}

} // namespace VelkHost
