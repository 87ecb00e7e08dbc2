// velk-host model: builds a MODEL file through the skin model factory on a
// clock the command drives, loads and writes states, sets values, runs
// actions, and prints the build log and the values asked for. The
// product's model file is loaded as the plug-in core loads it: beside the
// product core, whose "dsp." and "midi." identifiers it uses.
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenModelClock.h"
#include "ModelValues.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/state/CModelState.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/CollectNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;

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
    bool product = false;
};

// The product core as `velk-host chain` runs it.
constexpr double kProductRate = 48000.0;
constexpr int kProductBlock = 512;
constexpr int kProductChannels = 2;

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

void SetValue(AE::CSkinModel& model, const std::string& assignment)
{
    const AE::IAppObjectsDictionary& objects = model.GetObjectsDictionary();
    std::string id;
    // The logged lookup reports the unknown identifier.
    if (!VelkHost::SetModelValue(objects, assignment, id))
        AE::FindTypedObject<IParam>(objects, id.c_str(), true);
}

std::string GetValue(AE::CSkinModel& model, const std::string& id)
{
    const AE::IAppObjectsDictionary& objects = model.GetObjectsDictionary();
    const std::string line = VelkHost::ModelValueLine(objects, id);
    if (line.empty())
        AE::FindTypedObject<IConstParam>(objects, id.c_str(), true);
    return line;
}

// Every parameter and string of the model, by identifier.
std::string AllValues(AE::CSkinModel& model)
{
    std::vector<std::string> names = Velk::Runtime::CollectNames(model.GetObjectsDictionary().GetNames());
    std::sort(names.begin(), names.end());
    std::string values;
    const AE::IAppObjectsDictionary& objects = model.GetObjectsDictionary();
    for (const std::string& id : names)
        if (AE::FindTypedObject<IConstParam>(objects, id.c_str(), false) ||
            AE::FindTypedObject<IConstString>(objects, id.c_str(), false))
            values += GetValue(model, id);
    return values;
}

bool LoadState(AE::CSkinModel& model, const std::string& path, CPrintLog& log)
{
    Velk::Serialization::CXmlDataObject data("Root", 0);
    AE::CModelState state;
    if (!data.LoadFile(path.c_str()) || !state.DeSerializeFrom(data)) {
        log.Log(0, (data.WasReadRefused() ? data.GetReadError() : path + ": cannot read the model state.").c_str(), 0);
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

// The real paths of two files are the same.
bool SameFile(const std::string& a, const std::string& b)
{
    std::unique_ptr<char, decltype(&std::free)> realA(realpath(a.c_str(), nullptr), &std::free);
    std::unique_ptr<char, decltype(&std::free)> realB(realpath(b.c_str(), nullptr), &std::free);
    return realA && realB && std::strcmp(realA.get(), realB.get()) == 0;
}

// What the command line names is in use, as if a skin referred to it.
void RequireNamedIds(AE::CSkinModel& model, const SModelOptions& options)
{
    for (const std::string& assignment : options.assignments)
        model.GetRequiredIdSet().AddIdentifier(assignment.substr(0, assignment.find('=')).c_str());
    for (const std::string& id : options.gets)
        model.GetRequiredIdSet().AddIdentifier(id.c_str());
    for (const std::string& id : options.executes)
        model.GetRequiredIdSet().AddIdentifier(id.c_str());
}

// The steps after the build, in the order the options are documented.
std::string RunSteps(AE::CSkinModel& model, const SModelOptions& options, VelkHost::CDrivenTimers& timers,
                     VelkHost::CQueuedInvoker& invoker, CPrintLog& log, bool listAll)
{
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
    std::string values;
    for (const std::string& id : options.gets)
        values += GetValue(model, id);
    if (listAll && options.gets.empty())
        values = AllValues(model);
    if (!options.stateOut.empty())
        SaveState(model, options.stateOut, log);
    return values;
}

void RunPlainModel(const SModelOptions& options, const std::string& path, VelkHost::CDrivenTimers& timers,
                   VelkHost::CQueuedInvoker& invoker, CPrintLog& log, std::string& values)
{
    AE::CSkinParser parser(&log);
    AE::CSkinModel model(&timers, &invoker, nullptr, &log);
    AE::CSkinModelFactory factory(&log, &parser, &model);
    RequireNamedIds(model, options);
    factory.ParseModelFile(path.c_str(), true);
    values = RunSteps(model, options, timers, invoker, log, false);
}

// The product core (its chain behind the bypass manager), then the file
// loaded into a model as the core loads its own; the model goes first.
void RunProductModel(const SModelOptions& options, const std::string& path, VelkHost::CDrivenTimers& timers,
                     VelkHost::CQueuedInvoker& invoker, CPrintLog& log, std::string& values)
{
    namespace Plugin = Velk::Audio::Plugin;
    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, kProductChannels);
    Plugin::CAudioPluginInternalsBase core(chain, kProductRate, kProductBlock);
    AE::CSkinModel model(&timers, &invoker, nullptr, &log);
    RequireNamedIds(model, options);
    if (!Plugin::LoadPluginModelFile(path.c_str(), model, core.GetConnections(), &log, nullptr, nullptr, nullptr,
                                     nullptr, nullptr) &&
        log.errors == 0)
        log.Log(0, (path + ": the model file could not be loaded.").c_str(), 0);
    values = RunSteps(model, options, timers, invoker, log, true);
    model.Clear();
}

int RunModel(const SModelOptions& options)
{
    CPrintLog log;
    std::string values;
    // The clock and the thread outlive the model that uses them.
    VelkHost::CDrivenTimers timers;
    VelkHost::CQueuedInvoker invoker;
    try {
        const std::string productFile = Velk::Audio::Plugin::CAudioPluginDataPath().GetModelFilePath();
        const std::string path = VelkHost::AbsolutePath(options.file.empty() ? productFile : options.file);
        if (options.product || options.file.empty() || SameFile(path, productFile))
            RunProductModel(options, path, timers, invoker, log, values);
        else
            RunPlainModel(options, path, timers, invoker, log, values);
    } catch (const std::exception& error) {
        log.Log(0, error.what(), 0);
    } catch (...) {
        log.Log(0, "model: unexpected failure", 0);
    }
    VelkHost::PrintMessages(log.lines);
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
        "as \"ID = value (text)\". The product's model file (the default FILE) is loaded beside the product core "
        "(48000 Hz, blocks of 512, 2 in, 2 out), with the \"dsp.\" and \"midi.\" identifiers it uses, and every "
        "identifier is printed with its value unless --get names some. Exit 1 when the build logs an error.");
    command.add_option("file", options->file, "the model file (root element MODEL); default: the product's")
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_flag("--product", options->product,
                     "load FILE as the product's model file is loaded, beside the product core");
    command.add_option("--set", options->assignments,
                       "after the build, set a parameter (a number, or one of its value texts) or a string")
        ->type_name("ID=VALUE")
        ->check(Assignment("ID=VALUE", "identifier"));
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
