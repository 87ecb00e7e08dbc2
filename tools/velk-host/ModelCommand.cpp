// velk-host model: builds a MODEL file through the skin model factory on a
// clock the command drives, loads and writes states, sets values, runs
// actions, and prints the build log and the values asked for.
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenModelClock.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/state/CModelState.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/actions/IAction.h"

#include <unistd.h>

#include <cerrno>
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
    std::vector<std::string> executes;
    int64_t advance = 0;
    std::string stateIn;
    std::string stateOut;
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

bool LoadState(AE::CSkinModel& model, const std::string& path, CPrintLog& log)
{
    Velk::Serialization::CXmlDataObject data("Root", 0);
    AE::CModelState state;
    if (!data.LoadFile(path.c_str()) || !state.DeSerializeFrom(data)) {
        log.Log(0, (path + ": cannot read the model state.").c_str(), 0);
        return false;
    }
    model.ApplyState(state);
    return true;
}

// Written beside the destination first, then renamed over it: a failed
// write leaves the previous file as it was.
bool SaveState(AE::CSkinModel& model, const std::string& path, CPrintLog& log)
{
    AE::CModelState state;
    model.CaptureState(state, nullptr, false);
    Velk::Serialization::CXmlDataObject data("Root", 0);
    const std::string temporary = path + ".tmp";
    if (!state.SerializeTo(data) || !data.SaveFile(temporary.c_str()) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        log.Log(0, (path + ": cannot write the model state.").c_str(), 0);
        return false;
    }
    return true;
}

void ExecuteAction(AE::CSkinModel& model, const std::string& id)
{
    using Velk::DataModel::Objects::IConstAction;
    if (IConstAction* action = AE::FindTypedObject<IConstAction>(model.GetObjectsDictionary(), id.c_str(), true))
        action->Execute();
}

int RunModel(const SModelOptions& options)
{
    CPrintLog log;
    std::string values;
    // The clock and the thread outlive the model that uses them.
    VelkHost::CDrivenTimers timers;
    VelkHost::CQueuedInvoker invoker;
    try {
        AE::CSkinParser parser(&log);
        AE::CSkinModel model(&timers, &invoker, nullptr, &log);
        AE::CSkinModelFactory factory(&log, &parser, &model);
        // What the command line names is in use, as if a skin referred to it.
        for (const std::string& assignment : options.assignments)
            model.GetRequiredIdSet().AddIdentifier(assignment.substr(0, assignment.find('=')).c_str());
        for (const std::string& id : options.gets)
            model.GetRequiredIdSet().AddIdentifier(id.c_str());
        for (const std::string& id : options.executes)
            model.GetRequiredIdSet().AddIdentifier(id.c_str());
        const std::string path = AbsolutePath(options.file);
        factory.ParseModelFile(path.c_str(), true);
        invoker.Drain();
        if (!options.stateIn.empty())
            LoadState(model, options.stateIn, log);
        for (const std::string& assignment : options.assignments)
            SetValue(model, assignment);
        invoker.Drain();
        for (const std::string& id : options.executes) {
            ExecuteAction(model, id);
            invoker.Drain();
        }
        timers.Advance(options.advance, [&invoker] { invoker.Drain(); });
        for (const std::string& id : options.gets)
            values += GetValue(model, id);
        if (!options.stateOut.empty())
            SaveState(model, options.stateOut, log);
    } catch (const std::exception& error) {
        log.Log(0, error.what(), 0);
    } catch (...) {
        log.Log(0, "model: unexpected failure", 0);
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
    command.add_option("--exec", options->executes, "after the sets, run this action")->type_name("ID");
    command.add_option("--advance", options->advance,
                       "after the actions, move the model's clock on by MS milliseconds (its timers run)")
        ->type_name("MS")
        ->check(CLI::Range(int64_t(0), int64_t(3600) * 1000));
    command.add_option("--get", options->gets, "print this parameter or string at the end")->type_name("ID");
    command.add_option("--state-in", options->stateIn, "before the sets, load the model state from this file")
        ->type_name("F")
        ->check(ReadableInput());
    command.add_option("--state-out", options->stateOut,
                       "at the end, write the model state to this file (through a temporary file)")
        ->type_name("F");
    command.SetRun([options] { return RunModel(*options); });
}

} // namespace VelkHost
