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
