// A script loop that reads and writes a skin model parameter 1,000,000
// times through the script binding, against the same loop on a script
// variable and against the C++ calls on the parameter.
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <memory>

#include "appengine/model/CSkinModel.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "script/app/CASAppScriptEngine.h"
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

BENCHMARK_MAIN();
