// A script loop that reads and writes a skin model parameter 1,000,000
// times through the script binding, against the same loop on a script
// variable and against the C++ calls on the parameter.
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <memory>
#include <string>

#include "appengine/model/CSkinModel.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "script/app/CASAppScriptEngine.h"
#include "script/engine/CASEngine.h"
#include "script/engine/IASScript.h"

namespace {

using Velk::AppEngineAngelScript::CASAppScriptEngine;
using Velk::AngelScriptEngine::IASScript;

constexpr int kCalls = 1000000;

// A skin model with one parameter "p" declared to a script engine.
class CScriptModel
{
public:
    CScriptModel()
    {
        auto* param = new Velk::DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1e12);
        m_model.AddParam("p", param, nullptr, true);
        m_engine.Init(nullptr);
        m_engine.PreCompileScriptModel(m_model.GetObjectsDictionary(), nullptr);
        m_engine.BuildScriptModel(m_model.GetObjectsDictionary(), nullptr);
        m_engine.BuildScripts(nullptr);
    }
    ~CScriptModel() { m_engine.Disconnect(); }

    IASScript* Compile(const char* text) { return m_engine.GetEngine().CompileScript(text, nullptr, "bench", 1); }
    Velk::DataModel::ModelFaces::IParam* Param()
    {
        return Velk::DataModel::ModelFaces::Query<Velk::DataModel::ModelFaces::IParam>(
            m_model.GetObjectsDictionary().GetObject("p"));
    }

private:
    Velk::AppEngine::CSkinModel m_model {nullptr, nullptr};
    CASAppScriptEngine m_engine;
};

void RunScript(benchmark::State& state, const char* text)
{
    CScriptModel model;
    std::unique_ptr<IASScript> script(model.Compile(text));
    if (!script) {
        state.SkipWithError("script did not compile");
        return;
    }
    for (auto _ : state) {
        if (!script->Run(nullptr))
            state.SkipWithError("script failed");
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_ScriptBoundParam(benchmark::State& state)
{
    RunScript(state, "p = 0; for (int i = 0; i < 1000000; i++) p += 1;");
}
BENCHMARK(BM_ScriptBoundParam)->Unit(benchmark::kMillisecond);

void BM_ScriptPlainVariable(benchmark::State& state)
{
    RunScript(state, "double v = 0; for (int i = 0; i < 1000000; i++) v += 1;");
}
BENCHMARK(BM_ScriptPlainVariable)->Unit(benchmark::kMillisecond);

void BM_CppParamCalls(benchmark::State& state)
{
    CScriptModel model;
    Velk::DataModel::ModelFaces::IParam* param = model.Param();
    for (auto _ : state) {
        param->SetValue(0);
        for (int i = 0; i < kCalls; ++i)
            param->SetValue(param->GetValue() + 1);
        benchmark::DoNotOptimize(param->GetValue());
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppParamCalls)->Unit(benchmark::kMillisecond);

} // namespace

// Deleting an engine whose script holds a chain of n linked objects: the time
// per object stays the same from 5,000 to 50,000 objects.
void BM_EngineDeletion(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Velk::AngelScriptEngine::CASEngine>();
        engine->SetMaxObjectCount(size_t(count) * 2);
        engine->Init(nullptr, true, false);
        engine->AddScriptCode("chain", "class Node { Node@ next; } Node@ head;", nullptr, 0);
        engine->BuildScripts(nullptr);
        const std::string make =
            "for (int i = 0; i < " + std::to_string(count) + "; i++) { Node n; @n.next = head; @head = n; }";
        if (!engine->ExecuteScript(make.c_str(), nullptr)) {
            state.SkipWithError("the chain was not made");
            return;
        }
        state.ResumeTiming();
        engine.reset();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineDeletion)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
