#include "AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/IAppScriptEngine.h"
#include "core/system/IEnable.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/TFunctionsOperation.h"
#include "datamodel/objects/CParamValueToText.h"

#include <cstring>

using namespace AppEngineTest;
using namespace Velk::Math;

namespace {

// A factory type that counts its clones and what it was told.
class CTestActionFactory : public ICustomActionFactory
{
public:
    CTestActionFactory(const char* tag, std::vector<std::string>* journal, int* alive = nullptr)
        : m_tag(tag)
        , m_journal(journal)
        , m_alive(alive)
    {
        if (m_alive)
            ++*m_alive;
    }
    ~CTestActionFactory() override
    {
        if (m_alive)
            --*m_alive;
    }
    ICustomActionFactory* Clone() const override { return new CTestActionFactory(m_tag.c_str(), m_journal, m_alive); }
    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override
    {
        if (m_journal)
            m_journal->push_back(m_tag);
        std::swap(log, m_log);
        return log;
    }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes&) override
    {
        ++created;
        return nullptr;
    }
    Velk::Core::IMessageLog* GetLog() const { return m_log; }
    int created = 0;

private:
    std::string m_tag;
    std::vector<std::string>* m_journal;
    int* m_alive;
    Velk::Core::IMessageLog* m_log = nullptr;
};

class CTestScriptEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const uint8_t*) override
    {
        ++created;
        return nullptr;
    }
    int created = 0;
};

class SkinModelFactoryTest : public ::testing::Test
{
protected:
    SkinModelFactoryTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
    {
    }
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
};

TEST_F(SkinModelFactoryTest, PredefinedConstantsReplaceTheParsersDefinitions)
{
    parser.SetVariable("_VUIML_VERSION_", "1.0");
    parser.SetVariable("SKIN_COLOR", "red");
    CSkinModelFactory factory(&log, &parser, &model);
    const auto& defines = factory.GetDefines();
    EXPECT_STREQ(defines.GetValue("_PARAM_MAX_INT_"), "9007199254740992");
    EXPECT_STREQ(defines.GetValue("_VUIML_VERSION_"), "2.7.4");
    EXPECT_STREQ(defines.GetValue("SKIN_COLOR"), "red");
    const std::string max = defines.GetValue("_PARAM_MAX_");
    ASSERT_EQ(max.size(), 309u + 7u);
    EXPECT_EQ(max.substr(309), ".000000");
    EXPECT_EQ(max.substr(0, 6), "179769");
    factory.SetDefine("SKIN_COLOR", "blue");
    EXPECT_STREQ(factory.GetDefines().GetValue("SKIN_COLOR"), "blue");
}

TEST_F(SkinModelFactoryTest, BuiltInModelActionsAreRegisteredInOrderOnce)
{
    std::vector<std::string> journal;
    int alive = 0;
    std::vector<std::unique_ptr<CTestActionFactory>> prototypes;
    std::vector<const ICustomActionFactory*> previous;
    // Installed in reverse, registered in the listed order.
    for (int i = 5; i >= 0; --i) {
        prototypes.push_back(std::make_unique<CTestActionFactory>(kModelActionTypes[i], &journal));
        previous.push_back(SetModelActionPrototype(kModelActionTypes[i], prototypes.back().get()));
    }
    EXPECT_EQ(SetModelActionPrototype("Unknown", prototypes.front().get()), nullptr);
    EXPECT_EQ(GetModelActionPrototype("Unknown"), nullptr);
    {
        CSkinModelFactory factory(&log, &parser, &model);
        const std::vector<std::string> order(std::begin(kModelActionTypes), std::end(kModelActionTypes));
        EXPECT_EQ(factory.GetBuiltInActionOrder(), order);
        EXPECT_EQ(journal, order);
        EXPECT_EQ(dynamic_cast<CTestActionFactory*>(factory.FindActionFactory("Sequence"))->GetLog(), &log);

        // A second registration of a name is refused and its owned factory goes.
        EXPECT_FALSE(factory.RegisterBuiltInActionFactory("Sequence", new CTestActionFactory("again", nullptr, &alive), true));
        EXPECT_EQ(alive, 0);
        // The application's factory of a type comes first.
        auto* application = new CTestActionFactory("app", nullptr, &alive);
        EXPECT_TRUE(factory.RegisterActionFactory("LoadURL", application, true));
        EXPECT_FALSE(factory.RegisterActionFactory("LoadURL", new CTestActionFactory("app2", nullptr, &alive), true));
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(factory.FindActionFactory("LoadURL"), application);
        Velk::Containers::CNamedAttributes attributes;
        factory.CreateCustomAction("LoadURL", attributes);
        EXPECT_EQ(application->created, 1);
        EXPECT_EQ(factory.CreateCustomAction("Teleport", attributes), nullptr);
        EXPECT_TRUE(log.Has(0, "Teleport: unkown action type"));
    }
    EXPECT_EQ(alive, 0);
    for (int i = 5; i >= 0; --i)
        SetModelActionPrototype(kModelActionTypes[i], previous[size_t(5 - i)]);
    CSkinModelFactory bare(&log, &parser, &model);
    EXPECT_EQ(bare.GetBuiltInActionOrder().size(), size_t(std::count_if(
        std::begin(kModelActionTypes), std::end(kModelActionTypes),
        [](const char* type) { return GetModelActionPrototype(type) != nullptr; })));
}

TEST_F(SkinModelFactoryTest, RegistriesCopyAndShare)
{
    int alive = 0;
    CSkinModelFactory factory(&log, &parser, &model);
    factory.RegisterActionFactory("Custom", new CTestActionFactory("c", nullptr, &alive), true);
    CSkinModelFactory::ActionFactoryRegistry copy(11);
    CSkinModelFactory::CopyActionFactories(copy, factory.GetApplicationActionFactories(), &factory);
    EXPECT_EQ(alive, 2);
    CSkinModel inner(nullptr, nullptr);
    CSkinModelFactory innerFactory(&log, &parser, &inner);
    CSkinModelFactory::ShareActionFactories(factory.GetApplicationActionFactories(), innerFactory);
    EXPECT_EQ(innerFactory.FindActionFactory("Custom"), factory.FindActionFactory("Custom"));
    copy.clear();
    EXPECT_EQ(alive, 1);
}

TEST_F(SkinModelFactoryTest, ModelWithoutParentGetsTheApplicationScriptEngineFactory)
{
    CTestScriptEngineFactory scripts;
    IAppScriptEngineFactory* previous = SetAppScriptEngineFactory(&scripts);
    {
        CSkinModelFactory factory(&log, &parser, &model);
        EXPECT_EQ(model.SetScriptEngineFactory(nullptr), &scripts);
        CSkinModel item(nullptr, nullptr);
        CSkinModelFactory itemFactory(&log, &parser, &item, &model);
        EXPECT_EQ(item.SetScriptEngineFactory(nullptr), nullptr);
        EXPECT_EQ(&itemFactory.GetObjectsDictionary(), &model.GetObjectsDictionary());
        EXPECT_EQ(itemFactory.SetScriptEngineFactory(&scripts), nullptr);
        EXPECT_EQ(model.SetScriptEngineFactory(nullptr), &scripts);
    }
    SetAppScriptEngineFactory(previous);
}

TEST_F(SkinModelFactoryTest, ARootModelAsksForTheApplicationFactoryOnlyWhenAnEngineIsMade)
{
    // Nothing installed yet: the model gets a stand-in that asks at first need.
    IAppScriptEngineFactory* previous = SetAppScriptEngineFactory(nullptr);
    CTestScriptEngineFactory scripts;
    {
        CSkinModelFactory factory(&log, &parser, &model);
        SetAppScriptEngineFactory(&scripts);
        EXPECT_EQ(model.GetScriptEngine(), nullptr);
        EXPECT_EQ(scripts.created, 1);
    }
    SetAppScriptEngineFactory(previous);
}

TEST_F(SkinModelFactoryTest, TypedLookUpsReportUnknownAndMistypedIdentifiers)
{
    model.AddParam("p", MakeParam("p", 0, 1, 0), nullptr, true);
    model.AddString("s", MakeString("text"), nullptr, true);
    model.AddAction("act", new CAction(), nullptr, true);
    Velk::Core::CEventProvider event;
    model.AddEventProvider("ev", &event, nullptr, false);
    const IConstAppObjectsDictionary& dictionary = model.GetObjectsDictionary();
    log.messages.clear();

    EXPECT_NE(FindTypedObject<IParam>(dictionary, "p", true), nullptr);
    EXPECT_NE(FindTypedObject<IConstParam>(dictionary, "p", true), nullptr);
    EXPECT_NE(FindTypedObject<IConstAction>(dictionary, "act", true), nullptr);
    EXPECT_EQ(FindTypedObject<Velk::Core::IEventProvider>(dictionary, "ev", true), &event);
    EXPECT_EQ(FindTypedObject<Velk::Runtime::IDynamicObject>(dictionary, "s", true), dictionary.GetObject("s"));
    EXPECT_TRUE(log.messages.empty());

    struct SCase
    {
        std::function<void*()> lookUp;
        const char* message;
    };
    const SCase cases[] = {
        {[&] { return FindTypedObject<IParam>(dictionary, "s", true); }, "s: Unknown parameter identifier (wrong object type)."},
        {[&] { return FindTypedObject<ISkinModel>(dictionary, "p", true); }, "p: Unknown model identifier (wrong object type)."},
        {[&] { return FindTypedObject<IConstCurve>(dictionary, "p", true); },
         "p: Unknown read only curve identifier (wrong object type)."},
        {[&] { return FindTypedObject<IConstCollection>(dictionary, "p", true); },
         "p: Unknown read only collection identifier (wrong object type)."},
        {[&] { return FindTypedObject<ICustom>(dictionary, "s", true); },
         "s: Unknown custom property identifier (wrong object type)."},
        {[&] { return FindTypedObject<Velk::Core::IEventProvider>(dictionary, "p", true); },
         "p: Unknown event identifier (wrong object type)."},
        {[&] { return FindTypedObject<IParam>(dictionary, "nothing", true); },
         "nothing: Unknown identifier (object does not exist)."},
    };
    for (const SCase& c : cases) {
        log.messages.clear();
        EXPECT_EQ(c.lookUp(), nullptr) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0], std::make_pair(0, std::string(c.message)));
    }
    log.messages.clear();
    EXPECT_EQ(FindTypedObject<IParam>(dictionary, "nothing", false), nullptr);
    EXPECT_EQ(FindTypedObject<IParam>(dictionary, "s", false), nullptr);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(SkinModelFactoryTest, CurveMultiLinkQueuesOneCommandPerIdentifierInOrder)
{
    for (const char* id : {"a", "b", "c", "out"})
        model.AddCurve(id, new CCaptureCurve(new CConstantFunction(id[0] == 'a' ? 10 : id[0] == 'b' ? 3 : 2), true),
                       nullptr, true);
    CSkinModelFactory factory(&log, &parser, &model);
    CMultipleCaptureCurveLink link;
    link.SetOperation(TFunctionsOperation<&FunctionsLibrary::Difference>(0, false));
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue("from", "a;b;c");
    attributes.SetValue("to", "out");
    attributes.SetValue("trigger_condition", "modify");
    attributes.SetValue("capture_enabled", "0");
    ASSERT_TRUE(factory.BuildCurveMultiLinkConnections(attributes, link));
    EXPECT_EQ(factory.GetLinkCommandCount(), 4u);
    EXPECT_TRUE(link.IsOnlyOnModify());
    EXPECT_FALSE(link.IsForwardCapture());
    link.SetEnabled(true);
    EXPECT_TRUE(factory.LinkObjects());
    EXPECT_TRUE(log.Has(2, "Linking objects..."));
    EXPECT_EQ(factory.GetLinkCommandCount(), 0u);
    ASSERT_EQ(link.GetSources().size(), 3u);
    CurveOf(model, "a")->SetValue(CConstantFunction(20));
    EXPECT_EQ(CurveAt(model, "out", 0.0), 15.0);
}

TEST_F(SkinModelFactoryTest, MultiLinkWithoutEndsIsReportedAndQueuesNothing)
{
    parser.ReportUnknownTags = false;
    parser.StartElement("PARAM_MULTI_LINK", nullptr);
    CSkinModelFactory factory(&log, &parser, &model);
    struct SCase
    {
        const char* from;
        const char* to;
        const char* missing;
    };
    for (const SCase& c : {SCase {"a", nullptr, "to"}, SCase {nullptr, "b", "from"}, SCase {nullptr, nullptr, "to"},
                           SCase {"", "b", "from"}}) {
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("from", c.from);
        attributes.SetValue("to", c.to);
        CMultipleCaptureParamLink link;
        log.messages.clear();
        EXPECT_FALSE(factory.BuildParamMultiLinkConnections(attributes, link));
        EXPECT_TRUE(log.Has(0, std::string("PARAM_MULTI_LINK: invalid link, missing ") + c.missing + " attribute."));
        EXPECT_EQ(factory.GetLinkCommandCount(), 0u);
    }
}

TEST_F(SkinModelFactoryTest, MuxFunctionsOfTheMultiLinks)
{
    struct SCurveCase
    {
        const char* value;
        const char* type;
    };
    for (const SCurveCase& c : {SCurveCase {"+", "{B8280134-87FF-44ae-809E-1B645160B214}"},
                                SCurveCase {"-", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}"},
                                SCurveCase {"*", "{3D5E106B-C306-476c-8817-24E755168A5C}"},
                                SCurveCase {"/", "{41B8F3B2-540C-4c85-B874-FFA435C71129}"}, SCurveCase {"sum", nullptr},
                                SCurveCase {nullptr, nullptr}}) {
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("mux_function", c.value);
        std::unique_ptr<TNFunctionsAggregate<IFunction>> operation(CSkinModelFactory::CreateCurveOperation(attributes));
        if (!c.type) {
            EXPECT_EQ(operation, nullptr);
            continue;
        }
        ASSERT_NE(operation, nullptr);
        EXPECT_STREQ(operation->GetTypeId(), c.type);
        EXPECT_EQ(operation->GetCount(), 0);
        EXPECT_FALSE(operation->IsOwned());
    }
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue("mux_function", "MAX");
    EXPECT_EQ(CSkinModelFactory::GetMultiLinkFunction(attributes), &MeanOf);
    attributes.SetValue("mux_function", "-min");
    EXPECT_EQ(CSkinModelFactory::GetMultiLinkFunction(attributes), &NegMinOf);
}

TEST_F(SkinModelFactoryTest, FormulaObjectsAddTheirParametersToTheReferencedIdentifiers)
{
    CSkinModelFactory factory(&log, &parser, &model);
    EXPECT_FALSE(factory.CheckCreatedFromFormula<Velk::Math::IConstant>("1+*", nullptr));
    EXPECT_TRUE(log.Has(0, "1+*: cannot create object (invalid formula)"));
    std::unique_ptr<TIParametrizedFunction<IFunction>> formula(
        BuildParametrizedFunctionFormula("gain*shape(x)+s2(x,1)", "x"));
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(factory.CheckCreatedFromFormula("gain*shape(x)+s2(x,1)", formula.get()));
    for (const char* id : {"gain", "shape", "s2"})
        EXPECT_TRUE(model.GetRequiredIdSet().IsExposed(id)) << id;
    EXPECT_FALSE(model.GetRequiredIdSet().IsExposed("x"));
}

class CHandlerFactory : public CSkinModelFactory
{
public:
    using CSkinModelFactory::CSkinModelFactory;
    bool OnStart(const Velk::Containers::IConstNamedAttributes& attributes)
    {
        started.emplace_back(attributes.GetValue("id") ? attributes.GetValue("id") : "");
        return true;
    }
    bool OnEnd()
    {
        ++ended;
        return false;
    }
    std::vector<std::string> started;
    int ended = 0;
};

TEST_F(SkinModelFactoryTest, HandlersAreOwnedByTheParser)
{
    CHandlerFactory factory(&log, &parser, &model);
    auto start = static_cast<CSkinModelFactory::StartMember>(&CHandlerFactory::OnStart);
    auto end = static_cast<CSkinModelFactory::EndMember>(&CHandlerFactory::OnEnd);
    EXPECT_TRUE(CSkinModelFactory::RegisterStartHandler(parser, "THING", &factory, start));
    EXPECT_TRUE(CSkinModelFactory::RegisterStartHandler(parser, "THING", &factory, start));
    EXPECT_TRUE(CSkinModelFactory::RegisterEndHandler(parser, "THING", &factory, end));
    EXPECT_FALSE(CSkinModelFactory::RegisterEndHandler(parser, nullptr, &factory, end));
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "one");
    EXPECT_TRUE(parser.StartElement("THING", &attributes));
    EXPECT_FALSE(parser.EndElement("THING"));
    EXPECT_FALSE(parser.GetSuccess());
    EXPECT_EQ(factory.started, std::vector<std::string> {"one"});
    EXPECT_EQ(factory.ended, 1);
    log.messages.clear();
    EXPECT_TRUE(parser.StartElement("UNKNOWN", nullptr));
    EXPECT_TRUE(log.Has(2, "Skipping 'UNKNOWN': unknown tag"));
}

TEST_F(SkinModelFactoryTest, ValueWrapperCreatorsPublishOwnerProperties)
{
    std::unique_ptr<CCaptureParam> a(MakeParam("a", 0, 1, 0));
    std::unique_ptr<CCaptureParam> b(MakeParam("b", 0, 1, 0));
    CParamSelector selector;
    selector.AddObject(a.get());
    selector.AddObject(b.get());
    const CParamInfo indexInfo(kParamTypeInteger, -1, 1, 0, "Selected");
    std::unique_ptr<CSkinModelFactory::IParamObject> index(
        CSkinModelFactory::CreateSelectedIndexWrapper(&selector, indexInfo));
    index->SetValue(1.0);
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    EXPECT_EQ(index->GetInfo().GetMin(), -1.0);

    CConstParamSelector constSelector;
    std::unique_ptr<CSkinModelFactory::IParamObject> constIndex(
        CSkinModelFactory::CreateSelectedIndexWrapper(&constSelector, indexInfo));
    const CParamInfo validInfo(kParamTypeBoolean, 0, 1, 0, "Valid");
    std::unique_ptr<CSkinModelFactory::IConstParamObject> valid(CSkinModelFactory::CreateTargetValidWrapper(
        &constSelector, validInfo, &constIndex->GetValueChangedEventProvider(), constIndex.get()));
    int notified = 0;
    struct CCount : Velk::Core::ICommand
    {
        int& n;
        explicit CCount(int& n)
            : n(n)
        {
        }
        void Execute() override { ++n; }
    } count(notified);
    valid->GetValueChangedEventProvider().AddListener(&count);
    constSelector.AddObject(a.get());
    constIndex->SetValue(0.0);
    EXPECT_EQ(valid->GetValue(), 1.0);
    EXPECT_EQ(notified, 1);
    valid->GetValueChangedEventProvider().RemoveListener(&count);

    CAction action;
    const CParamInfo enableInfo(kParamTypeBoolean, 0, 1, 1, "Enabled");
    std::unique_ptr<CSkinModelFactory::IParamObject> enabled(CSkinModelFactory::CreateEnableWrapper(&action, enableInfo));
    notified = 0;
    enabled->GetValueChangedEventProvider().AddListener(&count);
    enabled->SetValue(0.0);
    EXPECT_FALSE(action.IsEnabled());
    EXPECT_EQ(notified, 1);
    enabled->GetValueChangedEventProvider().RemoveListener(&count);

    CParamValueToText converter;
    const CStringInfo formatInfo("Format");
    std::unique_ptr<CSkinModelFactory::IStringObject> format(
        CSkinModelFactory::CreateValueFormatWrapper(&converter, formatInfo));
    format->SetValue("2");
    EXPECT_STREQ(format->GetValue(), converter.GetValueFormat());
}

TEST_F(SkinModelFactoryTest, CommandMakersBindTheirArgument)
{
    struct CTarget
    {
        void Run() { ++runs; }
        void Take(int value) { taken.push_back(value); }
        int runs = 0;
        std::vector<int> taken;
    } target;
    std::unique_ptr<Velk::Core::ICommand> run(CSkinModelFactory::MakeCommand(&target, &CTarget::Run));
    std::unique_ptr<Velk::Core::ICommand> take(CSkinModelFactory::MakeArgCommand(&target, &CTarget::Take, 4));
    run->Execute();
    take->Execute();
    take->Execute();
    EXPECT_EQ(target.runs, 1);
    EXPECT_EQ(target.taken, (std::vector<int> {4, 4}));
}

} // namespace
