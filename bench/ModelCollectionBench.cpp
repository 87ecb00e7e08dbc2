// Count changes of a model collection (see BenchRatio.h for the counters).
// Every item holds a parameter linked to one of the model:
//   Proportional   adding and removing 100 items against adding and removing
//                  10, both on a collection of 100 ("x_base" near 10 is
//                  proportional to the items added or removed)
//   BaseSize       adding and removing 10 items on a collection of 1,000
//                  against the same on one of 100 ("x_base" near 1: the
//                  items already there cost nothing)
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "bench/BenchRatio.h"
#include "core/serialization/IMessageLog.h"

#include <memory>
#include <string>

namespace {

class CNullLog : public Velk::Core::IMessageLog
{
public:
    void Log(int, const char*, int) override {}
};

// A built model with a collection "rows" of `count` items and its ".count".
class CCollectionModel
{
public:
    explicit CCollectionModel(int count)
        : m_model(nullptr, nullptr, nullptr, &m_log)
        , m_parser(&m_log)
        , m_factory(&m_log, &m_parser, &m_model)
    {
        const std::string text = "<MODEL><PARAM id=\"master\" max=\"1\"/><COLLECTION id=\"rows\" persistent=\"true\" "
                                 "count=\"" + std::to_string(count) +
                                 "\"><PARAM id=\"$item_id$.gain\" max=\"1\"/>"
                                 "<PARAM_LINK from=\"$item_id$.gain\" to=\"master\"/></COLLECTION></MODEL>";
        m_factory.ParseModelString(text.c_str(), true);
        m_count = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
            m_model.GetObjectsDictionary(), "rows.count", false);
        m_base = count;
    }
    // Grows by delta items and shrinks back.
    void Change(int delta)
    {
        m_count->SetValue(m_base + delta);
        m_count->SetValue(m_base);
    }
    bool IsValid() const { return m_count != nullptr; }

private:
    CNullLog m_log;
    Velk::AppEngine::CSkinModel m_model;
    Velk::AppEngine::CSkinParser m_parser;
    Velk::AppEngine::CSkinModelFactory m_factory;
    Velk::DataModel::ModelFaces::IParam* m_count = nullptr;
    int m_base = 0;
};

void Proportional(benchmark::State& state)
{
    CCollectionModel model(100);
    if (!model.IsValid()) {
        state.SkipWithError("the model did not build");
        return;
    }
    VelkBench::MeasureAgainst(state, [&] { model.Change(100); }, [&] { model.Change(10); });
}
BENCHMARK(Proportional)->Unit(benchmark::kMillisecond)->Iterations(5);

void BaseSize(benchmark::State& state)
{
    CCollectionModel large(1000);
    CCollectionModel small(100);
    if (!large.IsValid() || !small.IsValid()) {
        state.SkipWithError("the model did not build");
        return;
    }
    VelkBench::MeasureAgainst(state, [&] { large.Change(10); }, [&] { small.Change(10); });
}
BENCHMARK(BaseSize)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
