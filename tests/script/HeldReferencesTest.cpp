// Objects a script passes to a call by reference, or to an operator, reached
// through something the called code can change (a global handle, a member, an
// array's element): the call clears that path and then reads or writes its
// argument or its own object. The caller holds the object for the whole call,
// so the called code sees it alive and it is freed only after the call
// returns. Run under ASan: the &inout arguments reached through a handle and
// the sources of copies, which the compiler passed unheld, wrote or read
// freed memory; the other forms were held already and stay so.

#include "ScriptTestSupport.h"

#include <string>

using namespace ScriptTest;

namespace {

// Every form counts the destructors of its objects in "freed" from the start
// of its run: a held object is not freed inside the call and is freed once
// the call is over. The classes are such that the collector keeps none of
// them: each is freed when its last handle goes. "Spray" allocates objects
// of the freed one's size in between, so that an unheld object's memory
// would be taken by others.
const char* const kPrelude = R"(
    int freed = 0;
    final class V { int x; V() {} V(int a) { x = a; } ~V() { freed++; } }
    class H { V@ h; V v; }
    final class N { V@ v; }
    final class O { N@ n; }
    class P { int a; int b; }
    void Spray() { array<P@> s; for (int i = 0; i < 64; i++) s.insertLast(P()); }
    V@ gh;
    H@ hg;
    O@ go;
    array<V@> vh;
    array<V> va;
    int Write(V& o) { Spray(); o.x = 99; return o.x * 10 + freed; }
)";

struct SForm
{
    const char* name;
    const char* code; // defines "int Run()"
    int expected;
};

// Most forms give 9901: 99 written through the argument (or by the method),
// times ten, nothing freed inside the call, then times ten and the one
// object freed after it.
const SForm kForms[] = {
    // &inout arguments reached through a global handle, a member handle, a
    // holder that is dropped, a chain of holders and an array of handles.
    {"InoutGlobalHandle", R"(
        int Drop(V& o) { @gh = null; return Write(o); }
        int Run() { freed = 0; @gh = V(1); int r = Drop(gh); return r * 10 + freed; })",
     9901},
    {"InoutMemberHandle", R"(
        int Drop(V& o) { @hg.h = null; return Write(o); }
        int Run() { @hg = null; freed = 0; @hg = H(); @hg.h = V(1); int r = Drop(hg.h); return r * 10 + freed; })",
     9901},
    {"InoutMemberOfADroppedHolder", R"(
        int Drop(V& o) { @hg = null; return Write(o); }
        int Run() { freed = 0; @hg = H(); @hg.h = V(1); int r = Drop(hg.h); return r * 10 + freed; })",
     // The holder's value member goes inside the call: 990 + 1 there.
     9912},
    {"InoutChainOfHolders", R"(
        int Drop(V& o) { @go.n = null; return Write(o); }
        int Run() { freed = 0; @go = O(); @go.n = N(); @go.n.v = V(1); int r = Drop(go.n.v); return r * 10 + freed; })",
     9901},
    {"InoutElementOfHandles", R"(
        int Drop(V& o) { vh.resize(0); return Write(o); }
        int Run() { freed = 0; vh.resize(0); vh.insertLast(V(1)); int r = Drop(vh[0]); return r * 10 + freed; })",
     9901},
    {"InoutElementOfValues", R"(
        int Drop(V& o) { va.resize(0); return Write(o) - 1; }
        int Run() { freed = 0; va.resize(2); int r = Drop(va[1]); return r * 10 + freed; })",
     // va[0] goes inside the call (hence the - 1), va[1] after it.
     9902},
    {"InoutMemberHandleOfThis", R"(
        class K { V@ h; int Go() { return Drop(h); } }
        K@ gk;
        int Drop(V& o) { @gk.h = null; return Write(o); }
        int Run() { freed = 0; @gk = K(); @gk.h = V(1); int r = gk.Go(); return r * 10 + freed; })",
     9901},
    {"InoutTwoArgumentsBothDropped", R"(
        int Drop(V& a, V& b) { @gh = null; vh.resize(0); Spray(); a.x = 99; b.x = 98; return a.x + b.x + freed; }
        int Run() { freed = 0; @gh = V(1); vh.resize(0); vh.insertLast(V(2)); int r = Drop(gh, vh[0]); return r * 10 + freed; })",
     1972},
    {"InoutArgumentOfAMethod", R"(
        class K { int Drop(V& o) { @gh = null; return Write(o); } }
        int Run() { freed = 0; @gh = V(1); K k; int r = k.Drop(gh); return r * 10 + freed; })",
     9901},
    {"InoutInterface", R"(
        interface I { int Get(); }
        class C : I { int x; ~C() { freed++; } int Get() { return x; } }
        I@ gi;
        int Drop(I& o) { @gi = null; Spray(); return o.Get() * 10 + freed; }
        int Run() { freed = 0; C@ c = C(); c.x = 99; @gi = c; @c = null; int r = Drop(gi); return r * 10 + freed; })",
     9901},
    // &in and &out arguments.
    {"ConstInGlobalHandle", R"(
        int Read(const V &in o) { @gh = null; Spray(); return o.x * 10 + freed; }
        int Run() { freed = 0; @gh = V(99); int r = Read(gh); return r * 10 + freed; })",
     9901},
    {"InCopyOfAGlobalHandle", R"(
        int Read(V &in o) { @gh = null; Spray(); return o.x * 10 + freed; }
        int Run() { freed = 0; @gh = V(99); int r = Read(gh); return r * 10 + freed; })",
     // The copy goes after the call too.
     9912},
    // The source of a copy: opAssign and a copy constructor that empty the
    // array, drop the holder or clear the handle the source was reached through.
    {"AssignFromElementOfValues", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { ta.resize(0); Spray(); x = o.x; return this; } }
        array<T> ta;
        int Run() { freed = 0; ta.resize(2); ta[1].x = 99; T t; t = ta[1]; return t.x * 10 + freed; })",
     992},
    {"AssignFromMemberOfADroppedHolder", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { @th = null; Spray(); x = o.x; return this; } }
        class HT { T v; }
        HT@ th;
        int Run() { freed = 0; @th = HT(); th.v.x = 99; T t; t = th.v; return t.x * 10 + freed; })",
     991},
    {"AssignFromElementOfHandles", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { tv.resize(0); Spray(); x = o.x; return this; } }
        array<T@> tv;
        int Run() { freed = 0; tv.resize(0); tv.insertLast(T()); tv[0].x = 99; T t; t = tv[0]; return t.x * 10 + freed; })",
     991},
    {"AssignFromGlobalHandle", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { @tg = null; Spray(); x = o.x; return this; } }
        T@ tg;
        int Run() { freed = 0; @tg = T(); tg.x = 99; T t; t = tg; return t.x * 10 + freed; })",
     991},
    {"DefaultAssignFromMemberOfADroppedHolder", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { @hd = null; Spray(); x = o.x; return this; } }
        class D { T t; }
        class HD { D d; }
        HD@ hd;
        int Run() { freed = 0; @hd = HD(); hd.d.t.x = 99; D c; c = hd.d; return c.t.x * 10 + freed; })",
     991},
    {"InitialisedFromElement", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { ta.resize(0); Spray(); x = o.x; return this; } }
        array<T> ta;
        int Run() { freed = 0; ta.resize(2); ta[1].x = 99; T t = ta[1]; return t.x * 10 + freed; })",
     992},
    {"CopyConstructedFromElement", R"(
        class T { int x; T() {} T(const T &in o) { ta.resize(0); Spray(); x = o.x; } ~T() { freed++; } }
        array<T> ta;
        int Run() { freed = 0; ta.resize(2); ta[1].x = 99; T t(ta[1]); return t.x * 10 + freed; })",
     992},
    // Methods whose object is reached through a handle the method clears.
    {"MethodOnGlobalHandle", R"(
        class M { int x; ~M() { freed++; } int Go() { @gm = null; Spray(); x = 99; return x * 10 + freed; } }
        M@ gm;
        int Run() { freed = 0; @gm = M(); int r = gm.Go(); return r * 10 + freed; })",
     9901},
    {"MethodOnMemberHandle", R"(
        class M { int x; ~M() { freed++; } int Go() { @hm.m = null; Spray(); x = 99; return x * 10 + freed; } }
        class HM { M@ m; }
        HM@ hm;
        int Run() { freed = 0; @hm = HM(); @hm.m = M(); int r = hm.m.Go(); return r * 10 + freed; })",
     9901},
    {"MethodOnElement", R"(
        class M { int x; ~M() { freed++; } int Go() { am.resize(0); Spray(); x = 99; return x * 10 + freed; } }
        array<M@> am;
        int Run() { freed = 0; am.resize(0); am.insertLast(M()); int r = am[0].Go(); return r * 10 + freed; })",
     9901},
    {"MethodThroughInterface", R"(
        interface I { int Go(); }
        class C : I { int x; ~C() { freed++; } int Go() { @gi = null; Spray(); x = 99; return x * 10 + freed; } }
        I@ gi;
        int Run() { freed = 0; @gi = C(); int r = gi.Go(); return r * 10 + freed; })",
     9901},
    // Operators: their object and their argument reached through a handle or
    // an element that the operator clears.
    {"AssignToElement", R"(
        class T { int x; ~T() { freed++; } T& opAssign(const T &in o) { ta.resize(0); Spray(); x = o.x; seen = x * 10 + freed; return this; } }
        array<T> ta;
        int seen;
        int Run() { freed = 0; ta.resize(2); T a; a.x = 99; ta[1] = a; return seen * 10 + freed; })",
     // ta[0] goes inside the call, ta[1] after it.
     9912},
    {"SetterOnGlobalHandle", R"(
        class T { int x; ~T() { freed++; } int p { set { @tg = null; Spray(); x = value; seen = x * 10 + freed; } } }
        T@ tg;
        int seen;
        int Run() { freed = 0; @tg = T(); tg.p = 99; return seen * 10 + freed; })",
     9901},
    {"OpAddArgument", R"(
        class T { int x; ~T() { freed++; } T@ opAdd(const T &in o) { @tg = null; Spray(); T r; r.x = x + o.x; return r; } }
        T@ tg;
        int Run() { freed = 0; @tg = T(); tg.x = 90; T a; a.x = 9; T@ s = a + tg; return s.x * 10 + freed; })",
     991},
    {"OpAddObject", R"(
        class T { int x; ~T() { freed++; } T@ opAdd(const T &in o) { @tg = null; Spray(); T r; r.x = x + o.x; return r; } }
        T@ tg;
        int Run() { freed = 0; @tg = T(); tg.x = 90; T a; a.x = 9; T@ s = tg + a; return s.x * 10 + freed; })",
     991},
    {"OpEqualsBothSides", R"(
        class T { int x; ~T() { freed++; } bool opEquals(const T &in o) { @tg = null; @tg2 = null; Spray(); x = 99; return x == o.x && freed == 0; } }
        T@ tg;
        T@ tg2;
        int Run() { freed = 0; @tg = T(); @tg2 = T(); tg2.x = 99; bool e = tg == tg2; return (e ? 1 : 0) * 10 + freed; })",
     12},
    {"OpCmpArgumentElement", R"(
        class T { int x; ~T() { freed++; } int opCmp(const T &in o) { tv.resize(0); Spray(); return freed == 0 ? x - o.x : 0; } }
        array<T@> tv;
        int Run() { freed = 0; tv.resize(0); tv.insertLast(T()); tv[0].x = 10; T a; a.x = 50; bool e = a > tv[0]; return (e ? 1 : 0) * 10 + freed; })",
     11},
    {"OpCmpObject", R"(
        class T { int x; ~T() { freed++; } int opCmp(const T &in o) { @tg = null; Spray(); x = 99; return freed == 0 ? x - o.x : 0; } }
        T@ tg;
        int Run() { freed = 0; @tg = T(); T a; a.x = 50; bool e = tg > a; return (e ? 1 : 0) * 10 + freed; })",
     11},
    {"OpAddAssignObject", R"(
        class T { int x; ~T() { freed++; } T& opAddAssign(const T &in o) { @tg = null; Spray(); x += o.x; seen = x * 10 + freed; return this; } }
        T@ tg;
        int seen;
        int Run() { freed = 0; @tg = T(); tg.x = 90; T a; a.x = 9; tg += a; return seen * 10 + freed; })",
     9901},
    {"OpAddAssignElement", R"(
        class T { int x; ~T() { freed++; } T& opAddAssign(const T &in o) { ta.resize(0); Spray(); x += o.x; seen = x * 10 + freed; return this; } }
        array<T> ta;
        int seen;
        int Run() { freed = 0; ta.resize(1); ta[0].x = 90; T a; a.x = 9; ta[0] += a; return seen * 10 + freed; })",
     9901},
    {"OpAddAssignInoutArgument", R"(
        class T { int x; ~T() { freed++; } T& opAddAssign(T &inout o) { @tg = null; Spray(); o.x = 99; x = o.x + freed; return this; } }
        T@ tg;
        int Run() { freed = 0; @tg = T(); T a; a += tg; return a.x * 10 + freed; })",
     991},
};

class HeldReferences : public CEngineFixture, public ::testing::WithParamInterface<SForm>
{
};

// Each form's call ends with the value its held object gives, twenty times
// over, with no sanitizer report.
TEST_P(HeldReferences, TheCalledCodeSeesItsObjectAlive)
{
    const SForm& form = GetParam();
    const std::string code = std::string(kPrelude) + form.code;
    ASSERT_TRUE(engine.AddScriptCode("held", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    for (int run = 0; run < 20; ++run)
        ASSERT_EQ(Eval<int>("return Run();"), form.expected) << "run " << run << "\n" << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, HeldReferences, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<SForm>& info) { return std::string(info.param.name); });

// A null handle passed by reference or copied from is still refused before
// the call; copies by the default assignment and objects of the calling
// function (which need no hold) keep their values.
TEST_F(CEngineFixture, HeldReferencesKeepNullChecksAndValues)
{
    const std::string code = std::string(kPrelude) + R"(
        class K { V v; int Go() { return Write(v) + Write(this.v) + v.x; } }
        class W { int x; W& opAssign(const W &in o) { x = o.x; return this; } }
        class Plain { int x; }
        class HP { Plain p; Plain@ h; }
        W@ gw;
        Plain@ gp;
        array<int>@ gnone;
        int Locals() { H h; V@ l = V(); int r = Write(h.v) + Write(l); K k; return r + h.v.x + l.x + k.Go(); }
        int Copies() {
            HP@ hp = HP(); hp.p.x = 5; @hp.h = Plain(); hp.h.x = 4; @gp = Plain(); gp.x = 3;
            Plain t; t = hp.p; int a = t.x; t = hp.h; int b = t.x; t = gp; return a * 100 + b * 10 + t.x;
        }
        int NullSources() {
            int r = 0;
            W w; try { w = gw; } catch { r += 1; }
            Plain p; @gp = null; try { p = gp; } catch { r += 10; }
            array<int> a; try { a = gnone; } catch { r += 100; }
            return r;
        }
        int Null() { @gh = null; return Write(gh); }
    )";
    ASSERT_TRUE(engine.AddScriptCode("held", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("return Locals();"), 990 * 4 + 99 * 2 + 99);
    EXPECT_EQ(Eval<int>("return Copies();"), 543);
    EXPECT_EQ(Eval<int>("return NullSources();"), 111);
    log.Clear();
    EXPECT_FALSE(Exec("Null();"));
    EXPECT_TRUE(log.Contains("Null pointer access")) << log.All();
}

// Handles a function receives by reference (const T@ &in, T@ &out, and the
// parameters of a funcdef such as an array's sort order) used as the
// object or the argument of an operator, a method, a cast or a call. Their
// variable holds the address of the handle, not the handle: code that read the
// handle from the variable's slot took the address for the object and read
// memory through it, which crashed under ASan.
const SForm kHandlesByReference[] = {
    {"Equals", R"(
        bool F(const array<int>@ &in a, const array<int>@ &in b) { return a == b; }
        int Run() { array<int> x = {1, 2, 3}; array<int> y = {1, 2, 4}; array<int> z = {1, 2, 3};
                    return (F(x, y) ? 10 : 0) + (F(x, z) ? 1 : 0); })",
     1},
    {"NotEquals", R"(
        bool F(const array<int>@ &in a, const array<int>@ &in b) { return a != b; }
        int Run() { array<int> x = {1, 2, 3}; array<int> y = {1, 2, 4}; array<int> z = {1, 2, 3};
                    return (F(x, y) ? 10 : 0) + (F(x, z) ? 1 : 0); })",
     10},
    {"OpCmp", R"(
        class C { int v; C(int a) { v = a; } int opCmp(const C &in o) const { return v - o.v; } }
        bool L(const C@ &in a, const C@ &in b) { return a < b; }
        int Run() { C p(1); C q(2); return (L(p, q) ? 10 : 0) + (L(q, p) ? 1 : 0); })",
     10},
    {"Methods", R"(
        int M(const array<int>@ &in a, const array<int>@ &in b) { return a.length() * 100 + a.find(b[1]) * 10 + b.find(a[0]); }
        int Run() { array<int> x = {4, 5, 6}; array<int> y = {7, 6, 4}; return M(x, y); })",
     322},
    {"ArgumentOfAFunction", R"(
        int Sum(const array<int> &in s) { int r = 0; for (uint i = 0; i < s.length(); i++) r += s[i]; return r; }
        int Pass(const array<int>@ &in a) { return Sum(a); }
        int Run() { array<int> x = {40, 2}; return Pass(x); })",
     42},
    {"OpAddWithAHandleParameter", R"(
        class T { int x; T(int a) { x = a; } T@ opAdd(const T@ &in o) const { return T(x + o.x); } }
        T@ Add(const T@ &in a, const T@ &in b) { return a + b; }
        int Run() { T a(90); T b(9); return Add(a, b).x; })",
     99},
    {"SortOrders", R"(
        array<int>@ One(int v) { array<int> r = {v}; return r; }
        bool Greater(const array<int>@ &in a, const array<int>@ &in b) { return a[0] > b[0]; }
        int Run() {
            array<array<int>@> s = {One(3), One(1), One(2)};
            s.sort(function(a, b) { return a[0] < b[0]; });
            int up = s[0][0] * 100 + s[1][0] * 10 + s[2][0];
            s.sort(Greater);
            int down = s[0][0] * 100 + s[1][0] * 10 + s[2][0];
            s.sort(function(a, b) { return a != b; });
            return up * 1000 + down + int(s.length()) * 1000000; })",
     3123321},
    {"Cast", R"(
        class B { int k = 7; }
        class D : B { D() { k = 8; } }
        int Of(B@ &in b) { D@ d = cast<D>(b); return d is null ? 1 : d.k; }
        int Run() { B b; D d; return Of(b) * 10 + Of(d); })",
     18},
    {"CallThroughAFuncdef", R"(
        funcdef int Fn(int);
        int Twice(int a) { return a * 2; }
        int Call(Fn@ &in f, int v) { return f(v); }
        int Run() { return Call(Twice, 21); })",
     42},
    {"Identity", R"(
        int Is(const array<int>@ &in a, const array<int>@ &in b) { return (a is b ? 10 : 0) + (a is null ? 1 : 0) + (b !is null ? 100 : 0); }
        int Run() { array<int> x; array<int>@ n; return Is(x, x) + Is(n, x) * 1000; })",
     101110},
    {"SourceOfACopy", R"(
        int Copy(const array<int>@ &in a) { array<int> c = a; array<int> d; d = a; return c.length() * 10 + d.length(); }
        int Run() { array<int> x = {1, 2}; return Copy(x); })",
     22},
    {"Out", R"(
        void Make(array<int>@ &out o) { @o = array<int>(); o.insertLast(5); o.insertLast(6); }
        int Remake(array<int>@ &out h) { Make(h); return h.length() * 10 + h[1]; }
        int Run() { array<int>@ l; int n = Remake(l); return n * 10 + l[0]; })",
     265},
};

class HeldReferencesOfHandlesByReference : public CEngineFixture, public ::testing::WithParamInterface<SForm>
{
};

TEST_P(HeldReferencesOfHandlesByReference, GiveTheirObjects)
{
    const SForm& form = GetParam();
    ASSERT_TRUE(engine.AddScriptCode("byref", form.code, &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(Eval<int>("return Run();"), form.expected) << "run " << run << "\n" << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, HeldReferencesOfHandlesByReference, ::testing::ValuesIn(kHandlesByReference),
                         [](const ::testing::TestParamInfo<SForm>& info) { return std::string(info.param.name); });

// A cast<> on the left of an operator: the cast leaves its handle in a
// temporary variable, and the operator's object is the object that handle
// points at, not the variable. Read as the object, the variable's slot on the
// context's stack gave wrong answers or crashed.
const SForm kCastsOnTheLeft[] = {
    {"Equals", R"(
        int Run() { return (cast<V>(gi) == gv ? 10 : 0) + (cast<V>(gi) == other ? 1 : 0); })",
     10},
    {"NotEquals", R"(
        int Run() { return (cast<V>(gi) != gv ? 10 : 0) + (cast<V>(gi) != other ? 1 : 0); })",
     1},
    {"Compare", R"(
        int Run() { return (cast<V>(gi) < other ? 100 : 0) + (cast<V>(gi) < gv ? 10 : 0) + (cast<V>(gi) >= gv ? 1 : 0); })",
     101},
    {"Add", R"(
        int Run() { return (cast<V>(gi) + other).x; })",
     12345 + 20000},
    {"AddOfACastedResult", R"(
        I@ Get() { return gi; }
        int Run() { return (cast<V>(Get()) + gv).x; })",
     24690},
};

class HeldReferencesOfCastsOnTheLeft : public CEngineFixture, public ::testing::WithParamInterface<SForm>
{
};

TEST_P(HeldReferencesOfCastsOnTheLeft, CallTheOperatorOfTheCastObject)
{
    const SForm& form = GetParam();
    const std::string code = std::string(R"(
        interface I {}
        class V : I {
            int x = 12345;
            V() {}
            V(int a) { x = a; }
            bool opEquals(const V &in o) const { return x == o.x; }
            int opCmp(const V &in o) const { return x - o.x; }
            V@ opAdd(const V &in o) const { return V(x + o.x); }
        }
        V@ gv = V();
        I@ gi = gv;
        V@ other = V(20000);
    )") + form.code;
    ASSERT_TRUE(engine.AddScriptCode("cast", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(Eval<int>("return Run();"), form.expected) << "run " << run << "\n" << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, HeldReferencesOfCastsOnTheLeft, ::testing::ValuesIn(kCastsOnTheLeft),
                         [](const ::testing::TestParamInfo<SForm>& info) { return std::string(info.param.name); });

// A handle received by reference is the caller's variable or temporary: a
// reference to it is not returned.
TEST_F(CEngineFixture, HeldReferencesOfHandlesByReferenceAreNotReturned)
{
    ASSERT_TRUE(engine.AddScriptCode("byref", "array<int>@& R(array<int>@ &in a) { return a; }", &log, 0));
    EXPECT_FALSE(engine.BuildScripts(&log));
    EXPECT_TRUE(log.Contains("reference")) << log.All();
}

} // namespace
