// A skin's published layout row written once: the relayout it causes,
// against trees of 100, 1,000 and 10,000 leaf cells measured in alternating
// trials of one run. Counters:
//   ns_<N>         nanoseconds of one write of row1.h_margin (and the
//                  relayout of the whole tree it causes), tree of N leaves
//   x_1000_100     ns_1000 / ns_100: near 10 when the relayout is linear
//   x_10000_1000   ns_10000 / ns_1000: near 10 when the relayout is linear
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

#include <memory>
#include <string>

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
    CSkinTree small(100), medium(1000), large(10000);
    if (!small.IsValid() || !medium.IsValid() || !large.IsValid()) {
        state.SkipWithError("row1.h_margin was not published");
        return;
    }
    auto writeSmall = [&] { small.WriteMargin(); };
    auto writeMedium = [&] { medium.WriteMargin(); };
    auto writeLarge = [&] { large.WriteMargin(); };
    auto direct = [&] { large.SetMarginDirectly(); };
    const int smallCalls = VelkBench::CallsFor(writeSmall, 2e6);
    const int mediumCalls = VelkBench::CallsFor(writeMedium, 2e6);
    const int largeCalls = VelkBench::CallsFor(writeLarge, 2e6);
    const int directCalls = VelkBench::CallsFor(direct, 2e6);
    std::vector<double> s, m, l, d;
    for (auto _ : state) {
        s.push_back(VelkBench::TimeCalls(writeSmall, smallCalls));
        m.push_back(VelkBench::TimeCalls(writeMedium, mediumCalls));
        l.push_back(VelkBench::TimeCalls(writeLarge, largeCalls));
        d.push_back(VelkBench::TimeCalls(direct, directCalls));
    }
    const double ns100 = VelkBench::Median(s), ns1000 = VelkBench::Median(m), ns10000 = VelkBench::Median(l);
    const double nsDirect = VelkBench::Median(d);
    state.counters["ns_100"] = ns100;
    state.counters["ns_1000"] = ns1000;
    state.counters["ns_10000"] = ns10000;
    state.counters["x_1000_100"] = ns100 > 0 ? ns1000 / ns100 : 0;
    state.counters["x_10000_1000"] = ns1000 > 0 ? ns10000 / ns1000 : 0;
    state.counters["x_direct"] = nsDirect > 0 ? ns10000 / nsDirect : 0;
}

} // namespace

BENCHMARK(BM_RelayoutAfterOneMarginWrite)->Iterations(15)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
