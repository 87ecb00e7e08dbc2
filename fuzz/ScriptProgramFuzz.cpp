// Whole script programs over the language, compiled and run. The input is
// the stream of choices the program is made from, so a corpus entry or a
// crash replays the same program:
//   a byte of flags (bit 0: the first body also runs from a global's
//   initialiser at load; bit 1: the engine closes while a script thread is
//   inside a long call; bits 2-3: how long the thread's text is; bit 4: the
//   wider language below; bit 5: the program has a fault, so that its build
//   fails or its initialisation stops; bit 6: the bodies are a second
//   section of the module; bit 7: the program is built a second time in the
//   same engine, without its fault, and run again),
//   with bit 5 two bytes: which fault and where,
//   then the actions of the class's callbacks in the order of the text (its
//   constructors, destructor, methods, opAssign, opEquals, opCmp, opAdd,
//   opAddAssign, opIndex, property accessors, then the functions taking
//   &in, &out, &inout and handles; with bit 4 then those of W's operators,
//   its destructor's use of `this`, and of the functions of threads), a byte
//   each (two from 224 on; with bit 4 up to four from 200 on), then three
//   bodies of statements: a count, then per statement a byte and its
//   operands' bytes from left to right (a lambda's action among them).
// Without bits 4-7 every byte sequence makes the same program as before
// those bits were read (old corpus entries and reproducers replay as they
// were found), and every such program compiles.
// Callbacks drop or change what they were given: they empty the container
// the object was reached through, null the global handle or the member it
// was reached through, refill arrays and dictionaries, run new text, start
// a script thread, or (bit 4) throw, send to a thread, or make arrays by
// count and value, by list or by copy. Statements pass objects reached
// through globals, members, elements and handles by reference, assign from
// elements, compare, sort and search containers of values and of handles,
// call funcdefs, lambdas, delegates and interfaces, and hand the engine to
// script threads inside long calls (split, the sorts); with bit 4 they also
// make arrays whose one allocation meets the limits, pass operands that
// another operand's evaluation drops, reach containers through owners a
// callback drops, store into dictionaries by index, use W's operators
// (opCall, opNeg, opPostInc, opConv, opImplConv, get/set_opIndex, handle
// accessors, methods returning V&), keep messages for threads and leave
// receivers blocked at the close. The engine has the product's limits set
// low. Whatever a program does ends, without a sanitizer report or a failed
// check of the script library, the engine closes without a leak, and an
// engine made before still runs scripts.
//
// Under the differential oracle (FuzzSupport.h) the same program runs on the
// library as Debian ships it: the outcome compared is the builds' verdicts
// and their messages' lines, the runs' ends and exceptions (kind and line),
// and a digest of the globals the program leaves.

#include "fuzz/FuzzSupport.h"
#include "script/bindings/ContainerGuard.h"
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

// With the wider language: more that callbacks do, and more objects reached
// by reference (all of which can be written to and made handles of).
const char* const kMoreActions[] = {
    "throw(\"callback\");",
    "{ V@ n; n.x = 1; }",
    "{ array<int> e; e[1] = 0; }",
    "@gw = null;",
    "ws.resize(0);",
    "if (gw !is null) gw.items.resize(0);",
    "dw.deleteAll();",
    "d[\"k\"] = 3; dh[\"h\"] = @V(5);",
    "ai = array<int>(3, 9);",
    "va = array<V>(2, V(5));",
    "vh = {null, V(1)};",
    "if (gt !is null) { any a; a.store(1); gt.send(a); }",
    "@gt = null;",
    "if (gw !is null) @gw.hv = null;",
    "{ array<V> c(3); va = c; }",
    "if (gw !is null) { gw.val.data.resize(0); @gw.val.link = null; }",
};
const char* const kMoreRefs[] = {"gw.val", "gw.ref()", "gw.items[0]", "ws[0].val", "gw.item(0)", "cast<V>(d[\"k\"])"};
// Element counts for arrays made whole: small ones, and ones the limits
// refuse in one allocation.
const char* const kCounts[] = {"0", "3", "1000", "300000", "70000000", "200000000", "1073741824", "20000000"};
// What W's destructor does with the object it ends.
const char* const kDestructorKeeps[] = {
    "", "@gw = this;", "ws.insertLast(this);", "dw.set(\"w\", @this);", "{ any a; a.store(@this); }",
    "@gw = this; @gw = null;",
};

// The wider language's declarations (after the class V and the functions).
const char* const kMoreText = R"(
class W {
    int x = 1;
    V val;
    V@ hv;
    array<V> items = {V(1), V(2)};
    ~W() { if (Spend()) { $A } $K }
    int opCall(int a) { if (Spend()) { $A } return a + x; }
    W@ opNeg() { if (Spend()) { $A } W w; w.x = -x; return w; }
    W& opPostInc() { if (Spend()) { $A } x++; return this; }
    int opConv() const { if (Spend()) { $A } return x; }
    string opImplConv() const { if (Spend()) { $A } return "w" + x; }
    int get_opIndex(int i) const { if (Spend()) { $A } return i >= 0 && uint(i) < items.length() ? items[i].x : x; }
    void set_opIndex(int i, int v) { if (Spend()) { $A } if (i >= 0 && uint(i) < items.length()) items[i].x = v; }
    V@ get_hp() const { if (Spend()) { $A } return hv; }
    void set_hp(V@ h) { if (Spend()) { $A } @hv = h; }
    V& ref() { if (Spend()) { $A } return val; }
    V& item(int i) { if (Spend()) { $A } return items[i]; }
}
W@ gw = W();
array<W@> ws;
dictionary dw;
Thread@ gt;
array<int> ai = {1, 2, 3};
int Act() { if (Spend()) { $A } return 1; }
V@ Make() { if (Spend()) { $A } return V(12); }
int Two(V &inout a, int b) { if (Spend()) { $A } a.x += b; return a.x; }
int TwoIn(const V &in a, const V &in b) { if (Spend()) { $A } return a.x - b.x; }
void Talk() { any@ m = Thread::Receive($W); if (Spend()) { $A } any a; a.store(2); Thread::Send(a); }
void Hold() { any@ m = Thread::ReceiveForever(); }
void DropSelf() { @gt = null; array<int> f(64, 1); }
)";

// Statements of the wider language, operands still to choose.
const char* const kMoreStatements[] = {
    "array<int> a1($C, $N); ai = a1;",
    "array<V> a2($N, V($N)); va = a2;",
    "array<V@> a3($N, $R); vh = a3;",
    "array<bool> a4($C, true);",
    "array<string> a5($C, \"x\");",
    "array<double> a6($C, 1.5);",
    "array<int> a7 = {1, 2, Act(), 4}; ai = a7;",
    "array<V> a8 = {$R, Make(), $R}; va = a8;",
    "array<V@> a9 = {$R, null, Make()}; vh = a9;",
    "array<V> c1 = va; array<V@> c2 = vh; nested.insertLast(c2); va = c1;",
    "ai.resize($C);",
    "va.resize($C);",
    "$L = Make();",
    "Two($L, Act());",
    "int z = TwoIn($R, Make());",
    "va[Act() - 1] = $R;",
    "$L.x = Act();",
    "int z = $R.x + Act() + $R.x;",
    "gh.vv[Act() - 1] = $R;",
    "for (uint i = 0; i < gh.vv.length(); i++) gh.vv[i].touch();",
    "gh.vs.sort(function(a, b) { if (Spend()) { $A } return a !is null && b !is null && a.x < b.x; });",
    "d[\"k\"] = $R; V@ z = cast<V>(d[\"k\"]);",
    "dh[\"h\"] = @$L;",
    "d[\"n\"] = Act(); int dn = int(d[\"n\"]);",
    "gh.d[\"k\"] = @Make(); gh.d[\"n\"] = Act();",
    "@gw = W(); ws.insertLast(gw);",
    "int z = gw($N);",
    "W@ n = -gw; ws.insertLast(n);",
    "gw++;",
    "int z = int(gw);",
    "string z = gw;",
    "int z = gw[$N]; gw[$N] = z + 1;",
    "@gw.hp = $R; V@ z = gw.hp;",
    "gw.ref() = $R; gw.ref().touch();",
    "ByInOut(gw.ref());",
    "gw.item($N % 2) = $R;",
    "@gw = null; ws.resize(0);",
    "ws.insertLast(W()); ws[ws.length() - 1].ref() = $R;",
    "dw.set(\"w\", @W()); W@ z = cast<W>(dw[\"w\"]); z.ref().touch();",
    ("if (gt is null || !gt.isRunning()) { @gt = Thread::CreateThread(Talk); gt.run(); } "
     "any a; a.store(@$L); gt.send(a); any@ r = gt.receive($W);"),
    "@gt = Thread::CreateThread(Hold); gt.run();",
    "@gt = Thread::CreateThread(DropSelf); gt.run(); gt.wait($W);",
    "any@ r = gt.receive($W); gt.wait($W);",
    "ByInOut(gw.item(Act()));",
    "$R.data = array<int>($N, Act());",
    "V t; t = (Act() > 0 ? $R : $R);",
};

// Faults of a statement (the build fails) and of the globals (the build, or
// the initialisation of the globals, fails).
const char* const kStatementFaults[] = {
    "nosuch();", "int z = nosuchname;", "va.insertLast(V(1))", "int z = \"text\";", "V@ z = 3;",
    "gval.nosuch = 1;", "va.insertLast(;", "Vv t;", "int z = gval.x +;", "ByIn();",
};
const char* const kGlobalFaults[] = {
    "int q = nosuch;\n",
    "array<int> qa = {1, \"x\"};\n",
    "void Run1() {}\n",
    "class Q { void f() { nosuch(); } }\n",
    "V@ qg; void Go() { nosuch(); }\n",
    "int q = Boom();\nint Boom() { V@ n; return n.x; }\n",
    "array<int> qbig(200000000, 1);\n",
    "array<bool> qb(70000000, true);\n",
    "array<int> ql = {1, 2, 3}; array<V> qv(4000, V(1));\n",
    "int q = 1",
};

// A program as text: the declarations, the bodies (a second section with
// bit 6), and the same without the fault (for a second build).
struct SProgram
{
    std::string declarations;
    std::string bodies;
    std::string cleanDeclarations;
    std::string cleanBodies;
};

class CProgram
{
public:
    explicit CProgram(VelkFuzz::CInput& input) : m_input(input) {}

    SProgram Make(uint8_t flags)
    {
        const bool atLoad = (flags & 1) != 0;
        m_more = (flags & 0x10) != 0;
        const bool faulty = (flags & 0x20) != 0;
        const uint8_t fault = faulty ? m_input.Byte() : 0;
        const uint8_t where = faulty ? m_input.Byte() : 0;
        const size_t faults = std::size(kStatementFaults) + std::size(kGlobalFaults);
        const size_t faultKind = fault % faults;
        const bool statementFault = faulty && faultKind < std::size(kStatementFaults);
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
        if (m_more)
            text += Expand(kMoreText);
        SProgram program;
        program.declarations = text;
        const int textSize = 6 + ((flags >> 2) & 3);
        for (int body = 0; body < 3; ++body) {
            std::string clean = "void Run" + std::to_string(body) + "() {\n    budget = 48;\n";
            if (body == 0)
                clean += "    Fill(); MakeText(" + std::to_string(textSize) + ");\n";
            clean += "    V@ loc = V(20);\n";
            std::string made = clean;
            const int count = 1 + m_input.Byte() % 16;
            for (int i = 0; i <= count; ++i) {
                if (statementFault && where % 3 == body && std::min(where / 3 % 17, count) == i)
                    made += std::string("    try { ") + kStatementFaults[faultKind] + " } catch {}\n";
                if (i == count)
                    break;
                const std::string statement = "    try { " + Expand(Statement()) + " } catch {}\n";
                made += statement;
                clean += statement;
            }
            made += "}\n";
            clean += "}\n";
            program.bodies += made;
            program.cleanBodies += clean;
        }
        if (atLoad) {
            program.bodies += "class Loader { Loader() { Run0(); } }\nLoader loader;\n";
            program.cleanBodies += "class Loader { Loader() { Run0(); } }\nLoader loader;\n";
        }
        program.cleanDeclarations = program.declarations;
        if (faulty && !statementFault)
            program.bodies += kGlobalFaults[faultKind - std::size(kStatementFaults)];
        return program;
    }

private:
    // The text with its marks replaced, left to right, each by the next
    // choice: $A an action, $R a reference, $L one that can be written to,
    // $P one for an exec's text, $S a string, $N a small number, $W a short
    // wait, $T a text's size, $C an element count, $K what a destructor does
    // with `this`. (Left to right in every compiler: an input is the same
    // program in the fuzz and the plain build.)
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
            case 'R': out += Ref(std::size(kRefs), std::size(kMoreRefs)); break;
            case 'L': out += Ref(std::size(kRefs) - kCastRefs, std::size(kMoreRefs) - 1); break;
            case 'P': out += kRefs[m_input.Byte() % kPlainRefs]; break;
            case 'S': out += kStrings[m_input.Byte() % std::size(kStrings)]; break;
            case 'N': out += std::to_string(m_input.Byte() % 4); break;
            case 'W': out += std::to_string(m_input.Byte() % 20); break;
            case 'T': out += std::to_string(4 + m_input.Byte() % 4); break;
            case 'C': out += kCounts[m_input.Byte() % std::size(kCounts)]; break;
            case 'K': out += kDestructorKeeps[m_input.Byte() % std::size(kDestructorKeeps)]; break;
            default: out += '$'; out += *c; break;
            }
        }
        return out;
    }

    // The first `plain` of kRefs, and with the wider language the first
    // `more` of kMoreRefs after them.
    const char* Ref(size_t plain, size_t more)
    {
        const size_t b = m_input.Byte() % (plain + (m_more ? more : 0));
        return b < plain ? kRefs[b] : kMoreRefs[b - plain];
    }

    const char* OneAction(uint8_t b)
    {
        const size_t i = b % (std::size(kActions) + (m_more ? std::size(kMoreActions) : 0));
        return i < std::size(kActions) ? kActions[i] : kMoreActions[i - std::size(kActions)];
    }

    std::string Action()
    {
        const uint8_t b = m_input.Byte();
        std::string action = OneAction(b);
        if (m_more) {
            // From 200 on, two to four.
            if (b >= 200) {
                for (int more = 1 + m_input.Byte() % 3; more > 0; --more) {
                    action += ' ';
                    action += OneAction(m_input.Byte());
                }
            }
            return action;
        }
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
        const uint8_t b = m_input.Byte();
        if (m_more && b % (44 + std::size(kMoreStatements)) >= 44)
            return kMoreStatements[b % (44 + std::size(kMoreStatements)) - 44];
        switch (b % (m_more ? 44 + std::size(kMoreStatements) : 44)) {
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
    bool m_more = false;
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

// What the program leaves in its globals, for the oracle's comparison. It
// reads fields only (no callback runs), and says whether a thread was made.
const char* const kDigest = R"(
string DigestOf(V@ v) { return v is null ? "null" : v.x + "/" + v.s + "/" + v.data.length() + (v.link is null ? "" : "/l"); }
string Digest() {
    string o = "#spent " + spent + "\n";
    try { o += " gv " + DigestOf(gv); } catch { o += " gv !"; }
    try { o += " gh " + (gh is null ? "null" : DigestOf(gh.v) + " " + DigestOf(gh.val) + " " + gh.vs.length() + " " + gh.vv.length() + (gh.next is null ? "" : " n") + (gh.d is null ? "" : " d" + gh.d.getSize())); } catch { o += " gh !"; }
    try { o += " va"; for (uint i = 0; i < va.length(); i++) o += " " + DigestOf(va[i]); } catch { o += " !"; }
    try { o += " vh"; for (uint i = 0; i < vh.length(); i++) o += " " + DigestOf(vh[i]); } catch { o += " !"; }
    try { o += " ga " + (ga is null ? "null" : "" + ga.length()); } catch { o += " ga !"; }
    try { o += " nested " + nested.length(); } catch { o += " nested !"; }
    try { o += " d " + d.getSize() + " dh " + dh.getSize(); } catch { o += " d !"; }
    try { o += " gi " + (gi is null ? "null" : "set") + " gf " + (gf is null ? "null" : "set"); } catch { o += " gi !"; }
    try { o += " gval " + DigestOf(gval); } catch { o += " gval !"; }
    try { o += " gs " + gs + " sa " + join(sa, ",") + " text " + text.length() + " words " + words.length(); } catch { o += " s !"; }
    if (worker !is null) o += "\n~threads";
    return o;
}
)";
const char* const kMoreDigest = R"(
string MoreDigest() {
    string o = "gw";
    try { if (gw is null) o += " null"; else { o += " " + gw.x + " " + DigestOf(gw.val) + " " + DigestOf(gw.hv) + " " + gw.items.length(); } } catch { o += " !"; }
    try { o += " ws " + ws.length() + " dw " + dw.getSize() + " ai " + ai.length(); } catch { o += " !"; }
    if (gt !is null) o += "\n~threads";
    return o;
}
)";

bool Build(Velk::AngelScriptEngine::CASEngine& engine, VelkFuzz::COutcomeLog& log, const char* name,
           const std::string& declarations, const std::string& bodies, bool twoSections, const char* digest)
{
    log.building = true;
    const std::string first = twoSections ? declarations : declarations + bodies;
    bool built = engine.AddScriptCode(name, (first + digest).c_str(), &log, 0);
    if (built && twoSections)
        built = engine.AddScriptCode((name + std::string("-bodies")).c_str(), bodies.c_str(), &log, 0);
    built = built && engine.BuildScripts(&log);
    log.outcome += std::string("=build ") + (built ? "ok" : "failed") + "\n";
    log.building = false;
    return built;
}

std::string Outcome(const uint8_t* data, size_t size, bool compare)
{
    if (size > 4096)
        return "";
    VelkFuzz::StopOnScriptLibraryFailedChecks();
    UseTemporaryHome();
    VelkFuzz::CInput input(data, size);
    const uint8_t flags = input.Byte();
    const bool atLoad = (flags & 1) != 0;
    const bool closeInThread = (flags & 2) != 0;
    const bool more = (flags & 0x10) != 0;
    const bool faulty = (flags & 0x20) != 0;
    const bool twoSections = (flags & 0x40) != 0;
    const bool again = (flags & 0x80) != 0;
    SProgram program = CProgram(input).Make(flags);
    // Compared, the calls of the callbacks are counted: a patch may make a
    // copy more or less (the compiler holding what it passes), and then
    // what the callbacks did is not compared.
    if (compare) {
        for (std::string* text : {&program.declarations, &program.cleanDeclarations}) {
            const std::string from = "bool Spend() { return budget-- > 0; }";
            if (const size_t at = text->find(from); at != std::string::npos)
                text->replace(at, from.size(), "int spent = 0; bool Spend() { spent++; return budget-- > 0; }");
        }
    }
    const uint64_t unmadeBefore = Velk::AngelScriptEngine::CountGrowthsLeftUnmade();
    // For the triage of a finding: the program, as the library gets it.
    if (std::getenv("VELK_FUZZ_SHOW_PROGRAM"))
        std::fprintf(stderr, "%s%s\n", program.declarations.c_str(), program.bodies.c_str());
    std::string digest = compare ? kDigest : "";
    if (compare && more)
        digest += kMoreDigest;
    VelkFuzz::COutcomeLog log;
    {
        Velk::AngelScriptEngine::CASEngine engine(compare ? &log : nullptr);
        engine.SetTimeBudget(200);
        engine.SetMaxScriptThreads(4);
        engine.SetMaxObjectBytes(size_t(1) << 21);
        engine.SetMaxObjectCount(4000);
        FUZZ_CHECK(engine.Init(compare ? &log : nullptr, true, false));
        VelkFuzz::COutcomeLog* const used = compare ? &log : nullptr;
        // Runs what the last build made; the digest once the bodies have run.
        const auto run = [&] {
            for (const char* body : {"Run0();", "Run1();", "Run2();"}) {
                if (!atLoad || body[3] != '0') {
                    const bool ran = engine.ExecuteScript(body, used);
                    log.outcome += std::string(body) + (ran ? " ran" : " stopped") + "\n";
                }
            }
            if (compare) {
                std::string values;
                const bool read = engine.EvaluateScript("return Digest();", &values, engine.GetStringTypeId(), used);
                log.outcome += (read ? values : std::string("no digest")) + "\n";
                if (more && engine.EvaluateScript("return MoreDigest();", &values, engine.GetStringTypeId(), used))
                    log.outcome += values + "\n";
            }
        };
        const bool built = Build(engine, log, "program", program.declarations, program.bodies, twoSections, digest.c_str());
        // Every program made without a fault compiles (at load, its first
        // body may be stopped by the budget or an exception).
        if (!built && !atLoad && !faulty) {
            std::fprintf(stderr, "%s%s\n", program.declarations.c_str(), program.bodies.c_str());
            FUZZ_CHECK(built);
        }
        if (built)
            run();
        else if (faulty)
            engine.ExecuteScript("int after = 1;", used);
        // A second module replaces the first (failed or run) one.
        if (again && Build(engine, log, "again", program.cleanDeclarations, program.cleanBodies, twoSections,
                           digest.c_str()))
            run();
        if (built || again) {
            if (closeInThread)
                engine.ExecuteScript("@worker = null; Spawn(0);", used);
            else
                engine.ExecuteScript("if (worker !is null) worker.wait(200);", used);
        }
        engine.GarbageCollectFull();
        engine.SetMessageLog(nullptr);
    }
    // An engine made before still runs scripts (one made per input would
    // cost a third of the run).
    static Velk::AngelScriptEngine::CASEngine after;
    static const bool made = after.Init(nullptr, true, false);
    FUZZ_CHECK(made);
    int two = 0;
    FUZZ_CHECK(after.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, nullptr) && two == 2);
    VelkFuzz::NoteGrowthsLeftUnmade(log, compare && Velk::AngelScriptEngine::CountGrowthsLeftUnmade() != unmadeBefore);
    return log.outcome;
}

} // namespace

VELK_FUZZ_DIFFERENTIAL_ENTRY(Outcome)
