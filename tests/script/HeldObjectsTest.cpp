// The object of a registered type's method, reached through something the
// call's own script code can drop (a global handle, a member, an element, a
// handle's owner): the method runs script code (a callback, a sort order, an
// element's operator) that drops it. The caller holds the object for the
// call, as it holds its arguments, so the method never goes on over a freed
// object; it is freed once the call is over. The compiler held only script
// objects and methods returning references: "Probe", a type whose method
// runs a callback and then reads itself, was freed inside its own call
// (reports under ASan, a wrong count in any build). The add-on's arrays guard
// themselves as well; their forms show that both holds together keep the
// answers.

#include "ScriptTestSupport.h"

#include <string>

using namespace ScriptTest;
using namespace AngelScript;

namespace {

// A counted type whose method runs a script callback, then reads itself.
class CProbe
{
public:
    static CProbe* Make() { return new CProbe; }
    void AddRef() { ++m_refs; }
    void Release()
    {
        if (--m_refs == 0) {
            ++s_freed;
            delete this;
        }
    }
    // The value, plus 100 for every probe freed while the callback ran.
    int Call(asIScriptFunction* callback)
    {
        const int before = s_freed;
        if (asIScriptContext* context = asGetActiveContext(); context && callback && context->PushState() >= 0) {
            if (context->Prepare(callback) >= 0)
                context->Execute();
            context->PopState();
        }
        if (callback)
            callback->Release();
        return m_value + 100 * (s_freed - before);
    }

    static int s_freed;

private:
    int m_refs = 1;
    int m_value = 7;
};

int CProbe::s_freed = 0;

void RegisterProbe(asIScriptEngine* engine)
{
    ASSERT_GE(engine->RegisterFuncdef("void ProbeCallback()"), 0);
    ASSERT_GE(engine->RegisterObjectType("Probe", 0, asOBJ_REF), 0);
    ASSERT_GE(engine->RegisterObjectBehaviour("Probe", asBEHAVE_FACTORY, "Probe@ f()", asFUNCTION(CProbe::Make),
                                              asCALL_CDECL),
              0);
    ASSERT_GE(engine->RegisterObjectBehaviour("Probe", asBEHAVE_ADDREF, "void f()", asMETHOD(CProbe, AddRef),
                                              asCALL_THISCALL),
              0);
    ASSERT_GE(engine->RegisterObjectBehaviour("Probe", asBEHAVE_RELEASE, "void f()", asMETHOD(CProbe, Release),
                                              asCALL_THISCALL),
              0);
    ASSERT_GE(engine->RegisterObjectMethod("Probe", "int call(ProbeCallback@ f)", asMETHOD(CProbe, Call),
                                           asCALL_THISCALL),
              0);
}

// "freed" counts the destructors of V from the start of a form's run.
// "inside" is what it was when the dropping code ran (plus what that code
// saw of its container). "Spray" allocates in between, so that a freed
// container's memory is taken by others.
const char* const kPrelude = R"(
    int freed = 0;
    int inside = 0;
    final class V { int x; V() {} V(int a) { x = a; } ~V() { freed++; } }
    class P { int a; int b; }
    void Spray() { array<P@> s; for (int i = 0; i < 64; i++) s.insertLast(P()); }
)";

struct SForm
{
    const char* name;
    const char* code; // defines "int Run()"
    int expected;
};

// Each form gives inside * 10 + freed (find: inside * 100 + the index found
// * 10 + freed): what the dropping code saw freed (nothing of the container's
// own), then every V freed once the call is over. "E" runs the dropping code
// from its operators.
const SForm kForms[] = {
    // Probe forms give call's answer * 10 + the probes freed after it: 71.
    {"ProbeDropsTheGlobalHandle", R"(
        Probe@ gp;
        int Run() { @gp = Probe(); int f = probesFreed; int r = gp.call(function() { @gp = null; Spray(); });
                    return r * 10 + probesFreed - f; })",
     71},
    {"ProbeDropsTheMemberHandle", R"(
        class PH { Probe@ p; }
        PH@ ph;
        int Run() { @ph = PH(); @ph.p = Probe(); int f = probesFreed; int r = ph.p.call(function() { @ph.p = null; Spray(); });
                    return r * 10 + probesFreed - f; })",
     71},
    {"ProbeEmptiesItsArray", R"(
        array<Probe@> ps;
        int Run() { ps.resize(0); ps.insertLast(Probe()); int f = probesFreed; int r = ps[0].call(function() { ps.resize(0); Spray(); });
                    return r * 10 + probesFreed - f; })",
     71},
    {"ProbeDropsTheOwnerOfItsHandle", R"(
        final class PO { Probe@ p; }
        PO@ po;
        int Run() { @po = PO(); @po.p = Probe(); int f = probesFreed; int r = po.p.call(function() { @po = null; Spray(); });
                    return r * 10 + probesFreed - f; })",
     71},
    {"SortOrderDropsTheGlobalHandle", R"(
        array<V@>@ gl;
        int Run() {
            freed = 0; inside = 0; @gl = array<V@> = {V(3), V(1), V(2)};
            gl.sort(function(a, b) { @gl = null; Spray(); inside += freed; return a.x < b.x; });
            return inside * 10 + freed; })",
     3},
    {"OpCmpOfSortAscDropsTheMemberHandle", R"(
        final class E { int x; V v; E() {} E(int a) { x = a; }
                        int opCmp(const E &in o) const { @hd.e = null; Spray(); inside += freed; return x - o.x; } }
        class HE { array<E>@ e; }
        HE@ hd;
        int Run() {
            freed = 0; inside = 0; @hd = HE(); @hd.e = array<E> = {E(3), E(1), E(2)};
            hd.e.sortAsc();
            return inside * 10 + freed; })",
     3},
    // The argument's V goes after the call too.
    {"OpEqualsOfFindEmptiesTheOuterArray", R"(
        final class E { int x; V v; E() {} E(int a) { x = a; }
                        bool opEquals(const E &in o) const { aa.resize(0); Spray(); inside += freed; return x == o.x; } }
        array<array<E>@> aa;
        int Run() {
            freed = 0; inside = 0; aa.resize(0); aa.insertLast(array<E> = {E(1), E(2), E(3)});
            int i = aa[0].find(E(3));
            return inside * 100 + i * 10 + freed; })",
     24},
    {"OpAssignOfInsertLastDropsTheHandlesOwner", R"(
        final class E { int x; V v; E() {} E(int a) { x = a; }
                        E& opAssign(const E &in o) { @hh = null; Spray(); inside += freed; x = o.x; return this; } }
        final class HH { array<E>@ e; }
        HH@ hh;
        int Run() {
            freed = 0; inside = 0; @hh = HH(); @hh.e = array<E>(1);
            E e(1);
            hh.e.insertLast(e);
            return inside * 10 + freed; })",
     2},
    // Held already (the array holds itself while it releases its elements):
    // each D's destructor sees the V of the D released before it.
    {"ElementDestructorDropsTheMemberHandle", R"(
        final class D { V v; ~D() { @hd.a = null; Spray(); inside += freed; } }
        class HA { array<D@>@ a; }
        HA@ hd;
        int Run() {
            freed = 0; inside = 0; @hd = HA(); @hd.a = array<D@> = {D(), D()};
            hd.a.resize(0);
            return inside * 10 + freed; })",
     12},
};

class HeldObjects : public CEngineFixture, public ::testing::WithParamInterface<SForm>
{
};

TEST_P(HeldObjects, TheMethodRunsOnALiveObject)
{
    RegisterProbe(Engine());
    ASSERT_GE(Engine()->RegisterGlobalProperty("int probesFreed", &CProbe::s_freed), 0);
    const SForm& form = GetParam();
    const std::string code = std::string(kPrelude) + form.code;
    ASSERT_TRUE(engine.AddScriptCode("held", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    for (int run = 0; run < 20; ++run)
        ASSERT_EQ(Eval<int>("return Run();"), form.expected) << "run " << run << "\n" << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, HeldObjects, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<SForm>& info) { return std::string(info.param.name); });

// A null handle is still refused before the method runs, and objects the
// caller holds (locals, values, temporaries) keep their values and answers.
TEST_F(CEngineFixture, HeldObjectsKeepNullChecksAndValues)
{
    ASSERT_TRUE(engine.AddScriptCode("held", R"(
        array<int>@ gnone;
        dictionary@ dnone;
        array<int> gv = {3, 1, 2};
        class M { array<int> a = {5, 4}; array<int>@ h; }
        int Nulls() {
            int r = 0;
            try { gnone.insertLast(1); } catch { r += 1; }
            try { r += gnone.length(); } catch { r += 10; }
            try { dnone.set("k", 1); } catch { r += 100; }
            return r;
        }
        int Values() {
            gv.sortAsc();
            M m; @m.h = m.a; m.h.sortAsc(); m.a.insertLast(6);
            array<int> l = {9}; l.insertLast(8);
            string s = "ab"; s += "c";
            return gv[0] * 1000 + m.a[0] * 100 + int(l.length()) * 10 + int(s.length());
        }
    )",
                                     &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("return Nulls();"), 111);
    EXPECT_EQ(Eval<int>("return Values();"), 1423);
}

} // namespace

namespace {

// A copy from one of two elements chosen by ?: (of a local array, a global
// one and one reached through a handle, into a local and in its
// declaration) compiles with no failed check and copies the element chosen,
// as the library without our changes does.
TEST_F(CEngineFixture, HeldObjectsOfConditionalElementsAreCopied)
{
    ASSERT_TRUE(engine.AddScriptCode("held", R"(
        class V {
            int x = 0;
            string s = "v";
            array<int> data = {1, 2, 3};
            V@ link;
            V() {}
            V(int a) { x = a; s = "v" + a; }
            V& opAssign(const V &in o) { x = o.x; s = o.s; data = o.data; return this; }
        }
        array<V> va = {V(1), V(2)};
        array<V>@ vh = va;
        int Pick(bool b) {
            array<V> la = {V(3), V(4)};
            V t; t = (b ? va[0] : va[1]);
            V u; u = b ? vh[1] : vh[0];
            V w; w = (b ? la[0] : la[1]);
            V d = (b ? va[1] : va[0]);
            return t.x * 1000 + u.x * 100 + w.x * 10 + d.x;
        }
    )",
                                     &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("return Pick(true);"), 1232);
    EXPECT_EQ(Eval<int>("return Pick(false);"), 2141);
    EXPECT_FALSE(log.Contains("internal check")) << log.All();
}

} // namespace

namespace {

// "?:" of two handles (or references to handles) of the same type is a
// reference to the chosen handle. Used as an object (the source of a copy,
// a const &in argument, an operator's object or argument) it took the
// handle's address for the object: the VM called a wild address, with or
// without the class's own opAssign. Each form picks with a condition kept
// in a temporary (n == 0) and gives both picks, "Null pointer access" for a
// null one chosen.
const char* const kConditionalPrelude = R"(
    class V { int x; V() {} V(int a) { x = a; } V& opAssign(const V &in o) { x = o.x; return this; } }
    class W { int x; W() {} W(int a) { x = a; } void opAssign(const W &in o) { x = o.x; } }
    class E { int x; E(int a) { x = a; } bool opEquals(const E &in o) const { return x == o.x; }
              E& opAddAssign(const E &in o) { x += o.x; return this; } }
    class H { V@ a = V(3); V@ b = V(4); }
    V@ g1 = V(1); V@ g2 = V(2); V@ gnull; V gvalue(7);
    W@ w1 = W(1); W@ w2 = W(2);
    E@ e1 = E(1); E@ e2 = E(2);
    array<int>@ ga = {1, 2}; array<int>@ gb = {3};
    int In(const V &in o) { return o.x; }
    int Inout(V &inout o) { o.x += 10; return o.x; }
    int Two(const V &in a, const V &in b) { return a.x * 10 + b.x; }
    string Pick(int n) {
        try { return "" + Chosen(n); } catch { return getExceptionInfo(); }
    }
    string Run() { return Pick(0) + "," + Pick(1); }
)";

struct SConditionalForm
{
    const char* name;
    const char* code; // defines "int Chosen(int n)"
    const char* expected; // Run(): both picks
};

const SConditionalForm kConditionalForms[] = {
    {"GlobalHandles", "int Chosen(int n) { V t; t = (n == 0 ? g1 : g2); return t.x; }",
     "1,2"},
    {"OpAssignReturningVoid", "int Chosen(int n) { W t; t = (n == 0 ? w1 : w2); return t.x; }",
     "1,2"},
    {"LocalHandles", "int Chosen(int n) { V@ a = V(5); V@ b = V(6); V t; t = (n == 0 ? a : b); return t.x; }",
     "5,6"},
    {"HandlesToConst", "int Chosen(int n) { const V@ a = g1; const V@ b = g2; V t; t = (n == 0 ? a : b); "
     "return t.x; }",
     "1,2"},
    {"Members", "int Chosen(int n) { H h; V t; t = (n == 0 ? h.a : h.b); return t.x; }",
     "3,4"},
    {"ElementsOfHandles", "int Chosen(int n) { array<V@> hs = {V(8), V(9)}; V t; t = (n == 0 ? hs[0] : hs[1]); "
     "return t.x; }",
     "8,9"},
    {"Initialisation", "int Chosen(int n) { V t = (n == 0 ? g1 : g2); return t.x; }",
     "1,2"},
    {"ConstInArgument", "int Chosen(int n) { return In(n == 0 ? g1 : g2); }",
     "1,2"},
    {"TwoArguments", "int Chosen(int n) { return Two(n == 0 ? g1 : g2, n != 0 ? g1 : g2); }",
     "12,21"},
    {"OperatorsObjectAndArgument", "int Chosen(int n) { E t(2); "
     "return ((n == 0 ? e1 : e2) == t ? 10 : 0) + (t == (n == 0 ? e2 : e1) ? 1 : 0); }",
     "1,10"},
    {"CompoundAssignment", "int Chosen(int n) { E t(10); t += (n == 0 ? e1 : e2); return t.x; }",
     "11,12"},
    {"RegisteredType", "int Chosen(int n) { array<int> t; t = (n == 0 ? ga : gb); return int(t.length()); }",
     "2,1"},
    {"Nested", "int Chosen(int n) { V t; t = (n == 0 ? (n != 0 ? g1 : g2) : g1); return t.x; }",
     "2,1"},
    // Forms that ran before keep their answers.
    {"ValueAndHandle", "int Chosen(int n) { V t; t = (n == 0 ? gvalue : g2); return t.x; }",
     "7,2"},
    {"InoutArgument", "int Chosen(int n) { V@ a = V(5); V@ b = V(6); return Inout(n == 0 ? a : b); }",
     "15,16"},
    {"HandleAssignment", "int Chosen(int n) { V@ t; @t = (n == 0 ? g1 : g2); return t.x; }",
     "1,2"},
    {"AssignmentIntoTheChosen", "int Chosen(int n) { V@ a = V(5); V@ b = V(6); (n == 0 ? a : b) = V(9); "
     "return a.x * 10 + b.x; }",
     "96,59"},
    // A null handle, chosen or not.
    {"NullSource", "int Chosen(int n) { V t; t = (n == 0 ? gnull : g2); return t.x; }",
     "Null pointer access,2"},
    {"NullArgument", "int Chosen(int n) { return In(n == 0 ? g1 : gnull); }",
     "1,Null pointer access"},
    {"NullInoutArgument", "int Chosen(int n) { return Inout(n == 0 ? gnull : g1); }",
     "Null pointer access,11"},
};

class ConditionalOfHandles : public CEngineFixture, public ::testing::WithParamInterface<SConditionalForm>
{
};

TEST_P(ConditionalOfHandles, ActsOnTheChosenObject)
{
    const SConditionalForm& form = GetParam();
    const std::string code = std::string(kConditionalPrelude) + form.code;
    ASSERT_TRUE(engine.AddScriptCode("conditional", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<std::string>("return Run();"), form.expected) << log.All();
}

INSTANTIATE_TEST_SUITE_P(Forms, ConditionalOfHandles, ::testing::ValuesIn(kConditionalForms),
                         [](const ::testing::TestParamInfo<SConditionalForm>& info) { return std::string(info.param.name); });

} // namespace
