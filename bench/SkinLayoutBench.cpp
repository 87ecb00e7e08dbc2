// A skin's published layout row written once: the relayout it causes,
// against trees of 100, 1,000 and 10,000 leaf cells measured in alternating
// trials of one run (and 100,000 as a check beyond the caches). Counters:
//   ns_<N>         nanoseconds of one write of row1.h_margin (and the
//                  relayout of the whole tree it causes), tree of N leaves
//   x_1000_100     ns_1000 / ns_100: near 10 when the relayout is linear
//   x_10000_1000   ns_10000 / ns_1000: near 10 when the relayout is linear
//   x_100000_10000 ns_100000 / ns_10000: the same once neither tree fits in
//                  the caches (10,000 cells already take several megabytes)
//   x_walk_<N>     ns_<N> divided by one walk over the same tree (every cell
//                  told twice that its notifications are held, then freed):
//                  the same at every N when the relayout is linear, whatever
//                  the caches do
//   x_direct       ns_10000 divided by the same relayout started by calling
//                  the cell's SetHMargin directly: what the published row adds
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/publish/CLayoutCellPublisher.h"
#include "bench/BenchRatio.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/IMessageLog.h"
#include "gui/layout/CGroupLayoutCell.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>
#include <utility>

using namespace Velk::AppEngine;
using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::CLayoutOptions;
using Velk::Layout::kLayoutHorizontal;
using Velk::Layout::kLayoutVertical;

namespace {

class CNullLog : public Velk::Core::IMessageLog
{
public:
    void Log(int, const char*, int) override {}
};

// A column of rows of ten fixed leaves; the first row is "row1" and
// publishes its rows. The tree outlives the model that listens to it.
class CSkinTree
{
public:
    explicit CSkinTree(int leaves)
        : m_root(std::make_unique<CGroupLayoutCell>(0, 0, 2, 2, 1, kLayoutVertical))
        , m_model(std::make_unique<CSkinModel>(nullptr, nullptr, nullptr, &m_log))
        , m_parser(std::make_unique<CSkinParser>(&m_log))
        , m_factory(std::make_unique<CSkinModelFactory>(&m_log, m_parser.get(), m_model.get()))
    {
        m_model->GetRequiredIdSet().AddIdentifier("row1.h_margin");
        m_root->SetAutoUpdate(false, false);
        CLayoutCellPublisher publisher(*m_factory);
        for (int r = 0; r * 10 < leaves; ++r) {
            auto* row = new CGroupLayoutCell(0, 0, 0, 0, 1, kLayoutHorizontal);
            if (r == 0) {
                Velk::Containers::CNamedAttributes attributes;
                attributes.SetValue("id", "row1");
                publisher.ApplyGroupAttributes(*row, attributes);
                m_row1 = row;
            }
            for (int i = 0; i < 10; ++i) {
                auto* leaf = new CGroupLayoutCell(10 + i % 3, 8, 0, 0, 0, kLayoutVertical);
                leaf->SetAutoSize(false);
                row->AddCell(leaf, CLayoutOptions(), true);
            }
            m_root->AddCell(row, CLayoutOptions(), true);
        }
        m_root->SetAutoUpdate(true, true);
        m_root->SetOrigin(Velk::Core::C2DDoublePoint());
        m_margin = Query(m_model->GetObjectsDictionary().GetObject("row1.h_margin"));
    }

    void WriteMargin()
    {
        m_value = 1 - m_value;
        m_margin->SetValue(m_value);
    }
    void SetMarginDirectly()
    {
        m_value = 1 - m_value;
        m_row1->SetHMargin(m_value);
    }
    // A plain visit of every cell, the baseline at each size.
    void Walk()
    {
        m_root->EnableNotifications(false);
        m_root->EnableNotifications(true);
    }
    bool IsValid() const { return m_margin != nullptr; }

private:
    static ISkinModel::IParam* Query(Velk::Runtime::IDynamicObject* object)
    {
        return object ? static_cast<ISkinModel::IParam*>(
                            object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam))
                      : nullptr;
    }

    CNullLog m_log;
    std::unique_ptr<CGroupLayoutCell> m_root;
    std::unique_ptr<CSkinModel> m_model;
    std::unique_ptr<CSkinParser> m_parser;
    std::unique_ptr<CSkinModelFactory> m_factory;
    CGroupLayoutCell* m_row1 = nullptr;
    ISkinModel::IParam* m_margin = nullptr;
    int m_value = 0;
};

void BM_RelayoutAfterOneMarginWrite(benchmark::State& state)
{
    std::vector<std::unique_ptr<CSkinTree>> trees;
    const int sizes[] = {100, 1000, 10000, 100000};
    for (int leaves : sizes) {
        trees.push_back(std::make_unique<CSkinTree>(leaves));
        if (!trees.back()->IsValid()) {
            state.SkipWithError("row1.h_margin was not published");
            return;
        }
    }
    struct SProbe
    {
        explicit SProbe(std::function<void()> function) : f(std::move(function)) {}
        std::function<void()> f;
        int calls = 0;
        std::vector<double> ns;
    };
    std::vector<SProbe> writes, walks;
    for (auto& tree : trees) {
        writes.emplace_back([t = tree.get()] { t->WriteMargin(); });
        walks.emplace_back([t = tree.get()] { t->Walk(); });
    }
    SProbe direct([t = trees[2].get()] { t->SetMarginDirectly(); });
    direct.calls = VelkBench::CallsFor(direct.f, 2e6);
    for (auto& probe : writes) probe.calls = VelkBench::CallsFor(probe.f, 2e6);
    for (auto& probe : walks) probe.calls = VelkBench::CallsFor(probe.f, 2e6);
    bool directFirst = false;
    for (auto _ : state) {
        for (size_t i = 0; i < trees.size(); ++i) {
            // The direct write goes on the same tree, before and after the
            // published one in turn, so that both find the caches alike.
            if (i == 2 && directFirst)
                direct.ns.push_back(VelkBench::TimeCalls(direct.f, direct.calls));
            writes[i].ns.push_back(VelkBench::TimeCalls(writes[i].f, writes[i].calls));
            if (i == 2 && !directFirst)
                direct.ns.push_back(VelkBench::TimeCalls(direct.f, direct.calls));
            walks[i].ns.push_back(VelkBench::TimeCalls(walks[i].f, walks[i].calls));
        }
        directFirst = !directFirst;
    }
    std::vector<double> write, walk;
    for (size_t i = 0; i < trees.size(); ++i) {
        write.push_back(VelkBench::Median(writes[i].ns));
        walk.push_back(VelkBench::Median(walks[i].ns));
        const std::string n = std::to_string(sizes[i]);
        state.counters["ns_" + n] = write[i];
        state.counters["x_walk_" + n] = walk[i] > 0 ? write[i] / walk[i] : 0;
    }
    state.counters["x_1000_100"] = write[0] > 0 ? write[1] / write[0] : 0;
    state.counters["x_10000_1000"] = write[1] > 0 ? write[2] / write[1] : 0;
    state.counters["x_100000_10000"] = write[2] > 0 ? write[3] / write[2] : 0;
    const double nsDirect = VelkBench::Median(direct.ns);
    state.counters["x_direct"] = nsDirect > 0 ? write[2] / nsDirect : 0;
}

} // namespace

BENCHMARK(BM_RelayoutAfterOneMarginWrite)->Iterations(20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
