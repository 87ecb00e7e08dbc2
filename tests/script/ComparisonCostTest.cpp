// Comparisons of arrays count in the run as they go: find, == and the sorts
// over arrays of arrays, or of objects whose comparisons compare arrays,
// stop inside the call once the run's time is spent, the comparisons nested
// in an element's included (each level of the three-level case is too short
// to look at the clock by itself). Those that end give the add-on's answers.

#include "ScriptTestSupport.h"

#include "core/system/IPerformanceClock.h"

#include <atomic>
#include <string>

using namespace ScriptTest;

namespace {

// A clock that moves a tenth of a second each time it is read.
class CSteppingClock : public Velk::System::IPerformanceClock
{
public:
    int64_t GetCount() override { return m_count += 100; }
    int64_t GetFrequency() override { return 1000; }
    bool WaitForEvent(Velk::System::CWaitableEvent&, double) override { return false; }
    void AddWakeEvent(Velk::System::CWaitableEvent*) override {}
    void RemoveWakeEvent(Velk::System::CWaitableEvent*) override {}

private:
    std::atomic<int64_t> m_count {0};
};

const char* const kShapes = R"(
    int after = 0;
    // n sevens, the last one last.
    array<int>@ Ints(uint n, int last) { array<int> a(n, 7); a[n - 1] = last; return a; }
    array<array<int>@>@ Handles(uint n, array<int>@ to) { array<array<int>@> a(n, to); return a; }
    class Holder {
        array<int>@ v;
        Holder(array<int>@ v) { @this.v = v; }
        bool opEquals(const Holder&in o) const { return v == o.v; }
        int opCmp(const Holder&in o) const { return v == o.v ? 0 : v[v.length() - 1] - o.v[o.v.length() - 1]; }
    }
    enum Colour { Red, Green, Blue }
    bool Less(const array<int>@ &in a, const array<int>@ &in b) {
        const array<int>@ x = a;
        const array<int>@ y = b;
        return !(x == y) && x[x.length() - 1] < y[y.length() - 1];
    }
)";

class ComparisonCost : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.AddScriptCode("shapes", kShapes, &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    }
};

// Each would take millions of element comparisons (the three-level one ten
// million, its levels 100, 100 and 1,000 long): before, each ran to its end
// in one call and the run went on.
TEST_F(ComparisonCost, LongComparisonsStopWithinTheRunsTime)
{
    CSteppingClock clock;
    engine.SetPerformanceClock(&clock);
    engine.SetTimeBudget(2000);
    const char* const cases[] = {
        // find over handles to large arrays.
        "array<array<int>@>@ aa = Handles(64, Ints(65536, 7)); int r = aa.find(Ints(65536, 8));",
        // == of two such arrays, equal to the end.
        "bool r = Handles(64, Ints(65536, 7)) == Handles(64, Ints(65536, 7));",
        // Arrays of arrays (the element's opEquals is the registered one).
        "array<array<int>> v(32, Ints(65536, 7)); int r = v.find(Ints(65536, 8));",
        // Three levels.
        "array<array<array<int>@>@> a(100, Handles(100, Ints(1000, 7))); "
        "array<array<array<int>@>@> b(100, Handles(100, Ints(1000, 7))); bool r = a == b;",
        // A script's opEquals and opCmp that compare arrays.
        "array<Holder@> h(64, Holder(Ints(65536, 7))); int r = h.find(Holder(Ints(65536, 8)));",
        "array<Holder@> h; for (int i = 0; i < 32; i++) h.insertLast(Holder(Ints(65536, i % 5))); h.sortAsc();",
        // An order that compares arrays.
        "array<array<int>@> aa; for (int i = 0; i < 32; i++) aa.insertLast(Ints(65536, i % 5)); "
        "aa.sort(Less);",
    };
    for (const char* code : cases) {
        log.Clear();
        EXPECT_FALSE(Exec(std::string(code) + " after = 1;")) << code;
        ASSERT_EQ(log.messages.size(), 1u) << code << "\n" << log.All();
        EXPECT_EQ(log.messages[0].text, "Script execution timed out") << code;
    }
    engine.SetPerformanceClock(nullptr);
    engine.SetTimeBudget(0);
    EXPECT_EQ(Eval<int>("return after;"), 0);
}

// The answers, with calls long enough to be counted in several steps
// (5,000 elements) and short ones; values compare as the add-on's do.
TEST_F(ComparisonCost, ComparisonsThatEndGiveTheAddOnsAnswers)
{
    const struct
    {
        const char* code;
        bool expected;
    } cases[] = {
        {"array<int> a(5000, 1); a[4500] = 2; return a.find(2) == 4500 && a.find(4501, 2) == -1 && "
         "a.find(4500, 2) == 4500 && a.find(3) == -1 && a.find(9000, 1) == -1;",
         true},
        {"array<int> a(5000, 1); array<int> b(5000, 1); bool same = a == b; b[4999] = 0; return same && !(a == b);",
         true},
        {"array<double> a(5000, 0.0); array<double> b(5000, -0.0); return a == b && a.find(-0.0) == 0;", true},
        {"double nan = fpFromIEEE(uint64(0x7FF8000000000000)); array<double> a(5000, nan); return !(a == a) && a.find(nan) == -1;", true},
        {"array<float> a = {1, 2, 3}; array<float> b = {1, 2, 3}; return a == b && a.find(3) == 2;", true},
        {"array<bool> a(5000, false); a[4000] = true; array<bool> b = a; return a == b && a.find(true) == 4000;",
         true},
        {"int64 big = int64(1) << 40; array<int64> a(5000, big); a[3000] = 5; return a.find(5) == 3000 && a.find(big) == 0;", true},
        {"array<uint8> a(5000, 200); a[4999] = 7; return a.find(7) == 4999;", true},
        {"array<Colour> a(5000, Red); a[2500] = Blue; array<Colour> b = a; return a.find(Blue) == 2500 && a == b;",
         true},
        {"array<string> a(5000, \"x\"); a[4321] = \"y\"; array<string> b = a; return a.find(\"y\") == 4321 && a == b;",
         true},
        {"array<array<int>@> aa = Handles(3000, Ints(10, 7)); @aa[2900] = Ints(10, 8); "
         "return aa.find(Ints(10, 8)) == 2900 && aa.find(Ints(10, 9)) == -1 && aa.find(2901, Ints(10, 8)) == -1;",
         true},
        {"array<array<int>@> aa = {null, Ints(3, 1)}; array<int>@ none = null; return aa.find(none) == 0;", true},
        {"array<array<array<int>@>@> a(30, Handles(30, Ints(1000, 7))); "
         "array<array<array<int>@>@> b(30, Handles(30, Ints(1000, 7))); bool same = a == b; "
         "@b[29] = Handles(30, Ints(1000, 7)); b[29][29][999] = 8; return same && !(a == b);",
         true},
        {"array<array<int>> v(40, Ints(3000, 7)); v[33] = Ints(3000, 8); return v.find(Ints(3000, 8)) == 33;", true},
        {"array<Holder@> h(50, Holder(Ints(3000, 7))); @h[40] = Holder(Ints(3000, 8)); "
         "return h.find(Holder(Ints(3000, 8))) == 40 && h.find(Holder(Ints(3000, 9))) == -1;",
         true},
        {"array<Holder@> h; for (int i = 0; i < 300; i++) h.insertLast(Holder(Ints(100, (i * 37) % 11))); h.sortAsc(); "
         "for (uint i = 1; i < h.length(); i++) if (h[i - 1].v[99] > h[i].v[99]) return false; return true;",
         true},
        {"array<array<int>@> aa; for (int i = 0; i < 300; i++) aa.insertLast(Ints(100, (i * 37) % 11)); "
         "aa.sort(Less); "
         "for (uint i = 1; i < aa.length(); i++) if (aa[i - 1][99] > aa[i][99]) return false; return true;",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval<bool>(c.code), c.expected) << c.code << "\n" << log.All();
}

} // namespace
