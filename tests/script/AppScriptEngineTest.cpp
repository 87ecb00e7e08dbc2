// The skin's script engine over a skin model: the model's objects as typed
// script objects, their proxies, the script commands of actions.

#include "ScriptTestSupport.h"

#include "datamodel/actions/CAction.h"
#include "datamodel/values/GenericPropertyValueWrapper.h"
#include "script/app/CASAppScriptEngine.h"
#include "tests/appengine/AppEngineTestSupport.h"

#include <angelscript.h>

using namespace ScriptTest;
using Velk::AppEngineAngelScript::CASAppScriptEngine;

namespace {

// Counts its executions; notifies an event while it runs.
class CCountingCommand : public Velk::Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        if (event)
            event->Notify();
    }
    int runs = 0;
    Velk::Core::CEventProvider* event = nullptr;
};

// Removes an object with the members that publishing gave it.
void RemoveWithMembers(AppEngineTest::CSkinModel& model, const std::string& id)
{
    std::vector<std::string> names;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> all(model.GetObjectsDictionary().GetNames());
    for (all->Start(); !all->IsDone(); all->Next()) {
        const std::string name = all->GetValue();
        if (name == id || name.rfind(id + ".", 0) == 0)
            names.push_back(name);
    }
    for (const std::string& name : names)
        model.RemoveObject(name.c_str());
}

// A collection of one parameter per item, "<id>[<index>].gain".
class CVoices : public virtual Velk::DataModel::ICollection
{
public:
    CVoices(AppEngineTest::CSkinModel& model, const char* id)
        : m_model(model)
        , m_id(id)
    {
    }

    int32_t GetCount() const override { return m_count; }
    void SetCount(int32_t count) override
    {
        m_countChanging.Notify(count);
        for (int i = m_count; i < count; ++i)
            m_model.AddParam(ItemName(i).c_str(), AppEngineTest::MakeParam("gain", 0, 1, 0), nullptr, true);
        for (int i = count; i < m_count; ++i)
            RemoveWithMembers(m_model, ItemName(i));
        m_count = count;
        m_changed.Notify();
    }
    Velk::Core::TIArgEventProvider<int>& GetCountChangingEventProvider() const override { return m_countChanging; }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
    Velk::DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool PreCompile() override { return true; }
    int GetState() const override { return 0; }

    std::string ItemName(int index) const { return m_id + "[" + std::to_string(index) + "].gain"; }

private:
    AppEngineTest::CSkinModel& m_model;
    std::string m_id;
    int m_count = 0;
    mutable Velk::Core::TArgEventProvider<int> m_countChanging;
    mutable Velk::Core::CEventProvider m_changed;
};

class AppScriptEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace AppEngineTest;
        model.AddParam("a.x", MakeParam("a.x", 0, 10, 0.5), nullptr, true);
        model.AddParam("b.x", MakeParam("b.x", 0, 10, 1), nullptr, true);
        model.AddString("s", MakeString("a"), nullptr, true);
        model.AddGroupWithDisconnect("g", &group, nullptr, false);
        model.AddCollectionWithDisconnect("voices", &voices, nullptr, false);
        action.event = &event;
        model.AddAction("act", &actionObject, nullptr, false);
        model.AddEventProvider("ev", &event, nullptr, false);
        model.AddCurve("c", new CCaptureCurve(new CConstantFunction(7)), nullptr, true);
        auto* property = new CCaptureCustomProperty();
        property->SetValue(CFunctionPropertyValue(CConstantFunction(2)));
        model.AddCustomProperty("prop", property, nullptr, true);
        voices.SetCount(6);
    }

    // The model goes first: it disconnects the group, the collection and the
    // event, which outlive it.
    void TearDown() override
    {
        engine.Disconnect();
        m_model.reset();
    }

    // Declares the model to scripts and builds the scripts added so far.
    void Build()
    {
        ASSERT_TRUE(engine.Init(nullptr));
        for (const auto& [pattern, name] : classes)
            engine.SetScriptObjectClass(pattern.c_str(), name.c_str());
        for (const auto& [section, code] : sections)
            ASSERT_TRUE(engine.AddScriptCode(section.c_str(), code.c_str(), &log, 0));
        ASSERT_TRUE(engine.PreCompileScriptModel(model.GetObjectsDictionary(), &log));
        ASSERT_TRUE(engine.BuildScriptModel(model.GetObjectsDictionary(), &log));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    }

    bool Exec(const std::string& code) { return engine.GetEngine().ExecuteScript(code.c_str(), &log); }

    template <class T>
    T Eval(const std::string& body)
    {
        T value {};
        int typeId = AngelScript::asTYPEID_DOUBLE;
        if constexpr (std::is_same_v<T, bool>)
            typeId = AngelScript::asTYPEID_BOOL;
        else if constexpr (std::is_same_v<T, int>)
            typeId = AngelScript::asTYPEID_INT32;
        else if constexpr (std::is_same_v<T, std::string>)
            typeId = engine.GetEngine().GetStringTypeId();
        EXPECT_TRUE(engine.GetEngine().EvaluateScript(body.c_str(), &value, typeId, &log)) << body << "\n"
                                                                                            << log.All();
        return value;
    }

    // The script type of a global object.
    std::string TypeOf(const char* name)
    {
        AngelScript::asIScriptEngine* e = engine.GetEngine().GetEngine();
        const int index = e->GetGlobalPropertyIndexByName(name);
        if (index < 0)
            return "<none>";
        int typeId = 0;
        e->GetGlobalPropertyByIndex(AngelScript::asUINT(index), nullptr, nullptr, &typeId);
        return e->GetTypeDeclaration(typeId, true);
    }

    double ParamValue(const char* id) { return AppEngineTest::ParamOf(model, id)->GetValue(); }

    void ExpectException(const std::string& code, const char* text)
    {
        log.Clear();
        EXPECT_FALSE(Exec(code)) << code;
        EXPECT_TRUE(log.Contains(std::string("Exception: ") + text)) << code << "\n" << log.All();
    }

    CRecordingLog log;
    std::unique_ptr<AppEngineTest::CSkinModel> m_model = std::make_unique<AppEngineTest::CSkinModel>(nullptr, nullptr);
    AppEngineTest::CSkinModel& model = *m_model;
    Velk::DataModel::CObjectsGroup group;
    CVoices voices {model, "voices"};
    CCountingCommand action;
    Velk::DataModel::Objects::CAction actionObject {&action, false};
    Velk::Core::CEventProvider event;
    std::vector<std::pair<std::string, std::string>> classes;
    std::vector<std::pair<std::string, std::string>> sections;
    CASAppScriptEngine engine {&log};

    using CCaptureCurve = Velk::DataModel::Objects::CCaptureCurve;
    using CCaptureCustomProperty = Velk::DataModel::Objects::CCaptureCustomProperty;
    using CConstantFunction = Velk::Math::CConstantFunction;
    using CFunctionPropertyValue = Velk::DataModel::Objects::CFunctionPropertyValue;
};

TEST_F(AppScriptEngineTest, ObjectsOfOneShapeShareOneClass)
{
    Build();
    EXPECT_EQ(TypeOf("a"), TypeOf("b"));
    EXPECT_EQ(TypeOf("a").rfind("Vk::_ObjectClass", 0), 0u) << TypeOf("a");
    EXPECT_EQ(TypeOf("s").rfind("Vk::_StringClass", 0), 0u) << TypeOf("s");
    EXPECT_EQ(TypeOf("voices").rfind("Vk::_CollectionClass", 0), 0u) << TypeOf("voices");
    // An action carries its ".running" and ".name".
    EXPECT_EQ(TypeOf("act").rfind("Vk::_ActionClass", 0), 0u) << TypeOf("act");
    EXPECT_EQ(TypeOf("ev"), "Vk::Event");
    EXPECT_TRUE(log.messages.empty()) << log.All();
}

TEST_F(AppScriptEngineTest, MembersAreOrderedByByteValue)
{
    model.AddParam("z.alpha", AppEngineTest::MakeParam("alpha", 0, 1, 0), nullptr, true);
    model.AddParam("z.Zeta", AppEngineTest::MakeParam("Zeta", 0, 1, 0), nullptr, true);
    model.AddParam("x.default", AppEngineTest::MakeParam("default", 0, 1, 0.25), nullptr, true);
    Build();
    AngelScript::asIScriptEngine* e = engine.GetEngine().GetEngine();
    AngelScript::asITypeInfo* z = e->GetTypeInfoByDecl(TypeOf("z").c_str());
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->GetPropertyCount(), 2u);
    const char* first = nullptr;
    const char* second = nullptr;
    z->GetProperty(0, &first);
    z->GetProperty(1, &second);
    EXPECT_STREQ(first, "Zeta");
    EXPECT_STREQ(second, "alpha");
    EXPECT_EQ(Eval<double>("return x.defaultValue;"), 0.25);
}

TEST_F(AppScriptEngineTest, ParametersReadWriteAndCompute)
{
    Build();
    EXPECT_TRUE(Exec("a.x = 3; a.x += 2;"));
    EXPECT_EQ(ParamValue("a.x"), 5);
    EXPECT_EQ(Eval<double>("return a.x / 2;"), 2.5);
    EXPECT_EQ(ParamValue("a.x"), 5);
    EXPECT_TRUE(Exec("a.x = true;"));
    EXPECT_EQ(ParamValue("a.x"), 1);
    EXPECT_TRUE(Exec("a.x++; a.x *= 4; a.x -= 1; a.x /= 7; b.x--;"));
    EXPECT_EQ(ParamValue("a.x"), 1);
    EXPECT_EQ(ParamValue("b.x"), 0);
    EXPECT_EQ(Eval<double>("return (a.x + 1) * (a.x - 3);"), -4);
    // A generated parameter class is still a parameter.
    EXPECT_TRUE(Eval<bool>("Vk::Param@ p = a.x; Vk::ConstParam@ c = a.x; Vk::Object@ o = a.x;"
                           " p = 4; return c == 4 && o !is null;"));
    EXPECT_EQ(ParamValue("a.x"), 4);
    // Member handles cannot be given away.
    EXPECT_FALSE(Exec("@a.x = null;"));
}

TEST_F(AppScriptEngineTest, StringsConcatenate)
{
    Build();
    EXPECT_TRUE(Exec("s += \"b\";"));
    EXPECT_EQ(Eval<std::string>("return s + \"c\";"), "abc");
    EXPECT_STREQ(AppEngineTest::StringOf(model, "s")->GetValue(), "ab");
    EXPECT_TRUE(Exec("s = s + s;"));
    EXPECT_STREQ(AppEngineTest::StringOf(model, "s")->GetValue(), "abab");
}

TEST_F(AppScriptEngineTest, CurvesAndPropertiesTravelThroughDictionaries)
{
    Build();
    EXPECT_EQ(Eval<double>("return c(0.5);"), 7);
    EXPECT_TRUE(Eval<bool>(R"(
        dictionary d;
        if (!prop.SaveTo(d)) return false;
        prop = c;                      // now the curve's function
        if (!prop.LoadFrom(d)) return false;
        return true;)"));
    auto* property = Velk::DataModel::ModelFaces::Query<Velk::DataModel::ModelFaces::ICustom>(
        model.GetObjectsDictionary().GetObject("prop"));
    ASSERT_NE(property, nullptr);
    const auto* function = static_cast<const Velk::Math::IFunction*>(
        property->GetValue().GetConstInterface(Velk::Math::IFunction::InterfaceId));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Evaluate(0), 2);
    EXPECT_TRUE(Exec("prop = c;"));
    function = static_cast<const Velk::Math::IFunction*>(
        property->GetValue().GetConstInterface(Velk::Math::IFunction::InterfaceId));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Evaluate(0), 7);
}

TEST_F(AppScriptEngineTest, GroupsAddLookUpAndCopy)
{
    Build();
    EXPECT_FALSE(Eval<bool>("return g.add(\"nothing.here\", \"\");"));
    EXPECT_EQ(group.GetConstObjects().GetObject("nothing.here"), nullptr);
    EXPECT_TRUE(Eval<bool>("return g.add(\"a.x\", \"first\") && g.add(\"b.x\", \"\");"));
    EXPECT_FALSE(Eval<bool>("return g.add(\"b.x\", \"first\");"));
    EXPECT_EQ(Eval<double>("a.x = 9; Vk::Param@ p = cast<Vk::Param>(g[\"first\"]); return p is null ? -1.0 : p + 0;"), 9);
    EXPECT_TRUE(Eval<bool>("return g[\"\"] is null && g[\"other\"] is null;"));
    EXPECT_EQ(Eval<int>("return int(g.getKeys().length());"), 2);
    EXPECT_TRUE(Exec("g.remove(\"first\"); g.remove(\"\");"));
    EXPECT_EQ(Eval<int>("return int(g.getKeys().length());"), 1);
}

TEST_F(AppScriptEngineTest, ActionsAndEvents)
{
    sections = {{"callbacks", "int calls = 0; void Count() { calls++; }"}};
    Build();
    EXPECT_TRUE(Exec("act();"));
    EXPECT_EQ(action.runs, 1);
    EXPECT_TRUE(Exec("ev += Count; ev += Count;"));
    // Outside a running script a notification calls nothing.
    event.Notify();
    EXPECT_EQ(Eval<int>("return calls;"), 0);
    // Nested in a script (the action notifies), each entry is called.
    EXPECT_EQ(Eval<int>("act(); return calls;"), 2);
    EXPECT_EQ(Eval<int>("ev -= Count; act(); return calls;"), 3);
    EXPECT_EQ(Eval<int>("ev -= Count; act(); return calls;"), 3);
}

TEST_F(AppScriptEngineTest, CollectionElementsMissingFromTheModelAreUninitialised)
{
    for (int i = 1; i < 5; ++i)
        RemoveWithMembers(model, voices.ItemName(i));
    Build();
    EXPECT_DOUBLE_EQ(Eval<double>("voices[0].gain = 0.75; return voices[5].gain + voices[0].gain;"), 0.75);
    for (const char* code : {"double v = voices[1].gain;", "double v = voices[4].gain;"})
        ExpectException(code, "Uninitialized element at Index");
    ExpectException("double v = voices[6].gain;", "Index out of bounds");
}

TEST_F(AppScriptEngineTest, CollectionElementsFollowTheModel)
{
    sections = {{"keep", "Vk::Param@ kept;"}};
    Build();
    EXPECT_TRUE(Exec("@kept = voices[5].gain;"));
    // Shrinking disconnects the elements that go, at once.
    voices.SetCount(2);
    ExpectException("kept = 1;", "Dead object access");
    EXPECT_DOUBLE_EQ(Eval<double>("voices[1].gain = 0.5; return voices[1].gain;"), 0.5);
    ExpectException("double v = voices[2].gain;", "Index out of bounds");
    // Growing makes the new elements once the model has them.
    voices.SetCount(4);
    EXPECT_DOUBLE_EQ(Eval<double>("voices[3].gain = 0.25; return voices[3].gain + voices[1].gain;"), 0.75);
    EXPECT_DOUBLE_EQ(ParamValue("voices[3].gain"), 0.25);
}

TEST_F(AppScriptEngineTest, LookUpByIdentifier)
{
    Build();
    EXPECT_TRUE(Eval<bool>("Vk::Param@ p = cast<Vk::Param>(getObjectById(\"a.x\")); return p !is null && p == 0.5;"));
    EXPECT_TRUE(Eval<bool>("return getObjectById(\"voices[2]\") is null && getObjectById(\"nope\") is null"
                           " && getObjectById(\"a.nope\") is null && getObjectById(\"a\") !is null;"));
}

TEST_F(AppScriptEngineTest, AfterDisconnectEveryAccessIsDead)
{
    sections = {{"keep", "Vk::Param@ kept; Vk::String@ text; Vk::Group@ kg; Vk::Event@ ke;"}};
    Build();
    EXPECT_TRUE(Exec("@kept = a.x; @text = s; @kg = g; @ke = ev;"));
    engine.Disconnect();
    const char* accesses[] = {"double v = kept;", "kept = 2;", "string t = text;", "kg.add(\"a.x\", \"\");",
                              "ke += null;"};
    for (const char* code : accesses)
        ExpectException(code, "Dead object access");
    EXPECT_EQ(ParamValue("a.x"), 0.5);
    EXPECT_EQ(group.GetConstObjects().GetObject("a.x"), nullptr);
}

TEST_F(AppScriptEngineTest, ScriptCommandsReplaceThis)
{
    Build();
    std::unique_ptr<Velk::Core::ICommand> command(engine.CreateScriptCommand("this = 3; this.info;", "a.x", "skin", 1));
    std::unique_ptr<Velk::Core::ICommand> parent(engine.CreateScriptCommand("this.x = 6;", "b", "skin", 2));
    std::unique_ptr<Velk::Core::ICommand> broken(engine.CreateScriptCommand("this = ;", "a.x", "skin", 3));
    std::unique_ptr<Velk::Core::ICommand> gone(engine.CreateScriptCommand("this = 1;", "a.x", "skin", 4));
    gone.reset(); // its owner let go before the scripts were built
    log.Clear();
    EXPECT_FALSE(engine.BuildScripts(&log));
    EXPECT_TRUE(log.Contains(" in skin(")) << log.All();
    command->Execute();
    parent->Execute();
    broken->Execute();
    EXPECT_EQ(ParamValue("a.x"), 3);
    EXPECT_EQ(ParamValue("b.x"), 6);

    // A second build only compiles the new commands: the module stays.
    ASSERT_TRUE(engine.AddScriptCode("late", "int late = 1;", &log, 0));
    std::unique_ptr<Velk::Core::ICommand> next(engine.CreateScriptCommand("this += 1;", "a.x", "skin", 5));
    EXPECT_TRUE(engine.BuildScripts(&log));
    next->Execute();
    EXPECT_EQ(ParamValue("a.x"), 4);
    EXPECT_FALSE(Exec("int x = late;"));
}

TEST(AppScriptEngineThis, WholeWordsOutsideLiteralsAndComments)
{
    struct CCase
    {
        const char* text;
        const char* name;
        const char* expected;
    };
    const CCase cases[] = {
        {"this.x", "a.b", "a.b.x"},
        {"this = 0.5;", "gain", "gain = 0.5;"},
        {"thisValue + my_this + this2 + _this", "g", "thisValue + my_this + this2 + _this"},
        {"this+this", "g", "g+g"},
        {"print(\"this\" + this);", "g", "print(\"this\" + g);"},
        {"print(\"a\\\"this\") ; this", "g", "print(\"a\\\"this\") ; g"},
        {"'t' == this", "g", "'t' == g"},
        {"// this\nthis", "g", "// this\ng"},
        {"/* this */ this", "g", "/* this */ g"},
        {"\"\"\"this\"\"\" this", "g", "\"\"\"this\"\"\" g"},
        {"this.x", "", "this.x"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(CASAppScriptEngine::ReplaceThis(c.text, c.name), c.expected) << c.text;
}

TEST_F(AppScriptEngineTest, ClassesGivenBySkins)
{
    model.AddString("t.x", AppEngineTest::MakeString("t"), nullptr, true);
    classes = {{"a", "Knob"}, {"a", "Slider"}, {"b", "Knob"}, {"t", "Knob"}, {"voices[].gain", "Level"}};
    Build();
    EXPECT_EQ(TypeOf("a"), "Knob");
    EXPECT_EQ(TypeOf("b"), "Knob");
    EXPECT_EQ(TypeOf("t").rfind("Vk::_ObjectClass", 0), 0u) << TypeOf("t");
    EXPECT_TRUE(log.Contains("t is incompatible with previous definition of Knob:\n")) << log.All();
    EXPECT_TRUE(Eval<bool>("Vk::Object@ o = a; Knob@ k = b; k.x = 2; return b.x == 2;"));
    EXPECT_EQ(Eval<double>("Level@ l = voices[0].gain; l = 0.5; return voices[0].gain;"), 0.5);
}

TEST_F(AppScriptEngineTest, NamesScriptsCannotUseLeaveTheRestWorking)
{
    // Any of these, declared, would leave the engine unable to build a
    // single script.
    for (const char* id : {"5band.gain", "class.x", "print", "string", "my-param", "a.int", "kXmlText", "GL_ACCUM",
                           "s.opAssign"})
        model.AddParam(id, AppEngineTest::MakeParam(id, 0, 1, 0), nullptr, true);
    classes = {{"b", "int"}, {"a", "string"}};
    engine.RequireLibrary("OpenGL", nullptr);
    Build();
    EXPECT_TRUE(Exec("a.x = 2; b.x = 3;")) << log.All();
    EXPECT_EQ(ParamValue("a.x"), 2);
    EXPECT_TRUE(log.Contains("5band: not a name scripts can use")) << log.All();
    EXPECT_TRUE(log.Contains("a.int: not a name scripts can use")) << log.All();
    EXPECT_TRUE(log.Contains("print: cannot create script object;")) << log.All();
    EXPECT_TRUE(log.Contains("int: not a class name scripts can use")) << log.All();
    EXPECT_TRUE(log.Contains("string: not a class name scripts can use")) << log.All();
}

TEST(AppScriptEngineClasses, APatternKeepsItsFirstClass)
{
    CASAppScriptEngine engine;
    EXPECT_TRUE(engine.SetScriptObjectClass("a", "Knob"));
    EXPECT_FALSE(engine.SetScriptObjectClass("a", "Slider"));
}

TEST(AppScriptEngineFactory, IsInstalledAtStartUp)
{
    Velk::AppEngine::IAppScriptEngineFactory* factory = Velk::AppEngine::GetAppScriptEngineFactory();
    ASSERT_NE(factory, nullptr);
    const uint8_t options[2] = {0, 0};
    std::unique_ptr<Velk::AppEngine::IAppScriptEngine> engine(factory->Create(options));
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->RequireLibrary("Vk::GUI", nullptr));
    std::unique_ptr<Velk::AppEngine::IAppScriptEngine> defaults(factory->Create(nullptr));
    EXPECT_NE(defaults, nullptr);
}

} // namespace
