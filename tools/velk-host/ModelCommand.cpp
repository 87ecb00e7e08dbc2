// velk-host model: builds a MODEL file through the skin model factory, sets
// values, and prints the build log and the values asked for.
#include "CommandLine.h"
#include "Commands.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "core/serialization/CMemMessageLog.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

namespace {

struct SModelOptions
{
    std::string file;
    std::vector<std::string> assignments;
    std::vector<std::string> gets;
};

// Keeps every message in order for the printout.
class CPrintLog : public Velk::CoreUtilities::CMemMessageLog
{
public:
    void Log(int type, const char* text, int level) override
    {
        CMemMessageLog::Log(type, text, level);
        lines.emplace_back(type, text ? text : "");
        errors += type == 0;
    }
    std::vector<std::pair<int, std::string>> lines;
    int errors = 0;
};

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

// The shortest text that reads back as the same double.
std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TakeText(char* text)
{
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

void SetValue(AE::CSkinModel& model, const std::string& assignment)
{
    const size_t equals = assignment.find('=');
    const std::string id = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    const AE::IAppObjectsDictionary& objects = model.GetObjectsDictionary();
    if (IParam* param = AE::FindTypedObject<IParam>(objects, id.c_str(), false)) {
        double number = 0;
        std::string why;
        // A number sets the value, any other text goes through the item texts.
        if (VelkHost::ParseNumber(value, number, why))
            param->SetValue(number);
        else
            param->SetValueFromText(value.c_str());
    } else if (IString* text = AE::FindTypedObject<IString>(objects, id.c_str(), false)) {
        text->SetValue(value.c_str());
    } else {
        AE::FindTypedObject<IParam>(objects, id.c_str(), true);
    }
}

std::string GetValue(AE::CSkinModel& model, const std::string& id)
{
    const AE::IAppObjectsDictionary& objects = model.GetObjectsDictionary();
    if (IConstParam* param = AE::FindTypedObject<IConstParam>(objects, id.c_str(), false))
        return id + " = " + NumberText(param->GetValue()) + " (" + TakeText(param->GetValueAsText()) + ")\n";
    if (IConstString* text = AE::FindTypedObject<IConstString>(objects, id.c_str(), false)) {
        const char* value = text->GetValue();
        return id + " = \"" + (value ? value : "") + "\"\n";
    }
    AE::FindTypedObject<IConstParam>(objects, id.c_str(), true);
    return std::string();
}

int RunModel(const SModelOptions& options)
{
    CPrintLog log;
    AE::CSkinParser parser(&log);
    AE::CSkinModel model(nullptr, nullptr, nullptr, &log);
    std::string values;
    {
        AE::CSkinModelFactory factory(&log, &parser, &model);
        // What the command line names is in use, as if a skin referred to it.
        for (const std::string& assignment : options.assignments)
            model.GetRequiredIdSet().AddIdentifier(assignment.substr(0, assignment.find('=')).c_str());
        for (const std::string& id : options.gets)
            model.GetRequiredIdSet().AddIdentifier(id.c_str());
        const std::string path = AbsolutePath(options.file);
        factory.ParseModelFile(path.c_str(), true);
        for (const std::string& assignment : options.assignments)
            SetValue(model, assignment);
        for (const std::string& id : options.gets)
            values += GetValue(model, id);
    }
    for (const auto& [type, text] : log.lines)
        std::printf("%s%s\n", type == 0 ? "error: " : type == 1 ? "warning: " : "", text.c_str());
    std::fputs(values.c_str(), stdout);
    return log.errors > 0 ? VelkHost::kExitFailure : VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterModelCommand(CLI::App& tool)
{
    auto options = std::make_shared<SModelOptions>();
    CCommand& command = AddCommand(
        tool, "model",
        "Build a MODEL file as the product builds its model (a pre-parse pass that collects the identifiers "
        "in use, then the parse and the build), set values, and print the build log and each value asked for "
        "as \"ID = value (text)\". Exit 1 when the build logs an error.");
    command.add_option("file", options->file, "the model file (root element MODEL)")
        ->required()
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_option("--set", options->assignments,
                       "after the build, set a parameter (a number, or one of its value texts) or a string")
        ->type_name("ID=VALUE")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const size_t equals = text.find('=');
                if (equals == std::string::npos)
                    return "'" + text + "' is not ID=VALUE";
                if (equals == 0)
                    return "'" + text + "' has no identifier before '='";
                return std::string();
            },
            std::string()));
    command.add_option("--get", options->gets, "print this parameter or string after the sets")->type_name("ID");
    command.SetRun([options] { return RunModel(*options); });
}

} // namespace VelkHost
