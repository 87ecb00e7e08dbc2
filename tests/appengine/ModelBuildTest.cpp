#include "AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/runtime/TStaticFactory.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "datamodel/objects/CParamValueToText.h"
#include "math/functions/CConstantFunction.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace AppEngineTest;
using Velk::DataModel::ModelFaces::IParam;

namespace {

const std::vector<std::string> kPhases = {
    "Pre-Linking objects (managing dynamic collections)...",
    "Pre-Compiling Collections...",
    "Storing objects information...",
    "Setting up collections count...",
    "Linking objects...",
    "Executing Post Build Commands",
    "Cleaning...",
};

// A post-build command that counts its runs.
class CCountingCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit CCountingCommand(int& runs, bool result = true)
        : m_runs(runs)
        , m_result(result)
    {
    }
    bool Execute() override
    {
        ++m_runs;
        return m_result;
    }
    void Take(IParam*) {}

private:
    int& m_runs;
    bool m_result;
};

class ModelBuildTest : public ::testing::Test
{
protected:
    ModelBuildTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
    }

    bool Load(const std::string& body, bool preParse = false)
    {
        const std::string text = "<MODEL id=\"m\">" + body + "</MODEL>";
        return factory.ParseModelString(text.c_str(), preParse);
    }
    IParam* Param(const char* id)
    {
        return FindTypedObject<IParam>(model.GetObjectsDictionary(), id, false);
    }
    std::vector<std::string> PhaseLog() const
    {
        std::vector<std::string> phases;
        for (const auto& [type, text] : log.messages)
            if (type == 2 && text != "Parsing the model..." && text != "Pre-Parsing the model...")
                phases.push_back(text);
        return phases;
    }
    std::string Text(IParam* param)
    {
        char* text = param->GetValueAsText();
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }

    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(ModelBuildTest, EmptyModelRunsEveryPhaseInOrderAndEnablesTheModel)
{
    model.Enable(false);
    EXPECT_TRUE(Load(""));
    EXPECT_EQ(PhaseLog(), kPhases);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_EQ(log.Count(0), 0);
    // Without a pre-parse pass every identifier is in use.
    EXPECT_TRUE(model.GetRequiredIdSet().IsExposed("anything"));
}

TEST_F(ModelBuildTest, FailedLinkStillRunsPostBuildAndEnablesButFails)
{
    model.Enable(false);
    int runs = 0;
    EXPECT_TRUE(Load("<PARAM id=\"a\"/>"));
    log.messages.clear();
    model.Enable(false);
    // A link to an object that does not exist, then one that runs.
    factory.Connect<CCountingCommand, IParam>(nullptr, &CCountingCommand::Take, "missing");
    factory.AddLinkCommand(new CCountingCommand(runs));
    factory.AddPostBuildCommand(new CCountingCommand(runs));
    EXPECT_FALSE(factory.BuildModel());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_TRUE(log.Has(0, "missing: Unknown identifier (object does not exist)."));
    std::vector<std::string> phases = PhaseLog();
    EXPECT_EQ(phases, kPhases);
}

TEST_F(ModelBuildTest, CollectionCountsAreSkippedAfterAFailureButDestroyed)
{
    int counts = 0;
    struct CCount : Velk::Core::ICommand
    {
        explicit CCount(int& n)
            : runs(n)
        {
        }
        void Execute() override { ++runs; }
        int& runs;
    };
    factory.AddPreLinkCommand(new CCountingCommand(counts, false));
    factory.AddCollectionCountCommand(new CCount(counts));
    EXPECT_FALSE(factory.BuildModel());
    EXPECT_EQ(counts, 1);
    factory.AddCollectionCountCommand(new CCount(counts));
    EXPECT_TRUE(factory.BuildModel());
    EXPECT_EQ(counts, 2);
}

TEST_F(ModelBuildTest, PrototypeBuildSkipsStorageAndIsNotEnabled)
{
    model.Enable(false);
    factory.SetPrototypeBuild(true);
    EXPECT_TRUE(factory.BuildModel());
    std::vector<std::string> expected = kPhases;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(PhaseLog(), expected);
    EXPECT_FALSE(model.IsEnabled());
}

TEST_F(ModelBuildTest, PreParseCreatesOnlyTheParametersInUse)
{
    // x and y do not exist: the links to them fail the load.
    EXPECT_FALSE(Load("<PARAM id=\"used\"/><PARAM id=\"unused\"/><PARAM id=\"kept\" persistent=\"true\"/>"
                     "<PARAM_MULTI_LINK from=\"used\" to=\"x;y\"/>"
                     "<PARAM_LINK from=\"used\"/>",
                     true));
    EXPECT_STREQ(model.GetName(), "m");
    EXPECT_NE(Param("used"), nullptr);
    EXPECT_NE(Param("kept"), nullptr);
    EXPECT_EQ(Param("unused"), nullptr);
    EXPECT_TRUE(model.GetRequiredIdSet().IsExposed("y"));
    EXPECT_FALSE(model.GetRequiredIdSet().IsExposed("*"));
    EXPECT_TRUE(log.Has(0, "PARAM_LINK: invalid link, missing to attribute."));
    EXPECT_FALSE(factory.IsPreParsed());
    EXPECT_TRUE(model.GetPersistentObjects().GetObject("kept"));
}

TEST_F(ModelBuildTest, ReadImportFlags)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int flags;
    };
    const SCase cases[] = {
        {{}, 3},
        {{{"import_variables", "0"}}, 1},
        {{{"import_variables", "no"}}, 3},
        {{{"import_defines", "true"}}, 11},
        {{{"import_templates", "1"}, {"import_variables", "false"}}, 5},
    };
    for (const SCase& c : cases) {
        Velk::Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        EXPECT_EQ(CSkinModelFactory::ReadImportFlags(attributes), c.flags);
    }
}

TEST_F(ModelBuildTest, ParamRangesEnumerationsAndFormats)
{
    // Both forms: with the pre-parse the plain converters, without it the
    // dynamic form (every sub-object identifier is in use).
    for (const bool preParse : {true, false}) {
        SCOPED_TRACE(preParse);
        model.RemoveObject("b");
        for (const char* id : {"b", "i", "e", "e5", "abc", "f", "v"})
            model.RemoveObject(id);
        log.messages.clear();
        const std::string uses = preParse ? "<REQUIRED_OBJECTS object_ids=\"b;i;e;e5;abc;f\"/>" : "";
        Load(uses + "<PARAM id=\"b\" type=\"boolean\"/>"
                    "<PARAM id=\"i\" type=\"integer\" min=\"1\"/>"
                    "<PARAM id=\"e\" type=\"enumeration\" enum_values=\"Off;On;Auto\"/>"
                    "<PARAM id=\"e5\" type=\"enumeration\" enum_values=\"Off;On;Auto\" max=\"5\"/>"
                    "<PARAM id=\"abc\" type=\"enumeration\" enum_values=\"A;B;C\" default=\"B\"/>"
                    "<PARAM id=\"f\" max=\"10\" default=\"2.25\" value_format=\"abc\"/>",
             preParse);
        IParam* b = Param("b");
        IParam* i = Param("i");
        IParam* e = Param("e");
        IParam* e5 = Param("e5");
        IParam* abc = Param("abc");
        IParam* f = Param("f");
        ASSERT_TRUE(b && i && e && e5 && abc && f);
        EXPECT_EQ(b->GetInfo().GetMin(), 0);
        EXPECT_EQ(b->GetInfo().GetMax(), 1);
        EXPECT_EQ(b->GetInfo().GetType(), 0);
        EXPECT_EQ(i->GetInfo().GetMin(), 1);
        EXPECT_EQ(i->GetInfo().GetMax(), 0);
        EXPECT_EQ(e->GetInfo().GetMax(), 2);
        EXPECT_EQ(e5->GetInfo().GetMax(), 2);
        EXPECT_EQ(abc->GetInfo().GetDefault(), 1);
        EXPECT_EQ(abc->GetValue(), 1);
        EXPECT_EQ(Text(abc), "B");
        EXPECT_EQ(Text(e), "Off");
        EXPECT_EQ(Text(f), "2.2");
        int sizeWarnings = 0;
        for (const auto& [type, text] : log.messages)
            sizeWarnings +=
                type == 1 && text == "the number of values in the enumeration list is different from specified min/max range";
        EXPECT_EQ(sizeWarnings, 1);
        EXPECT_TRUE(log.Has(1, "PARAM, 'abc' : Invalid value format. Using default."));
        EXPECT_EQ(log.Count(0), 0);
    }
}

TEST_F(ModelBuildTest, ParamWithoutIdFailsAndFormatSubObjectChangesTheTexts)
{
    EXPECT_FALSE(Load("<PARAM name=\"x\"/>"
                      "<PARAM id=\"g\" max=\"1\" default=\"0.5\" value_format=\".2\"/>"));
    EXPECT_TRUE(log.Has(0, "Cannot create parameter, id field is empty."));
    IParam* g = Param("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Text(g), "0.50");
    auto* format = FindTypedObject<Velk::DataModel::ModelFaces::IString>(model.GetObjectsDictionary(),
                                                                           "g.value_format", false);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->GetValue(), ".2");
    format->SetValue(".3");
    EXPECT_EQ(Text(g), "0.500");
}

TEST_F(ModelBuildTest, MetadataAttributes)
{
    EXPECT_FALSE(Load("<PARAM id=\"n\" locked=\"never\"/>"
                      "<PARAM id=\"y\" locked=\"yes\" name=\"Why\" comment=\"c\"/>"
                      "<PARAM id=\"w\" load_file_types=\"*.wav;*.*\" wav_file_loader=\"{nope}\"/>"));
    EXPECT_EQ(Param("n")->GetInfo().GetMetaDataFactory(), nullptr);
    EXPECT_NE(Param("y")->GetInfo().GetMetaDataFactory(), nullptr);
    EXPECT_STREQ(Param("y")->GetInfo().GetName(), "Why");
    EXPECT_TRUE(log.Has(0, "{nope}: invalid file loader type"));
    EXPECT_TRUE(log.Has(0, "missing ANY_file_loader attribute"));
}

} // namespace

namespace {

using Velk::DataModel::ModelFaces::IConstParam;

TEST_F(ModelBuildTest, FormulaParamFollowsItsVariables)
{
    EXPECT_TRUE(Load("<FORMULA_PARAM id=\"twice\" formula=\"gain*2\" max=\"10\"/>"
                     "<FORMULA_PARAM id=\"unused\" formula=\"gain*3\"/>"
                     "<FORMULA_CURVE id=\"wave\" variable=\"t\" formula=\"sin(t)*depth\"/>"
                     "<PARAM id=\"gain\" max=\"1\"/><PARAM id=\"depth\" max=\"1\" default=\"0.5\"/>"
                     "<REQUIRED_OBJECTS object_ids=\"twice;wave\"/>",
                     true));
    auto* twice = FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "twice", false);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "unused", false), nullptr);
    Param("gain")->SetValue(0.3);
    EXPECT_EQ(twice->GetValue(), 0.6);
    auto* wave = dynamic_cast<Velk::DataModel::Objects::CFormulaCurve*>(
        FindTypedObject<Velk::DataModel::ModelFaces::IConstCurve>(model.GetObjectsDictionary(), "wave", false));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetConnectionCount(), 1);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelBuildTest, FormulaErrors)
{
    EXPECT_FALSE(Load("<FORMULA_PARAM formula=\"((\"/>"
                      "<FORMULA_PARAM id=\"bad\" formula=\"((\"/>"
                      "<FORMULA_CURVE id=\"c\" formula=\"x*missing\"/>"));
    EXPECT_TRUE(log.Has(0, "Cannot create param, id field is empty."));
    EXPECT_TRUE(log.Has(0, "Cannot create param, invalid formula."));
    EXPECT_TRUE(log.Has(0, "missing: Unknown identifier (object does not exist)."));
    // A failed element fails the pass, which says so last.
    EXPECT_EQ(log.messages.back(), std::make_pair(0, std::string("Fatal error: model parsing failed")));
    EXPECT_EQ(log.Count(0), 4);
}

} // namespace

namespace {

TEST_F(ModelBuildTest, LinksPropagateAndPublishTheirSwitches)
{
    EXPECT_FALSE(Load("<PARAM id=\"a\" max=\"1\" default=\"0.25\"/><PARAM id=\"b\" max=\"1\"/>"
                     "<PARAM id=\"c\" max=\"1\"/><PARAM id=\"d\" max=\"1\"/>"
                     "<PARAM_LINK from=\"a\" to=\"b\"/>"
                     "<PARAM_LINK id=\"off\" from=\"a\" to=\"c\" enabled=\"0\"/>"
                     "<PARAM_MULTI_LINK from=\"a;b\" to=\"d\" mux_function=\"MAX\"/>"
                     "<PARAM id=\"one\" max=\"1\"/><PARAM id=\"lt\" max=\"1\"/>"
                     "<PARAM_MULTI_LINK from=\"one\" to=\"lt\" mux_function=\"&lt;\"/>"
                     "<PARAM id=\"p\" max=\"1\"/><PARAM id=\"q\" max=\"1\"/>"
                     "<PARAM_CONNECTION id1=\"p\" id2=\"q\"/><PARAM_CONNECTION id1=\"p\"/>"));
    EXPECT_EQ(Param("b")->GetValue(), 0.25);
    EXPECT_EQ(Param("c")->GetValue(), 0);
    Param("a")->SetValue(0.5);
    EXPECT_EQ(Param("b")->GetValue(), 0.5);
    EXPECT_EQ(Param("c")->GetValue(), 0);
    // "MAX" is not a function name (the comparison is exact): the mean.
    Param("b")->SetValue(1);
    EXPECT_EQ(Param("d")->GetValue(), 0.75);
    EXPECT_EQ(Param("lt")->GetValue(), 1);
    // Without a pre-parse pass every switch is published.
    IParam* enabled = Param("off.enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->GetValue(), 0);
    EXPECT_EQ(Text(enabled), "disabled");
    enabled->SetValue(1);
    Param("a")->SetValue(0.125);
    EXPECT_EQ(Param("c")->GetValue(), 0.125);
    ASSERT_NE(Param("off.mode"), nullptr);
    EXPECT_EQ(Text(Param("off.mode")), "normal");
    EXPECT_NE(Param("off.reverse"), nullptr);
    Param("p")->SetValue(0.5);
    EXPECT_EQ(Param("q")->GetValue(), 0.5);
    Param("q")->SetValue(0.25);
    EXPECT_EQ(Param("p")->GetValue(), 0.25);
    EXPECT_TRUE(log.Has(0, "PARAM_CONNECTION: invalid connection, missing id2 attribute."));
    EXPECT_EQ(log.Count(0), 2);
}

TEST_F(ModelBuildTest, LinkLookUpErrors)
{
    EXPECT_FALSE(Load("<PARAM id=\"a\"/><STRING_HOLDER/>"
                      "<PARAM_LINK from=\"nothing\" to=\"a\"/>"
                      "<PARAM_LINK from=\"a\" formula=\"((\" to=\"a\"/>"
                      "<PARAM_MULTI_LINK to=\"a\"/>"
                      "<STRING_LINK from=\"a\" to=\"a\"/>"
                      "<FORMULA_CURVE id=\"f\" formula=\"x\"/><CURVE_LINK from=\"f\" to=\"f\"/>"));
    EXPECT_TRUE(log.Has(0, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(log.Has(0, "Cannot create curve for link, invalid formula."));
    EXPECT_TRUE(log.Has(0, "PARAM_MULTI_LINK: invalid link, missing from attribute."));
    EXPECT_TRUE(log.Has(0, "a: Unknown read only string identifier (wrong object type)."));
    EXPECT_TRUE(log.Has(0, "a: Unknown string identifier (wrong object type)."));
    // A formula curve can be read, not written.
    EXPECT_TRUE(log.Has(0, "f: Unknown curve identifier (wrong object type)."));
    // The model is still built and enabled.
    EXPECT_TRUE(model.IsEnabled());
}

} // namespace

namespace {

using Velk::DataModel::ModelFaces::ICurve;
using Velk::DataModel::ModelFaces::ICustom;
using Velk::DataModel::ModelFaces::IString;
using Velk::DataModel::ModelFaces::ISurface;

template <class T>
T* Typed(CSkinModel& model, const char* id)
{
    return FindTypedObject<T>(model.GetObjectsDictionary(), id, false);
}

TEST_F(ModelBuildTest, ValueElementsStartFromTheirDescriptions)
{
    EXPECT_TRUE(Load("<STRING id=\"empty\"/><STRING id=\"hello\" default=\"hi\" name=\"Greeting\"/>"
                     "<CURVE id=\"c\" x_max=\"10\" y_min=\"-1\" y_max=\"1\" y_default=\"0.5\" y_unit=\"dB\"/>"
                     "<CURVE id=\"steps\" x_type=\"enumeration\" x_enum_values=\"lo;mid;hi\"/>"
                     "<SURFACE id=\"s\" z_max=\"4\" z_default=\"2\" x_default=\"1\"/>"
                     "<PROPERTY id=\"p\"/>"));
    ASSERT_NE(Typed<IString>(model, "empty"), nullptr);
    EXPECT_STREQ(Typed<IString>(model, "empty")->GetValue(), "");
    IString* hello = Typed<IString>(model, "hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_STREQ(hello->GetValue(), "hi");
    EXPECT_STREQ(hello->GetInfo().GetName(), "Greeting");

    ICurve* curve = Typed<ICurve>(model, "c");
    ASSERT_NE(curve, nullptr);
    for (double x : {-3.0, 0.0, 7.5})
        EXPECT_EQ(curve->GetValue().Evaluate(x), 0.5);
    // Each axis reads its own prefixed attributes.
    EXPECT_EQ(curve->GetInfo().GetXInfo()->GetMax(), 10);
    EXPECT_EQ(curve->GetInfo().GetXInfo()->GetMin(), 0);
    EXPECT_EQ(curve->GetInfo().GetYInfo()->GetMin(), -1);
    EXPECT_STREQ(curve->GetInfo().GetYInfo()->GetUnit(), "dB");
    EXPECT_STREQ(curve->GetInfo().GetXInfo()->GetUnit(), "");
    ICurve* steps = Typed<ICurve>(model, "steps");
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetInfo().GetXInfo()->GetMax(), 2);

    ISurface* surface = Typed<ISurface>(model, "s");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetValue().Evaluate(0.25, 3), 2);
    EXPECT_EQ(surface->GetInfo().GetZInfo()->GetMax(), 4);
    EXPECT_EQ(surface->GetInfo().GetXInfo()->GetDefault(), 1);
    EXPECT_NE(Typed<ICustom>(model, "p"), nullptr);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelBuildTest, ValueElementErrorsAndUnusedValues)
{
    EXPECT_FALSE(Load("<STRING/><CURVE id=\"\"/><SURFACE/><PROPERTY/>"
                      "<PROPERTY id=\"sample\" load_file_types=\"*.wav\"/>"));
    for (const char* what : {"string", "curve", "surface", "property"})
        EXPECT_TRUE(log.Has(0, std::string("Cannot create ") + what + ", id field is empty.")) << what;
    EXPECT_TRUE(log.Has(0, "missing wav_file_loader attribute"));
    // The description failed, the property is still there.
    EXPECT_NE(Typed<ICustom>(model, "sample"), nullptr);

    log.messages.clear();
    CSkinModel other(nullptr, nullptr, nullptr, &log);
    CSkinParser otherParser(&log);
    CSkinModelFactory otherFactory(&log, &otherParser, &other);
    EXPECT_TRUE(otherFactory.ParseModelString("<MODEL id=\"m\"><CURVE id=\"unused\" y_default=\"1\"/>"
                                              "<STRING id=\"kept\" persistent=\"true\"/></MODEL>",
                                              true));
    EXPECT_EQ(FindTypedObject<ICurve>(other.GetObjectsDictionary(), "unused", false), nullptr);
    EXPECT_NE(FindTypedObject<IString>(other.GetObjectsDictionary(), "kept", false), nullptr);
    EXPECT_EQ(log.Count(0), 0);
}

// Loaders that note the files they are given, one per declared type.
std::vector<std::string> g_loaded;
class CNotingLoader : public IDynamicPropertyValueLoader
{
public:
    explicit CNotingLoader(const char* tag) : m_tag(tag) {}
    IDynamicPropertyValue* Load(const char* path) override
    {
        g_loaded.push_back(m_tag + (path ? path : ""));
        return new CEmptyDynamicPropertyValue();
    }

private:
    std::string m_tag;
};
struct CWavLoader : CNotingLoader
{
    static constexpr const char* ClassId = "{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A01}";
    CWavLoader() : CNotingLoader("wav:") {}
};
struct CAnyLoader : CNotingLoader
{
    static constexpr const char* ClassId = "{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A02}";
    CAnyLoader() : CNotingLoader("any:") {}
};
struct CGzLoader : CNotingLoader
{
    static constexpr const char* ClassId = "{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A03}";
    CGzLoader() : CNotingLoader("gz:") {}
};
VELK_REGISTER_CLASS(CWavLoader, IDynamicPropertyValueLoader);
VELK_REGISTER_CLASS(CAnyLoader, IDynamicPropertyValueLoader);
VELK_REGISTER_CLASS(CGzLoader, IDynamicPropertyValueLoader);

// A file type a skin declares reaches the loader it names: a file is asked
// for by its last extension in any case, else by "ANY".
TEST_F(ModelBuildTest, DeclaredFileTypesReachTheirLoaders)
{
    ASSERT_TRUE(Load("<PROPERTY id=\"sample\" load_file_types=\"*.WAV;*.tar.gz;*.*\""
                     " WAV_file_loader=\"{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A01}\""
                     " tar.gz_file_loader=\"{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A03}\""
                     " ANY_file_loader=\"{6E0D9A41-3C2B-4F7A-9E15-2B8C4D1F7A02}\"/>"))
        << log.messages.size();
    Velk::Runtime::IDynamicObject* sample = model.GetObjectsDictionary().GetObject("sample");
    ASSERT_NE(sample, nullptr);
    auto* loader = static_cast<IFileLoader*>(sample->GetInterface(kFileLoader));
    ASSERT_NE(loader, nullptr);
    g_loaded.clear();
    for (const char* path : {"a/take.wav", "b/TAKE.Wav", "c/notes.txt", "d/x.tar.gz"})
        EXPECT_TRUE(loader->Load(path)) << path;
    EXPECT_EQ(g_loaded, (std::vector<std::string> {"wav:a/take.wav", "wav:b/TAKE.Wav", "any:c/notes.txt", "gz:d/x.tar.gz"}));
}

TEST_F(ModelBuildTest, StringAndCurveLinksFollowTheirSources)
{
    EXPECT_TRUE(Load("<STRING id=\"a\" default=\"one\"/><STRING id=\"b\"/><STRING id=\"c\" default=\"two\"/>"
                     "<STRING id=\"joined\"/>"
                     "<STRING_LINK from=\"a\" to=\"b\"/>"
                     "<STRING_MULTI_LINK from=\"a;c\" to=\"joined\" separator=\", \"/>"
                     "<CURVE id=\"src\" y_max=\"1\" y_default=\"0.25\"/><CURVE id=\"dst\" y_max=\"1\"/>"
                     "<CURVE id=\"held\" y_max=\"1\"/>"
                     "<CURVE_LINK from=\"src\" to=\"dst\"/>"
                     "<CURVE_LINK id=\"off\" from=\"src\" to=\"held\" enabled=\"false\"/>"
                     "<FORMULA_CURVE id=\"ramp\" variable=\"x\" formula=\"x*2\"/><CURVE id=\"fromFormula\"/>"
                     "<CURVE_LINK from=\"ramp\" to=\"fromFormula\"/>"));
    IString* b = Typed<IString>(model, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetValue(), "one");
    ASSERT_NE(Typed<IString>(model, "joined"), nullptr);
    EXPECT_STREQ(Typed<IString>(model, "joined")->GetValue(), "one, two");
    Typed<IString>(model, "a")->SetValue("three");
    EXPECT_STREQ(b->GetValue(), "three");
    EXPECT_STREQ(Typed<IString>(model, "joined")->GetValue(), "three, two");

    ICurve* dst = Typed<ICurve>(model, "dst");
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(dst->GetValue().Evaluate(0.9), 0.25);
    Typed<ICurve>(model, "src")->SetValue(Velk::Math::CConstantFunction(0.75));
    EXPECT_EQ(dst->GetValue().Evaluate(0.1), 0.75);
    // A disabled link leaves its target alone.
    EXPECT_EQ(Typed<ICurve>(model, "held")->GetValue().Evaluate(0.1), 0);
    ASSERT_NE(Typed<ICurve>(model, "fromFormula"), nullptr);
    EXPECT_EQ(Typed<ICurve>(model, "fromFormula")->GetValue().Evaluate(3), 6);
    EXPECT_EQ(log.Count(0), 0);
}

} // namespace

namespace {

using Velk::DataModel::ModelFaces::IConstString;

// Counts the value-changed notifications of an object.
class CNotificationCounter : public Velk::Core::ICommand
{
public:
    explicit CNotificationCounter(Velk::Core::IEventProvider& events)
        : m_events(events)
    {
        m_events.AddListener(this);
    }
    ~CNotificationCounter() override { m_events.RemoveListener(static_cast<Velk::Core::ICommand*>(this)); }
    void Execute() override { ++count; }
    int count = 0;

private:
    Velk::Core::IEventProvider& m_events;
};

TEST_F(ModelBuildTest, ParamSelectorIndexRangeAndSelection)
{
    EXPECT_TRUE(Load("<PARAM id=\"a\" max=\"1\" default=\"0.1\"/><PARAM id=\"b\" max=\"1\" default=\"0.2\"/>"
                     "<PARAM id=\"c\" max=\"1\" default=\"0.3\"/>"
                     "<PARAM_SELECTOR id=\"sel\" param_ids=\"a;b;c\" selected_index.name=\"Which\"/>"));
    IParam* selector = Param("sel");
    IParam* index = Param("sel.selected_index");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetInfo().GetMin(), -1);
    EXPECT_EQ(index->GetInfo().GetMax(), 2);
    EXPECT_EQ(index->GetInfo().GetDefault(), 0);
    EXPECT_EQ(index->GetInfo().GetType(), 1);
    EXPECT_STREQ(index->GetInfo().GetName(), "Which");

    index->SetValue(1);
    EXPECT_EQ(selector->GetValue(), 0.2);
    selector->SetValue(0.9);
    EXPECT_EQ(Param("b")->GetValue(), 0.9);
    index->SetValue(2);
    EXPECT_EQ(selector->GetValue(), 0.3);

    auto* typed = dynamic_cast<Velk::DataModel::CParamSelector*>(selector);
    ASSERT_NE(typed, nullptr);
    for (int outside : {3, -5}) {
        typed->SetSelectedIndex(2);
        CNotificationCounter changes(selector->GetValueChangedEventProvider());
        typed->SetSelectedIndex(outside);
        EXPECT_FALSE(typed->IsTargetValid()) << outside;
        EXPECT_EQ(changes.count, 1) << outside;
        // Writes go nowhere while nothing is selected.
        selector->SetValue(0.5);
        EXPECT_EQ(Param("c")->GetValue(), 0.3) << outside;
    }
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelBuildTest, WeakConstParamSelectorSkipsMissingCandidatesQuietly)
{
    EXPECT_TRUE(Load("<PARAM id=\"a\" max=\"1\" default=\"0.1\"/><PARAM id=\"c\" max=\"1\" default=\"0.3\"/>"
                     "<CONST_PARAM_SELECTOR id=\"sel\" param_ids=\"a;missing;c\" weak_link=\"true\"/>"));
    auto* selector = dynamic_cast<Velk::DataModel::CConstParamSelector*>(
        FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "sel", false));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetObjectCount(), 2);
    IConstParam* valid = FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "sel.is_target_valid", false);
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid->GetValue(), 0);
    // The missing candidate shifts the later ones down.
    Param("sel.selected_index")->SetValue(1);
    EXPECT_EQ(selector->GetValue(), 0.3);
    EXPECT_EQ(valid->GetValue(), 1);
    selector->SetSelectedIndex(2);
    EXPECT_EQ(valid->GetValue(), 0);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelBuildTest, StringSelectorsAndSelectorErrors)
{
    EXPECT_FALSE(Load("<STRING id=\"s1\" default=\"one\"/><STRING id=\"s2\" default=\"two\"/><PARAM id=\"p\"/>"
                      "<STRING_SELECTOR id=\"pick\" string_ids=\"s1;s2\"/>"
                      "<CONST_STRING_SELECTOR id=\"show\" string_ids=\"s2\"/>"
                      "<PARAM_SELECTOR param_ids=\"p\"/>"
                      "<STRING_SELECTOR id=\"nothing\"/>"
                      "<PROPERTY_SELECTOR id=\"props\"/><CONST_PROPERTY_SELECTOR id=\"cprops\"/>"
                      "<PARAM_SELECTOR id=\"strict\" param_ids=\"p;gone\"/>"));
    auto* pick = dynamic_cast<Velk::DataModel::CStringSelector*>(Typed<IString>(model, "pick"));
    ASSERT_NE(pick, nullptr);
    pick->SetSelectedIndex(1);
    EXPECT_STREQ(pick->GetValue(), "two");
    pick->SetValue("deux");
    EXPECT_STREQ(Typed<IString>(model, "s2")->GetValue(), "deux");
    auto* show = dynamic_cast<Velk::DataModel::CConstStringSelector*>(Typed<IConstString>(model, "show"));
    ASSERT_NE(show, nullptr);
    show->SetSelectedIndex(0);
    EXPECT_STREQ(show->GetValue(), "deux");
    // An empty list still publishes the selector.
    EXPECT_NE(Typed<IString>(model, "nothing"), nullptr);
    EXPECT_TRUE(log.Has(0, "Cannot create param selector, id field is empty."));
    EXPECT_TRUE(log.Has(0, "Cannot create string selector, string_ids field is empty."));
    EXPECT_TRUE(log.Has(0, "Cannot create property selector, custom_prop_ids field is empty."));
    EXPECT_TRUE(log.Has(0, "Cannot create property selector, object_ids field is empty."));
    EXPECT_TRUE(log.Has(0, "gone: Unknown identifier (object does not exist)."));
}

TEST_F(ModelBuildTest, UnusedSelectorCreatesNothingAndSucceeds)
{
    EXPECT_TRUE(Load("<PARAM id=\"a\"/><STRING_SELECTOR id=\"idle\" string_ids=\"x;y\"/>"
                     "<PARAM_SELECTOR id=\"used\" param_ids=\"a\"/><REQUIRED_OBJECTS object_ids=\"used\"/>",
                     true));
    EXPECT_EQ(Typed<IString>(model, "idle"), nullptr);
    EXPECT_NE(Param("used"), nullptr);
    // The sub-parameters are created only when something refers to them.
    EXPECT_EQ(Param("used.selected_index"), nullptr);
    EXPECT_EQ(log.Count(0), 0);
}

} // namespace
