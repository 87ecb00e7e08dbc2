// Registered calls of arrays and dictionaries that run script code (order
// functions, opCmp, opEquals, constructors, destructors) while they work in
// the container: that code may change the container as it likes, and the
// call never reads or writes storage it freed. Run under ASan, where each of
// these crashed or wrote through freed memory before.

#include "ScriptTestSupport.h"
#include "tests/support/BuildSpeed.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptTest;

namespace {

using Clock = std::chrono::steady_clock;

class ContainerReentry : public CEngineFixture
{
protected:
    void Build(const std::string& code)
    {
        ASSERT_TRUE(engine.AddScriptCode("reentry", code.c_str(), &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    }
};

const char* const kRefusal = "cannot be changed while one of its own calls runs script code";

// An order function that grows, empties or replaces the array it sorts: the
// change is refused, the sort ends and leaves the array as it was.
TEST_F(ContainerReentry, AnOrderThatChangesItsArrayIsRefused)
{
    Build(R"(
        array<int> a;
        array<string> s;
        class Item { int v; Item(int x) { v = x; } }
        array<Item@> items;
        bool Grow(const int &in x, const int &in y) { a.insertLast(7); return x < y; }
        bool Empty(const int &in x, const int &in y) { a.resize(0); return x < y; }
        bool Replace(const string &in x, const string &in y) { array<string> other = {"z"}; s = other; return x < y; }
        void Fill() {
            a.resize(0); s.resize(0); items.resize(0);
            for (int i = 0; i < 300; i++) { a.insertLast(300 - i); s.insertLast("s" + (300 - i)); items.insertLast(Item(300 - i)); }
        }
        bool Unchanged() { return a.length() == 300 && a[0] == 300 && s.length() == 300 && s[0] == "s300" && items.length() == 300 && items[0].v == 300; }
    )");
    const char* const sorts[] = {"a.sort(Grow);", "a.sort(Empty);", "s.sort(Replace);", "items.sort(function(x, y) { items.removeAt(0); return x.v < y.v; });"};
    for (const char* sort : sorts) {
        log.Clear();
        ASSERT_TRUE(Exec("Fill();")) << log.All();
        EXPECT_FALSE(Exec(sort)) << sort;
        EXPECT_TRUE(log.Contains(kRefusal)) << sort << "\n" << log.All();
        EXPECT_TRUE(Eval<bool>("return Unchanged();")) << sort;
    }
}

// Orders that change their minds (a counter, a coin) give some order of the
// same elements; opCmp that lies likewise.
TEST_F(ContainerReentry, AnOrderThatLiesStaysInsideTheArray)
{
    Build(R"(
        int n = 0;
        // "Before" once in a thousand calls: libstdc++'s insertion walked below the array.
        bool Lie(const int &in x, const int &in y) { return n++ % 1000 != 0; }
        bool Coin(const string &in x, const string &in y) { n = (n * 1103515245 + 12345) & 0x7fffffff; return (n & 1024) != 0; }
        class Liar { int v; Liar() {} Liar(int x) { v = x; } int opCmp(const Liar &in o) const { return (n++ % 5) - 2; } }
        int Sum(array<int>@ a) { int t = 0; for (uint i = 0; i < a.length(); i++) t += a[i]; return t; }
    )");
    EXPECT_TRUE(Eval<bool>("array<int> a; for (int i = 0; i < 3000; i++) a.insertLast(i); int before = Sum(a);"
                           " a.sort(Lie); a.sort(Lie, 100, 500); return a.length() == 3000 && Sum(a) == before;"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("array<string> s; for (int i = 0; i < 2000; i++) s.insertLast(\"\" + i); s.sort(Coin);"
                           " s.sortAsc(); return s.length() == 2000 && s[0] == \"0\" && s[1999] == \"999\";"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("array<Liar@> l; for (int i = 0; i < 2000; i++) if (i % 7 == 0) l.insertLast(null); else l.insertLast(Liar(i));"
                           " l.sortAsc(); l.sortDesc(10, 900); array<Liar> v(500); v.sortAsc(); return l.length() == 2000;"))
        << log.All();
}

// An honest order gives the stable order (equal keys keep their places), of
// the whole array and of a range, for values, strings and handles: as the
// standard library's stable sort gives it.
TEST_F(ContainerReentry, AnHonestOrderSortsStably)
{
    Build(R"(
        class Item { int v; Item(int x) { v = x; } }
        // Many equal keys: the key is v / 10000, v's last digits its place.
        int Value(int i) { return ((i * 7919) % 97) * 10000 + i; }
        bool ByKey(const int &in x, const int &in y) { return x / 10000 < y / 10000; }
        bool TextByKey(const string &in x, const string &in y) { return parseInt(x) / 10000 < parseInt(y) / 10000; }
        bool ItemByKey(const Item@ &in x, const Item@ &in y) { return x.v / 10000 < y.v / 10000; }
        string Ints(uint start, uint count) {
            array<int> a; for (int i = 0; i < 2000; i++) a.insertLast(Value(i));
            a.sort(ByKey, start, count);
            string t; for (uint i = 0; i < a.length(); i++) t += a[i] + " "; return t;
        }
        string Texts(uint start, uint count) {
            array<string> a; for (int i = 0; i < 2000; i++) a.insertLast("" + Value(i));
            a.sort(TextByKey, start, count);
            string t; for (uint i = 0; i < a.length(); i++) t += a[i] + " "; return t;
        }
        string Items(uint start, uint count) {
            array<Item@> a; for (int i = 0; i < 2000; i++) a.insertLast(Item(Value(i)));
            a.sort(ItemByKey, start, count);
            string t; for (uint i = 0; i < a.length(); i++) t += a[i].v + " "; return t;
        }
    )");
    const auto expected = [](size_t start, size_t count) {
        std::vector<int> values;
        for (int i = 0; i < 2000; ++i)
            values.push_back(((i * 7919) % 97) * 10000 + i);
        const auto end = values.begin() + std::ptrdiff_t(std::min(values.size(), start + count));
        std::stable_sort(values.begin() + std::ptrdiff_t(start), end, [](int x, int y) { return x / 10000 < y / 10000; });
        std::string text;
        for (int v : values)
            text += std::to_string(v) + " ";
        return text;
    };
    const struct
    {
        size_t start;
        size_t count;
    } ranges[] = {{0, 2000}, {0, 1}, {500, 1000}, {1990, 100}};
    for (const auto& r : ranges) {
        const std::string args = "(" + std::to_string(r.start) + ", " + std::to_string(r.count) + ");";
        const std::string want = expected(r.start, r.count);
        EXPECT_EQ(Eval<std::string>("return Ints" + args), want) << args;
        EXPECT_EQ(Eval<std::string>("return Texts" + args), want) << args;
        EXPECT_EQ(Eval<std::string>("return Items" + args), want) << args;
    }
}

// An honest opCmp sorts objects stably (nulls first), as sortAsc did.
TEST_F(ContainerReentry, ObjectsSortByTheirOpCmp)
{
    Build(R"(
        class Key { int k; int tag; Key() {} Key(int a, int b) { k = a; tag = b; } int opCmp(const Key &in o) const { return k - o.k; } }
        string Text(array<Key@>@ a) { string t; for (uint i = 0; i < a.length(); i++) t += (a[i] is null ? "-" : a[i].k + "" + a[i].tag) + " "; return t; }
    )");
    EXPECT_EQ(Eval<std::string>("array<Key@> a = {Key(2, 0), null, Key(1, 1), Key(2, 2), Key(1, 3)}; a.sortAsc(); return Text(a);"),
              "- 11 13 20 22 ");
    EXPECT_EQ(Eval<std::string>("array<Key@> a = {Key(2, 0), null, Key(1, 1), Key(2, 2), Key(1, 3)}; a.sortDesc(); return Text(a);"),
              "20 22 11 13 - ");
    EXPECT_EQ(Eval<std::string>("array<Key@> a = {Key(3, 0), Key(2, 1), Key(1, 2), Key(0, 3)}; a.sortAsc(1, 2); return Text(a);"),
              "30 12 21 03 ");
}

// An element's destructor that refills the array it is removed from runs
// once the removal is over: the array holds what the removal left and what
// the destructor added.
TEST_F(ContainerReentry, ADestructorRunAsElementsGoMayRefillTheArray)
{
    Build(R"(
        int refill = 0;
        class Item { int v; Item(int x) { v = x; } ~Item() { if (refill > 0) { refill--; for (int i = 0; i < 50; i++) items.insertLast(Item(1000 + i)); } } }
        array<Item@> items;
        void Fill(int n) { refill = 0; items.resize(0); for (int i = 0; i < n; i++) items.insertLast(Item(i)); }
    )");
    const struct
    {
        const char* change;
        int length;
    } cases[] = {
        {"items.removeAt(5);", 10 - 1 + 50},        {"items.removeLast();", 10 - 1 + 50},
        {"items.removeRange(2, 6);", 10 - 6 + 150}, {"items.resize(0);", 150},
        {"items.resize(4);", 4 + 150},             {"array<Item@> none; items = none;", 150},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Exec("Fill(10); refill = 3;")) << log.All();
        EXPECT_TRUE(Exec(c.change)) << c.change << "\n" << log.All();
        EXPECT_EQ(Eval<int>("return items.length();"), c.length) << c.change;
    }
    EXPECT_TRUE(Exec("Fill(0);")) << log.All();
}

// A destructor that empties the array and fills it again while a removal
// releases elements (the removal went on over the released ones: SIGSEGV).
TEST_F(ContainerReentry, ADestructorRunAsElementsGoMayEmptyAndRefillTheArray)
{
    Build(R"(
        int refill = 0;
        class Item { int v; Item(int x) { v = x; } ~Item() { if (refill > 0) { refill--; items.resize(0); for (int i = 0; i < 300; i++) items.insertLast(Item(1000 + i)); } } }
        array<Item@> items;
        int Sum() { int t = 0; for (uint i = 0; i < items.length(); i++) t += items[i].v; return t; }
    )");
    EXPECT_EQ(Eval<int>("for (int i = 0; i < 2000; i++) items.insertLast(Item(i)); refill = 5; items.removeRange(0, 1000);"
                        " return items.length();"),
              900)
        << log.All();
    EXPECT_EQ(Eval<int>("refill = 5; items.removeAt(3); return items.length();"), 900) << log.All();
    EXPECT_GT(Eval<int>("return Sum();"), 0);
    EXPECT_TRUE(Exec("refill = 0; items.resize(0);")) << log.All();
}

// A value's destructor that deletes the entry being set, through set, the
// index and at load from a global's initialiser: it runs once the set is
// over.
TEST_F(ContainerReentry, AValuesDestructorMayDeleteTheEntryBeingSet)
{
    Build(R"(
        dictionary d;
        class V { string key; V(const string &in k) { key = k; } ~V() { d.delete(key); d.set("after", 1); } }
        class Loader { int loaded; Loader() { d.set("g", @V("g")); d.set("g", 2); loaded = d.exists("g") ? 1 : 0; } }
        Loader loader;
    )");
    EXPECT_EQ(Eval<int>("return loader.loaded;"), 0) << log.All();
    EXPECT_TRUE(Eval<bool>("d.set(\"k\", @V(\"k\")); d.set(\"k\", 1); return !d.exists(\"k\") && d.exists(\"after\");"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("d.set(\"k\", @V(\"k\")); d.set(\"k\", 2.5); return !d.exists(\"k\");")) << log.All();
    EXPECT_TRUE(Eval<bool>("d[\"k\"] = @V(\"k\"); d[\"k\"] = 3; return !d.exists(\"k\");")) << log.All();
    EXPECT_TRUE(Eval<bool>("d.set(\"k\", @V(\"k\")); d.delete(\"k\"); return !d.exists(\"k\");")) << log.All();
    EXPECT_TRUE(Eval<bool>("d.set(\"a\", @V(\"b\")); d.set(\"b\", @V(\"a\")); d.deleteAll(); return d.getSize() == 1;"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("d.set(\"a\", @V(\"a\")); dictionary e; d = e; return d.getSize() == 1;")) << log.All();
}

// An "any" or a "ref" whose old value's destructor stores into the same
// holder (that released the old value twice before).
TEST_F(ContainerReentry, AHoldersOldValueGoesAfterTheStore)
{
    Build(R"(
        any holder;
        ref r;
        bool again = false;
        class W { ~W() { if (again) { again = false; holder.store(@W()); @r = W(); } } }
    )");
    EXPECT_TRUE(Eval<bool>("holder.store(@W()); again = true; holder.store(1); W@ w; return holder.retrieve(@w) && w !is null;"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("holder.store(@W()); again = true; holder.store(2.5); W@ w; return holder.retrieve(@w) && w !is null;")) << log.All();
    EXPECT_TRUE(Eval<bool>("@r = W(); again = true; @r = null; W@ w = cast<W>(r); return w !is null;")) << log.All();
    EXPECT_TRUE(Eval<bool>("any other; holder.store(@W()); again = true; holder = other; return true;")) << log.All();
}

// A generator of scripts whose callbacks (an order, opCmp, opEquals, a
// constructor, a destructor) change the containers in random ways while
// calls of those containers run, and whose stores release objects through
// their owners (elements of handles, of interfaces and of values, members,
// globals, holders) while the released objects' destructors change those
// owners, run new text or hand the engine to a script thread that rebuilds
// them; the engine then closes: every script ends, nothing is reported.
class CReentryScripts
{
public:
    explicit CReentryScripts(unsigned seed)
        : m_random(seed)
    {
    }

    std::string Make()
    {
        std::string code = R"(
            int budget = 40;
            class Node {
                int v;
                Node() { v = 0; Touch(); }
                Node(int x) { v = x; }
                ~Node() { Touch(); }
                int opCmp(const Node &in o) const { Touch(); return v - o.v; }
                bool opEquals(const Node &in o) const { Touch(); return v == o.v; }
            }
            array<Node@> a;
            array<Node@> b;
            array<Node> values;
            array<int> ints;
            array<string> texts;
            dictionary d;
            any holder;
            ref r;
            interface I {}
            final class H : I { Node@ n; }
            array<H@> ha;
            array<I@> fa;
            Node@ g;
            void Rebuild() { a.resize(0); for (int i = 0; i < 8; i++) a.insertLast(Node(i)); ha.resize(0); ha.resize(8); values.resize(3); }
            bool LessInt(const int &in x, const int &in y) { Touch(); return x < y; }
            bool LessText(const string &in x, const string &in y) { Touch(); return x < y; }
            void Touch() {
                if (budget <= 0) return;
                budget--;
                try {
        )";
        code += Changes(1 + m_random() % 3, "                    ");
        code += R"(
                } catch {}
            }
            void Run() {
                // A script thread a destructor started may hold a container in use meanwhile.
                try { for (int i = 0; i < 12; i++) { a.insertLast(Node(i * 7 % 5)); b.insertLast(null); ints.insertLast(i * 3 % 7); texts.insertLast("t" + i % 4); d.set("k" + i % 3, @Node(i)); } } catch {}
                try { values.resize(6); } catch {}
        )";
        for (int step = 0; step < 8; ++step)
            code += "                try { " + Pick(kCalls) + " } catch {}\n";
        code += R"(
                budget = 0;
            }
        )";
        return code;
    }

private:
    std::string Changes(unsigned count, const std::string& indent)
    {
        std::string text;
        for (unsigned i = 0; i < count; ++i)
            text += indent + "{ " + Pick(kChanges) + " }\n"; // locals may repeat
        return text;
    }

    template <size_t N>
    std::string Pick(const char* const (&list)[N])
    {
        return list[m_random() % N];
    }

    static constexpr const char* kChanges[] = {
        "a.insertLast(Node(3));",
        "if (a.length() > 0) a.removeAt(0);",
        "a.resize(0);",
        "a.resize(30);",
        "a = b;",
        "b = a;",
        "a.reverse();",
        "a.sortAsc();",
        "if (a.length() > 0) @a[0] = null;",
        "a.removeRange(0, 3);",
        "values.resize(0);",
        "values.insertLast(Node(2));",
        "ints.insertLast(5);",
        "ints.resize(0);",
        "texts.resize(0);",
        "texts.insertLast(\"x\");",
        "texts.sortAsc();",
        "d.deleteAll();",
        "d.delete(\"k1\");",
        "d.set(\"k1\", @Node(4));",
        "d[\"k2\"] = 5;",
        "dictionary e; d = e;",
        "a.find(Node(1));",
        "holder.store(@Node(1));",
        "holder.store(3);",
        "@r = Node(2);",
        "@r = null;",
        "ha.resize(0); ha.insertLast(H());",
        "if (ha.length() > 0) @ha[0] = null;",
        "fa.resize(0);",
        "@g = Node(1);",
        "Thread@ t = Thread::CreateThread(Rebuild); t.run(); t.wait(100);",
        "exec(\"a.resize(2); ha.resize(1); values.resize(0);\");",
    };
    static constexpr const char* kCalls[] = {
        "ha.insertLast(H()); @ha[ha.length() - 1].n = Node(1); @ha[ha.length() - 1] = null;",
        "{ H@ h = H(); @h.n = Node(2); fa.insertLast(h); } if (fa.length() > 0) @fa[0] = null;",
        "if (values.length() > 0) values[0] = Node(4);",
        "@g = Node(5); @g = null;",
        "if (a.length() > 0) @a[0] = Node(6);",
        "if (ha.length() > 0 && ha[0] !is null) @ha[0].n = null;",
        "a.sort(function(x, y) { Touch(); return x is null || (y !is null && x.v < y.v); });",
        "a.sortAsc();",
        "a.sortDesc();",
        "a.find(Node(2));",
        "a == b;",
        "values.sortAsc();",
        "values.find(Node(1));",
        "values.resize(20);",
        "values.insertLast(Node(9));",
        "ints.sort(LessInt);",
        "texts.sort(LessText);",
        "a.removeRange(1, 4);",
        "a.resize(2);",
        "a = b;",
        "values.resize(1);",
        "d.set(\"k0\", @Node(1));",
        "d.set(\"k1\", Node(5));",
        "d[\"k2\"] = @Node(6);",
        "d.deleteAll();",
        "d.delete(\"k0\");",
        "dictionary e; e.set(\"x\", @Node(1)); d = e;",
        "holder.store(@Node(7));",
        "holder.store(Node(8));",
        "@r = Node(3);",
        "@r = null;",
    };

    std::mt19937 m_random;
};

TEST(ContainerReentryScripts, CallbacksThatChangeTheirContainersEndCleanly)
{
    CReentryScripts scripts(20261216);
    for (int round = 0; round < 60; ++round) {
        const std::string code = scripts.Make();
        CRecordingLog log;
        Velk::AngelScriptEngine::CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_TRUE(engine.AddScriptCode("generated", code.c_str(), &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All() << code;
        EXPECT_TRUE(engine.ExecuteScript("Run();", &log)) << log.All() << code;
        // A script thread the code started may still run: the engine is
        // taken as the product takes it.
        const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&engine.GetExecutionLock());
        engine.GetEngine()->GarbageCollect();
    }
}

// A script thread sorting half a million strings while the skin's thread runs a
// script every 10 ms (as a timer does): the sort held the skin's thread for
// all of its length before.
TEST_F(ContainerReentry, AScriptThreadSortingManyStringsDoesNotHoldTheSkinsThread)
{
    Build(R"(
        int ticks = 0;
        int sorted = 0;
        array<string> s;
        // In blocks, so that the making stays far inside the run's time.
        void Make() {
            array<string> block;
            for (uint i = 0; i < 1000; i++) block.insertLast("line " + ((i * 7919) % 1009));
            s.reserve(500000);
            for (uint i = 0; i < 500; i++) { block[(i * 31) % 1000] = "row " + ((i * 7919) % 1009); s.insertAt(s.length(), block); }
        }
        void Sort() {
            s.sortAsc();
            bool ascending = s[0] <= s[1] && s[1] <= s[2] && s[s.length() - 2] <= s[s.length() - 1];
            s.sortDesc();
            sorted = ascending && s[0] >= s[1] && s[s.length() - 2] >= s[s.length() - 1] ? 1 : -1;
        }
    )");
    // Turns are measured here, not the run's deadline.
    engine.SetTimeBudget(0);
    ASSERT_TRUE(Exec("Make();")) << log.All();
    ASSERT_TRUE(Exec("Thread@ t = Thread::CreateThread(Sort); t.run();")) << log.All();
    auto longest = Clock::duration::zero();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(120);
    while (Clock::now() < end) {
        const Clock::time_point before = Clock::now();
        EXPECT_TRUE(Exec("ticks++;")) << log.All();
        const bool done = Eval<int>("return sorted;") != 0;
        longest = std::max(longest, Clock::now() - before);
        if (done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double sort = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(Eval<int>("return sorted;"), 1) << log.All();
    // The two sorts take over a second in these builds; a tick waits at most
    // a few turns (held for the whole sort before). A busy machine may keep a
    // turn's end waiting for a processor, more so in the slower build.
    EXPECT_LT(std::chrono::duration<double>(longest).count(), std::max(0.2 * VelkTest::kBuildSlowdown, sort / 3))
        << sort;
}

} // namespace

// A handle stored into an element is written before the element's old
// object is released: a destructor run by that release may change the
// array's storage as it likes (before, the store wrote through the element's
// address taken before the release: an element lost, freed memory written).
TEST_F(ContainerReentry, ADestructorRunByAStoreIntoAnElementMayChangeItsArray)
{
    Build(R"(
        string change;
        interface I {}
        class B {}
        class N : B, I {
            int v;
            N(int x) { v = x; }
            ~N() { string c = change; change = ""; if (c != "") exec(c); }
        }
        array<N@> a;
        array<B@> bases;
        array<I@> faces;
        string Shape(array<N@>@ x) { string s; for (uint i = 0; i < x.length() && i < 4; i++) s += (x[i] is null ? "-" : ("" + x[i].v)) + " "; return s + x.length(); }
    )");
    // What @a[0] = null leaves once N(1)'s destructor ran the change.
    const struct
    {
        const char* change;
        const char* shape;
    } cases[] = {
        {"for (int i = 0; i < 100; i++) a.insertLast(null);", "- 2 3 - 103"},
        {"a.insertAt(0, N(9));", "9 - 2 3 4"},
        {"a.removeAt(0);", "2 3 2"},
        {"a.removeRange(0, 2);", "3 1"},
        {"a.removeLast();", "- 2 2"},
        {"a.resize(0);", "0"},
        {"a.resize(500);", "- 2 3 - 500"},
        {"a.reserve(1000);", "- 2 3 3"},
        {"array<N@> none; a = none;", "0"},
        {"a.reverse();", "3 2 - 3"},
        {"a.sort(function(x, y) { return x !is null && (y is null || x.v > y.v); });", "3 2 - 3"},
        // The destructor's own store into the element, then a change.
        {"@a[0] = N(7); a.removeAt(1);", "7 3 2"},
        {"@a[0] = null; a.resize(300);", "- 2 3 - 300"},
        {"bases.resize(300);", "- 2 3 3"},
        {"faces.insertLast(null);", "- 2 3 3"},
    };
    for (const auto& c : cases) {
        log.Clear();
        ASSERT_TRUE(Exec("change = \"\"; a.resize(0); a.insertLast(N(1)); a.insertLast(N(2)); a.insertLast(N(3));")) << log.All();
        EXPECT_TRUE(Exec(std::string("change = \"") + c.change + "\"; @a[0] = null;")) << c.change << "\n" << log.All();
        EXPECT_EQ(Eval<std::string>("return Shape(a);"), c.shape) << c.change << "\n" << log.All();
    }
    EXPECT_TRUE(Exec("change = \"\"; a.resize(0);")) << log.All();
}

namespace {

// Scripts whose Run() releases an object (through a store into an array's
// element, a member, a global, a holder, a copy) whose owner's destructor,
// or the destructor of something it owns, changes the storage the store
// writes into. Each is run from a call, from a global's initialiser (a
// global object's constructor runs Run()) and left to the engine's close: it ends,
// no check of the library fails, nothing is written where it was freed.
struct CReleaseForm
{
    const char* name;
    const char* script;
};

const CReleaseForm kReleaseForms[] = {
    // An array of holders, the held object's destructor resizes the array:
    // no destructor of the holder's class on the stack.
    {"ElementHolderMember", R"(
        array<H@> ha;
        final class N { ~N() { ha.resize(0); for (int i = 0; i < 40; i++) ha.insertLast(H()); } }
        class H { N@ n; }
        bool Run() { ha.insertLast(H()); @ha[0].n = N(); @ha[0] = null; return true; }
        bool Check() { return ha.length() == 40; })"},
    // The same through an interface the holder implements.
    {"ElementInterfaceMember", R"(
        interface I {}
        array<I@> ha;
        final class N { ~N() { ha.resize(0); for (int i = 0; i < 40; i++) ha.insertLast(H()); } }
        class H : I { N@ n; }
        bool Run() { H@ h = H(); @h.n = N(); ha.insertLast(h); @h = null; @ha[0] = null; return true; }
        bool Check() { return ha.length() == 40; })"},
    // A member U@ of T in array<T@>, U's destructor changes the array.
    {"ElementMemberOfMember", R"(
        array<T@> a;
        class U { ~U() { a.removeAt(0); a.insertLast(T()); a.insertLast(T()); } }
        class T { U@ u; }
        bool Run() { a.insertLast(T()); @a[0].u = U(); @a[0] = T(); return true; }
        bool Check() { return a.length() == 2; })"},
    // Nested holders: the innermost object's destructor rebuilds the outer array.
    {"NestedHolders", R"(
        array<A@> outer;
        class N { ~N() { outer.resize(0); outer.resize(64); } }
        class C { N@ n; }
        class B { C@ c; }
        class A { B@ b; }
        bool Run() { A@ x = A(); @x.b = B(); @x.b.c = C(); @x.b.c.n = N(); outer.insertLast(x); @x = null; @outer[0] = null; return true; }
        bool Check() { return outer.length() == 64; })"},
    // A value copy into an element whose old member's destructor removes that element.
    {"ValueCopyIntoElement", R"(
        array<T> a(1);
        class U { ~U() { a.removeAt(0); } }
        class T { U@ u; int v; }
        bool Run() { @a[0].u = U(); T t; t.v = 5; a[0] = t; return true; }
        bool Check() { return a.length() == 0; })"},
    // An array assignment whose replaced handles' destructors change both arrays.
    {"ArrayAssignment", R"(
        array<N@> a, b;
        class N { ~N() { a.resize(0); b.resize(100); } }
        bool Run() { a.insertLast(N()); a.insertLast(N()); b.resize(2); a = b; return true; }
        bool Check() { return a.length() == 0 && b.length() == 100; })"},
    // A member store whose release frees the object the member belongs to.
    {"MemberOfFreedOwner", R"(
        final class N { ~N() { @h = null; } }
        final class H { N@ n; int v; }
        H@ h = H();
        bool Run() { @h.n = N(); @h.n = null; return true; }
        bool Check() { return h is null; })"},
    // A global store whose release stores into the same global again.
    {"GlobalStoredAgain", R"(
        int made = 0;
        class N { ~N() { if (made < 5) { made++; @g = N(); } } }
        N@ g;
        bool Run() { @g = N(); @g = null; return true; }
        bool Check() { return made == 1 && g !is null; })"},
    // A cycle only the module's close lets go: the collection after it runs
    // the destructor, which stores into variables emptied for good.
    {"GlobalsStoredAfterTheClose", R"(
        funcdef void F();
        class Other { array<int> data = {1, 2}; Other@ next; }
        Other@ kept;
        array<int>@ ints;
        F@ f;
        class N { N@ self; ~N() { @kept = Other(); @ints = array<int>(3); @f = function() {}; } }
        N@ root;
        bool Run() { @root = N(); @root.self = root; return true; }
        bool Check() { return root !is null; })"},
    // Holders (any, ref, dictionary) whose old value's destructor refills them.
    {"Holders", R"(
        any holder; ref r; dictionary d;
        int runs = 0;
        class N { ~N() { if (runs++ < 20) { holder.store(@N()); @r = N(); d.set("a", @N()); d.deleteAll(); } } }
        bool Run() { holder.store(@N()); holder.store(1); @r = N(); @r = null; d.set("a", @N()); d.set("a", 2); return true; }
        bool Check() { return runs > 0; })"},
    // A destructor that puts an object into a dictionary while the
    // dictionary is emptied (at the close, by its collector).
    {"DictionaryFilledAsItEmpties", R"(
        dictionary d;
        class Z { ~Z() { d.set("z", @Z()); } }
        bool Run() { d.set("a", @Z()); d.set("s", "text"); return true; }
        bool Check() { return d.exists("a"); })"},
    {"DictionaryFilledWithStrings", R"(
        dictionary d;
        class Z { ~Z() { d.set("z" + d.getSize(), "text"); } }
        bool Run() { d.set("a", @Z()); d.deleteAll(); d.set("b", @Z()); return true; }
        bool Check() { return d.exists("z0") && d.exists("b"); })"},
};

class ReleaseForm : public ::testing::TestWithParam<CReleaseForm>
{
};

// Runs the form in an engine of its own (Run() from the statement, or from a
// global's initialiser when there is none), collects its garbage, checks
// it and closes the engine: what the library wrote to the standard error (a
// failed check) is returned.
std::string RunForm(const std::string& script, const char* statement, CRecordingLog& log, bool& checked)
{
    testing::internal::CaptureStderr();
    {
        Velk::AngelScriptEngine::CASEngine engine(&log);
        checked = engine.Init(&log, true, false) && engine.AddScriptCode("form", script.c_str(), &log, 0) &&
                  engine.BuildScripts(&log) && (!statement || engine.ExecuteScript(statement, &log));
        engine.GetEngine()->GarbageCollect();
        bool right = false;
        checked = checked && engine.EvaluateScript("return Check();", &right, AngelScript::asTYPEID_BOOL, &log) && right;
    }
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_P(ReleaseForm, EndsCleanlyFromACallAtLoadAndAtClose)
{
    const CReleaseForm& form = GetParam();
    for (const bool atLoad : {false, true}) {
        CRecordingLog log;
        bool checked = false;
        const std::string errors = atLoad ? RunForm(std::string(form.script) + "\nclass Loader { Loader() { Run(); } } Loader loader;", nullptr, log, checked)
                                          : RunForm(form.script, "Run();", log, checked);
        EXPECT_TRUE(checked) << (atLoad ? "at load\n" : "from a call\n") << log.All();
        EXPECT_EQ(errors.find("AngelScript"), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, ReleaseForm, ::testing::ValuesIn(kReleaseForms),
                         [](const ::testing::TestParamInfo<CReleaseForm>& info) { return std::string(info.param.name); });

// A destructor run by a store hands the engine to a script thread (it waits
// for it) that rebuilds the very array being stored into, even of the
// destructor's own type, and fills an array of ints where the old storage
// was: the store was written before, so nothing of the handle lands in the
// ints, and the thread's array is whole.
TEST_F(ContainerReentry, ADestructorThatHandsTheEngineToAThreadDuringAStore)
{
    Build(R"(
        array<H@> ha;
        array<N@> own;
        array<array<int>@> filler;
        class H { N@ n; }
        void Rebuild() {
            ha.resize(0); own.resize(0);
            for (int i = 0; i < 64; i++) { ha.insertLast(H()); own.insertLast(null); }
            for (int i = 0; i < 64; i++) { array<int> f(16, 7); filler.insertLast(f); }
        }
        final class N { ~N() { Thread@ t = Thread::CreateThread(Rebuild); t.run(); t.wait(); } }
        bool Clean() {
            for (uint i = 0; i < filler.length(); i++) for (uint j = 0; j < 16; j++) if (filler[i][j] != 7) return false;
            return ha.length() == 64 && own.length() == 64;
        }
    )");
    const char* const stores[] = {
        "ha.insertLast(H()); @ha[0].n = N(); @ha[0] = null;",
        "own.insertLast(N()); @own[0] = null;",
        "own.insertLast(N()); own.removeAt(0);",
        "ha.insertLast(H()); @ha[0].n = N(); ha.resize(0);",
    };
    for (const char* store : stores) {
        log.Clear();
        ASSERT_TRUE(Exec("ha.resize(0); own.resize(0); filler.resize(0);")) << log.All();
        EXPECT_TRUE(Exec(store)) << store << "\n" << log.All();
        EXPECT_TRUE(Eval<bool>("return Clean();")) << store << "\n" << log.All();
    }
}

// Builds the script in an engine of its own, runs `run` (if any) and closes
// the engine: nothing along the way ends in a script exception.
static void RunAndClose(const char* script, const char* run)
{
    SCOPED_TRACE(script);
    CRecordingLog log;
    {
        Velk::AngelScriptEngine::CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_TRUE(engine.AddScriptCode("close", script, &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
        if (run)
            EXPECT_TRUE(engine.ExecuteScript(run, &log)) << log.All();
    }
    EXPECT_FALSE(log.Contains("Exception")) << log.All();
}

// The engine's close drops the handles its collected objects hold: a
// destructor run by that (even an empty one) could have the collector free
// the object being walked (heap-use-after-free at the close).
TEST(ContainerReentryAtClose, DestructorsRunAsTheEngineClosesFreeNothingBeingWalked)
{
    const char* const scripts[] = {
        "class N { ~N() {} } class H { N@ m; } H@ h = H(); void Run() { @h.m = N(); @h = null; }",
        "class N { ~N() { @h = null; } } class H { N@ m; } H@ h = H(); void Run() { @h.m = N(); }",
        "class N { ~N() { @h = null; } } class H { N@ m; H@ next; } H@ h = H(); void Run() { @h.next = H(); @h.next.m = N(); @h.m = N(); }",
    };
    for (const char* script : scripts)
        RunAndClose(script, "Run();");
}

// Destructors that the collection after the modules' close runs (of objects
// in a cycle, made by destructors the close ran) store new objects into the
// closed module's variables whenever they are empty: the close ends, and
// what they stored goes with the engine (a leak under LeakSanitizer before).
TEST(ContainerReentryAtClose, WhatDestructorsStoreAfterTheModulesCloseGoesWithTheEngine)
{
    const char* const scripts[] = {
        "class N { N@ n; ~N() { N c; @c.n = c; if (g is null) @g = N(); } } N@ g = N();",
        "class N { N@ n; ~N() { N c; @c.n = c; if (ga is null) { array<N@> a = {N()}; @ga = a; } } } array<N@>@ ga = {N()};",
        "class N { N@ n; ~N() { N c; @c.n = c; if (gd is null) { @gd = dictionary(); gd.set(\"n\", @N()); } } } dictionary@ gd; N@ g = N();",
    };
    for (const char* script : scripts)
        RunAndClose(script, nullptr);
}
