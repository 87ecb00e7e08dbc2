// Whole script programs over the language, compiled and run. The input is
// the stream of choices the program is made from (every byte sequence makes
// a program that compiles), so a corpus entry or a crash replays the same
// program:
//   a byte of flags (bit 0: the first body also runs from a global's
//   initialiser at load; bit 1: the engine closes while a script thread is
//   inside a long call; bits 2-3: how long the thread's text is), then the
//   actions of the class's callbacks in the order of the text (its
//   constructors, destructor, methods, opAssign, opEquals, opCmp, opAdd,
//   opAddAssign, opIndex, property accessors, then the functions taking
//   &in, &out, &inout and handles), a byte each (two from 224 on), then
//   three bodies of statements: a count, then per statement a byte and its
//   operands' bytes from left to right (a lambda's action among them).
// Callbacks drop or change what they were given: they empty the container
// the object was reached through, null the global handle or the member it
// was reached through, refill arrays and dictionaries, run new text or start
// a script thread. Statements pass objects reached through globals, members,
// elements and handles by reference, assign from elements, compare, sort and
// search containers of values and of handles, call funcdefs, lambdas,
// delegates and interfaces, and hand the engine to script threads inside
// long calls (split, the sorts). The engine has the product's limits set
// low. Whatever a program does ends, without a sanitizer report or a failed
// check of the script library, the engine closes without a leak, and an
// engine made before still runs scripts.

#include "fuzz/FuzzSupport.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// What a callback does to what it was given (each guarded by the program's
// budget, so that re-entry ends).
const char* const kActions[] = {
    "",
    "va.resize(0);",
    "if (va.length() > 0) va.removeAt(0);",
    "@gv = null;",
    "@gh = null;",
    "if (gh !is null) @gh.v = null;",
    "vh.resize(0);",
    "if (vh.length() > 0) @vh[0] = null;",
    "d.deleteAll();",
    "dh.deleteAll();",
    "va.insertLast(V(7)); va.insertLast(V(8));",
    "@gv = V(3);",
    "@gh = H(); @gh.v = V(4); gh.vv.resize(2); gh.vs.insertLast(V(5));",
    "if (gh !is null) { gh.vv.resize(0); gh.vs.resize(0); }",
    "@gi = null;",
    "@gf = null;",
    "nested.resize(0);",
    "exec(\"va.resize(0); @gv = null; vh.resize(0);\");",
    "vh.insertLast(V(9)); vh.insertLast(null);",
    "sa.resize(0); gs = \"\";",
    "text = \"\"; words.resize(0);",
    "for (uint i = 0; i < va.length(); i++) va[i].x = -va[i].x;",
    "if (gh !is null) @gh.next = null;",
    "gval.data.resize(0); @gval.link = null;",
    "d.set(\"v\", V(6)); dh.set(\"h\", @V(6));",
    "@ga = null;",
    "Spawn(1);",
    "va.reverse(); vh.reverse();",
    "if (gh !is null) @gh.d = null;",
    "{ any a; a.store(@gv); @gv = null; }",
};

// Objects of the program reached by reference: through globals, members,
// elements, handles, a dictionary, an interface, a local.
// An exec's text takes the first kPlainRefs; a reference written to
// (&out) or made a handle of (@) any but the last kCastRefs.
const char* const kRefs[] = {
    "gv", "gh.v", "gh.val", "va[0]", "vh[0]", "gval", "gh.vs[0]", "gh.vv[0]", "nested[0][0]", "va[va.length() - 1]",
    "gval.link", "ga[0]", "gh.next.val", "loc", "cast<V>(gi)", "cast<V>(dh[\"h\"])",
};
constexpr size_t kPlainRefs = 11;
constexpr size_t kCastRefs = 2;

// Strings reached by reference.
const char* const kStrings[] = {"gs", "sa[0]", "words[0]", "gval.s", "gh.val.s", "text", "va[0].s"};

class CProgram
{
public:
    explicit CProgram(VelkFuzz::CInput& input) : m_input(input) {}

    std::string Make(uint8_t flags)
    {
        const bool atLoad = (flags & 1) != 0;
        std::string text = Expand(R"(
int budget = 0;
bool Spend() { return budget-- > 0; }
interface I { int get(); void put(int v); }
funcdef int F(int);
funcdef void A();
class V : I {
    int x = 0;
    string s = "v";
    array<int> data = {1, 2, 3};
    V@ link;
    V() { if (Spend()) { $A } }
    V(int a) { x = a; s = "v" + a; if (Spend()) { $A } }
    ~V() { if (Spend()) { $A } }
    int get() { if (Spend()) { $A } return x; }
    void put(int v) { x = v; }
    void touch() { if (Spend()) { $A } x++; }
    V& opAssign(const V &in o) { if (Spend()) { $A } x = o.x; s = o.s; data = o.data; return this; }
    bool opEquals(const V &in o) const { if (Spend()) { $A } return x == o.x && s == o.s; }
    int opCmp(const V &in o) const { if (Spend()) { $A } return x < o.x ? -1 : (x > o.x ? 1 : 0); }
    V@ opAdd(const V &in o) const { if (Spend()) { $A } return V(x + o.x); }
    V& opAddAssign(const V &in o) { if (Spend()) { $A } x += o.x; data.insertLast(o.x); return this; }
    int opIndex(int i) const { if (Spend()) { $A } return i >= 0 && uint(i) < data.length() ? data[i] : x; }
    int get_p() const { if (Spend()) { $A } return x; }
    void set_p(int v) { if (Spend()) { $A } x = v; }
}
class H { V@ v = V(10); V val; H@ next; array<V@> vs = {V(11)}; array<V> vv = array<V>(2); dictionary@ d = dictionary(); }
V@ gv;
H@ gh;
array<V> va;
array<V@> vh;
array<V>@ ga;
array<array<V@>> nested;
dictionary d;
dictionary dh;
I@ gi;
F@ gf;
V gval;
string gs;
array<string> sa;
string text;
array<string> words;
Thread@ worker;
int ByIn(const V &in o) { if (Spend()) { $A } return o.x + int(o.data.length()); }
int ByInOut(V &inout o) { if (Spend()) { $A } o.x = 99; o.data.insertLast(99); return o.x; }
void ByOut(V &out o) { if (Spend()) { $A } o.x = 5; }
int ByHandle(V@ h) { if (Spend()) { $A } return h is null ? -1 : h.x; }
int StrIn(const string &in t) { if (Spend()) { $A } return int(t.length()); }
void StrOut(string &out t) { if (Spend()) { $A } t = "out"; }
void Fill() {
    @gv = V(1);
    @gh = H(); @gh.next = H(); @gh.next.next = gh;
    va.resize(0); for (int i = 0; i < 4; i++) va.insertLast(V(4 - i));
    vh.resize(0); for (int i = 0; i < 4; i++) vh.insertLast(V(i * 3 % 4));
    @ga = va;
    nested.resize(0); nested.insertLast(vh);
    d.set("v", V(2)); dh.set("h", @V(3));
    @gi = va[0];
    @gf = function(a) { return a + 1; };
    @gval.link = V(6);
    gs = "text"; sa = {"b", "a", "c"};
}
void MakeText(int n) {
    text = "kiwi,apple,fig,banana,cherry,date,elder,grape,";
    for (int i = 0; i < n; i++) text += text;
    words = text.split(",");
}
void WorkSplit() { array<string>@ parts = text.split(","); parts.sortAsc(); words = parts; }
void WorkSortWords() { words.sortDesc(); words.sortAsc(); }
void WorkSortValues() { budget = 8; va.sortAsc(); vh.sortDesc(); }
void WorkJoin() { text = join(words, ","); }
void Spawn(int kind) {
    if (worker !is null && worker.isRunning()) return;
    if (kind == 0) @worker = Thread::CreateThread(WorkSplit);
    else if (kind == 1) @worker = Thread::CreateThread(WorkSortWords);
    else if (kind == 2) @worker = Thread::CreateThread(WorkSortValues);
    else @worker = Thread::CreateThread(WorkJoin);
    if (worker !is null) worker.run();
}
)");
        const int textSize = 6 + ((flags >> 2) & 3);
        for (int body = 0; body < 3; ++body) {
            text += "void Run" + std::to_string(body) + "() {\n    budget = 48;\n";
            if (body == 0)
                text += "    Fill(); MakeText(" + std::to_string(textSize) + ");\n";
            text += "    V@ loc = V(20);\n";
            const int count = 1 + m_input.Byte() % 16;
            for (int i = 0; i < count; ++i) {
                const char* statement = Statement();
                text += "    try { " + Expand(statement) + " } catch {}\n";
            }
            text += "}\n";
        }
        if (atLoad)
            text += "class Loader { Loader() { Run0(); } }\nLoader loader;\n";
        return text;
    }

private:
    // The text with its marks replaced, left to right, each by the next
    // choice: $A an action, $R a reference, $L one that can be written to,
    // $P one for an exec's text, $S a string, $N a small number, $W a short
    // wait, $T a text's size. (Left to right in every compiler: an input is
    // the same program in the fuzz and the plain build.)
    std::string Expand(const char* text)
    {
        std::string out;
        for (const char* c = text; *c; ++c) {
            if (c[0] != '$' || !c[1]) {
                out += *c;
                continue;
            }
            switch (*++c) {
            case 'A': out += Action(); break;
            case 'R': out += kRefs[m_input.Byte() % std::size(kRefs)]; break;
            case 'L': out += kRefs[m_input.Byte() % (std::size(kRefs) - kCastRefs)]; break;
            case 'P': out += kRefs[m_input.Byte() % kPlainRefs]; break;
            case 'S': out += kStrings[m_input.Byte() % std::size(kStrings)]; break;
            case 'N': out += std::to_string(m_input.Byte() % 4); break;
            case 'W': out += std::to_string(m_input.Byte() % 20); break;
            case 'T': out += std::to_string(4 + m_input.Byte() % 4); break;
            default: out += '$'; out += *c; break;
            }
        }
        return out;
    }

    std::string Action()
    {
        const uint8_t b = m_input.Byte();
        std::string action = kActions[b % std::size(kActions)];
        // Now and then two.
        if (b >= 224) {
            action += ' ';
            action += kActions[m_input.Byte() % std::size(kActions)];
        }
        return action;
    }

    // A statement, its operands still to choose.
    const char* Statement()
    {
        switch (m_input.Byte() % 44) {
        case 0: return "ByIn($R);";
        case 1: return "ByInOut($R);";
        case 2: return "ByOut($L);";
        case 3: return "ByHandle($R);";
        case 4: return "V t; t = $R;";
        case 5: return "gval = $R;";
        case 6: return "$R = $R;";
        case 7: return "bool b = $R == $R;";
        case 8: return "int c = $R < $R ? 1 : 0;";
        case 9: return "V@ s = $R + $R;";
        case 10: return "$R += $R;";
        case 11: return "int e = $R[$N];";
        case 12: return "$R.p = $R.p + 1;";
        case 13: return "va.sortAsc();";
        case 14: return "vh.sortDesc();";
        case 15: return "int f = va.find($R);";
        case 16: return "int f = vh.findByRef($R);";
        case 17: return "va.insertAt(0, $R);";
        case 18: return "bool q = va == ga; bool r = vh == nested[0];";
        case 19: return "va.sort(function(a, b) { if (Spend()) { $A } return a.x < b.x; });";
        case 20: return "vh.sort(function(a, b) { if (Spend()) { $A } return a !is null && b !is null && a.x > b.x; });";
        case 21: return "F@ f = function(a) { if (Spend()) { $A } return a + 1; }; f($N);";
        case 22: return "@gf = function(a) { if (Spend()) { $A } return a * 2; }; gf(3);";
        case 23: return "A@ m = A($R.touch); $A m();";
        case 24: return "I@ i = $R; $A i.put(i.get() + 1);";
        case 25: return "d.set(\"v\", $R);";
        case 26: return "dh.set(\"h\", @$L);";
        case 27: return "V w; d.get(\"v\", w); V@ y = cast<V>(dh[\"h\"]); if (y !is null) y.x++;";
        case 28: return "Spawn($N);";
        case 29: return "if (worker !is null) worker.wait($W);";
        case 30: return "for (uint i = 0; i < va.length(); i++) ByInOut(va[i]);";
        case 31: return "V t2; for (uint i = 0; i < vh.length(); i++) t2 = vh[i];";
        case 32: return "@gh.next = gh; @gh.v.link = gh.v;";
        case 33: return "nested.insertLast(vh); nested[nested.length() - 1].insertLast($R);";
        case 34: return "gh.d.set(\"k\", @$L); V@ k = cast<V>(gh.d[\"k\"]); k.touch();";
        case 35: return "$R.data.sortAsc(); $R.touch();";
        case 36: return "Fill();";
        case 37: return "@vh[0] = $R; @gv = $R;";
        case 38: return "StrIn($S); StrOut($S);";
        case 39: return "string u = $S; $S = u + $S;";
        case 40: return "text = \"\"; words.resize(0); va.resize(0); vh.resize(0);";
        case 41: return "exec(\"$P.touch(); ByInOut($P);\");";
        case 42: return "MakeText($T);";
        default: return "array<V> copy = va; copy.sortDesc(); va = copy;";
        }
    }

    VelkFuzz::CInput& m_input;
};

// The user's folders of the process go to a temporary home once.
void UseTemporaryHome()
{
    static const bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-program-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return false;
        const std::filesystem::path home(pattern);
        std::filesystem::create_directories(home / "data");
        std::filesystem::create_directories(home / "documents");
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "documents").c_str(), 1);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    VelkFuzz::StopOnScriptLibraryFailedChecks();
    UseTemporaryHome();
    VelkFuzz::CInput input(data, size);
    const uint8_t flags = input.Byte();
    const bool atLoad = (flags & 1) != 0;
    const bool closeInThread = (flags & 2) != 0;
    const std::string program = CProgram(input).Make(flags);
    {
        Velk::AngelScriptEngine::CASEngine engine;
        engine.SetTimeBudget(200);
        engine.SetMaxScriptThreads(4);
        engine.SetMaxObjectBytes(size_t(1) << 21);
        engine.SetMaxObjectCount(4000);
        FUZZ_CHECK(engine.Init(nullptr, true, false));
        const bool built = engine.AddScriptCode("program", program.c_str(), nullptr, 0) && engine.BuildScripts(nullptr);
        // Every program made compiles (at load, its first body may be
        // stopped by the budget or an exception).
        if (!built && !atLoad) {
            std::fprintf(stderr, "%s\n", program.c_str());
            FUZZ_CHECK(built);
        }
        if (built) {
            for (const char* run : {"Run0();", "Run1();", "Run2();"}) {
                if (!atLoad || run[3] != '0')
                    engine.ExecuteScript(run, nullptr);
            }
            if (closeInThread)
                engine.ExecuteScript("@worker = null; Spawn(0);", nullptr);
            else
                engine.ExecuteScript("if (worker !is null) worker.wait(200);", nullptr);
            engine.GarbageCollectFull();
        }
    }
    // An engine made before still runs scripts (one made per input would
    // cost a third of the run).
    static Velk::AngelScriptEngine::CASEngine after;
    static const bool made = after.Init(nullptr, true, false);
    FUZZ_CHECK(made);
    int two = 0;
    FUZZ_CHECK(after.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, nullptr) && two == 2);
    return 0;
}
